"""The program as a person runs it, under an X server, against a fake Live peer.

    end_to_end.py LUMATROPE FRAMESHARE OUTPUT_FOLDER

Two runs with HOME in a fresh folder. The first starts from nothing: the settings file
receives every key, the log tells of the launch, the window opens "Not Connected" at
100,100 640 x 480, the program registers about once a second, and SIGTERM ends it in order.
The second runs with the master shared: the peer connects, describes a set with one audio
track playing a generated red clip, and the window and the shared "Lumatrope Main" both
show it; space reaches the control surface. Start-up times are printed; a screenshot of
the window is kept in OUTPUT_FOLDER.
"""

import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_live import FakeLive  # noqa: E402

FAILURES = []


def check(condition, text):
    print(("ok   " if condition else "FAIL ") + text, flush=True)
    if not condition:
        FAILURES.append(text)
    return condition


# --- pictures -------------------------------------------------------------------------

def read_xwd(data):
    """The pixels of a 24 or 32 bits per pixel ZPixmap XWD dump as rows of (r, g, b)."""
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line, ncolors = header[11], header[12], header[19]
    byte_order = header[7]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    if bits_per_pixel not in (24, 32):
        raise ValueError("unexpected XWD pixel size %d" % bits_per_pixel)
    step = bits_per_pixel // 8
    offset = header_size + ncolors * 12

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = (shift(red_mask), shift(green_mask), shift(blue_mask))
    rows = []
    for y in range(height):
        row = []
        base = offset + y * bytes_per_line
        for x in range(width):
            value = int.from_bytes(data[base + step * x:base + step * (x + 1)],
                                   "little" if byte_order == 0 else "big")
            row.append(((value >> shifts[0]) & 255, (value >> shifts[1]) & 255, (value >> shifts[2]) & 255))
        rows.append(row)
    return rows


def write_png(path, rows):
    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload
                + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
                   + chunk(b"IEND", b""))


def read_png(path):
    """Rows of (r, g, b) of an 8-bit RGB or RGBA PNG without interlacing."""
    with open(path, "rb") as file:
        data = file.read()
    position, idat = 8, b""
    width = height = channels = 0
    while position < len(data):
        (length,) = struct.unpack(">I", data[position:position + 4])
        kind = data[position + 4:position + 8]
        payload = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, _, colour_type = struct.unpack(">IIBB", payload[:10])
            channels = 4 if colour_type == 6 else 3
        elif kind == b"IDAT":
            idat += payload
        position += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def is_red(pixel):
    r, g, b = pixel
    return r > 200 and g < 60 and b < 60


# --- the window ------------------------------------------------------------------------

def window_facts(title):
    """{"id", "x", "y", "width", "height"} of the window with that title, or None."""
    found = subprocess.run(["xdotool", "search", "--name", "^" + re.escape(title) + "$"], capture_output=True,
                           text=True)
    if found.returncode != 0 or not found.stdout.split():
        return None
    result = subprocess.run(["xwininfo", "-id", found.stdout.split()[0]], capture_output=True, text=True)
    if result.returncode != 0:
        return None
    facts = {"id": re.search(r"Window id: (0x[0-9a-f]+)", result.stdout).group(1)}
    for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                       ("width", "Width"), ("height", "Height")):
        facts[key] = int(re.search(label + r":\s+(-?\d+)", result.stdout).group(1))
    return facts


def wait_for_window(title, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        facts = window_facts(title)
        if facts is not None:
            return facts
        time.sleep(0.02)
    return None


def capture(window_id):
    dump = subprocess.run(["xwd", "-silent", "-id", window_id], capture_output=True, check=True).stdout
    return read_xwd(dump)


def wait_for_picture(window_id, predicate, timeout):
    deadline = time.monotonic() + timeout
    rows = None
    while time.monotonic() < deadline:
        rows = capture(window_id)
        if predicate(rows):
            return rows, True
        time.sleep(0.1)
    return rows, False


# --- runs ------------------------------------------------------------------------------

def start_program(program, home):
    environment = dict(os.environ, HOME=home)
    started = time.monotonic()
    process = subprocess.Popen([program], env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True)
    return process, started


def stop_program(process, live, label):
    before = time.monotonic()
    process.send_signal(signal.SIGTERM)
    try:
        output, _ = process.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        output, _ = process.communicate()
    check(process.returncode == 0, "%s: SIGTERM ends the program with status 0 (got %s)" % (label, process.returncode))
    check(live.wait_for("/quenlark/shutdown", 15, after=before, port=34000) is not None,
          "%s: the control surface hears /quenlark/shutdown" % label)
    return output


def settings_of(home):
    path = os.path.join(home, ".config", "Quenlark", "Lumatrope", "Lumatrope.cfg")
    if not os.path.exists(path):
        return path, None
    root = ElementTree.parse(path).getroot()
    return path, [(value.get("name"), value.get("val")) for value in root.iter("VALUE")]


FIRST_RUN = {
    "networkAddress": "127.0.0.1", "connectToRemoteIp": "0", "masterSyphonOut": "0",
    "returnTracksSyphonOut": "0", "syphonAlphaOut": "0", "fileSearchPath": "", "sameAsWindow": "0",
    "resolutionOption": "0", "checkerboardBackground": "0", "manualRenderWidth": "640",
    "manualRenderHeight": "480", "targetFrameRate": "60", "showStatusItem": "1", "showStatusFps": "0",
    "automaticallyCheckForUpdates": "1", "sendUsageData": "1", "defaultBlendMode": "0",
    "defaultStretchMode": "0", "crossfadeMode": "default",
    "windows": '[{"alwaysOnTop":true,"border":true,"linkFader":false,"rect":"100 100 640 480"}]',
    "numberOfWindows": "1",
}


# Registrations timed for their pace: the mean interval over several, so that one late tick
# of a loaded machine, or one datagram picked up late, does not decide the check, while a
# program that registers every frame, or stops registering, still fails it.
REGISTRATIONS_TIMED = 6


def registers_about_once_a_second(times):
    if len(times) < REGISTRATIONS_TIMED:
        return False
    mean_interval = (times[-1] - times[0]) / (len(times) - 1)
    return 0.5 < mean_interval < 3.0


def first_run(program, home):
    live = FakeLive()
    try:
        process, started = start_program(program, home)
        registered = live.wait_for("/quenlark/register", 20, port=34000)
        check(registered is not None, "first run: the program registers with the control surface")
        if registered:
            print("start-up to the first frame tick (first registration): %.0f ms"
                  % ((registered[0] - started) * 1000), flush=True)
        window = wait_for_window("Lumatrope - Main Out - Not Connected", 20)
        if check(window is not None, 'first run: a window titled "Lumatrope - Main Out - Not Connected"'):
            print("start-up to the window on screen: %.0f ms" % ((time.monotonic() - started) * 1000), flush=True)
            check((window["x"], window["y"], window["width"], window["height"]) == (100, 100, 640, 480),
                  "first run: the window is at 100,100, 640 x 480 (got %d,%d %d x %d)"
                  % (window["x"], window["y"], window["width"], window["height"]))
        times = [m[0] for m in live.wait_for_count("/quenlark/register", REGISTRATIONS_TIMED, 30, port=34000)]
        check(registers_about_once_a_second(times),
              "first run: registration about once a second (%d in %.2f s)"
              % (len(times), times[-1] - times[0] if times else 0.0))
        before_register = [m for m in live.messages(port=34000) if m[0] <= times[0]] if times else []
        check(any(m[2] == "/quenlark/shutdown" for m in before_register),
              "first run: the control surface hears /quenlark/shutdown before the first registration")
        output = stop_program(process, live, "first run")
    finally:
        live.close()

    path, values = settings_of(home)
    if check(values is not None, "first run: the settings file " + path):
        keys = [name for name, _ in values]
        check(sorted(keys) == sorted(FIRST_RUN), "first run: the settings file holds the 21 keys (%s)" % keys)
        for name, value in values:
            if name in FIRST_RUN:
                check(value == FIRST_RUN[name], 'first run: "%s" is "%s" (got "%s")' % (name, FIRST_RUN[name], value))
    log_path = os.path.join(home, ".config", "Quenlark", "Lumatrope", "Log.txt")
    log = open(log_path, encoding="utf-8", errors="replace").read() if os.path.exists(log_path) else ""
    launching = log.find("[info] Lumatrope 2.1.9 (05477aeda) launching")
    finished = log.find("[info] Lumatrope finished launching")
    check(0 <= launching < finished, "first run: Log.txt tells of the launch in two lines")
    return output


def shared_run(program, frameshare, home, clip, screenshot):
    path, _ = settings_of(home)
    text = open(path, encoding="utf-8").read()
    open(path, "w", encoding="utf-8").write(
        text.replace('name="masterSyphonOut" val="0"', 'name="masterSyphonOut" val="1"'))
    live = FakeLive(clip)
    try:
        process, started = start_program(program, home)
        check(live.wait_for("/quenlark/register", 20, port=34000) is not None,
              "second run: the program registers again")
        live.introduce_control_surface()
        refresh = live.wait_for("/quenlark/refresh", 20, port=34000)
        check(refresh is not None, "second run: the program asks for the set after the handshake")
        deadline = time.monotonic() + 20
        window = None
        while window is None and time.monotonic() < deadline:
            live.heartbeat()
            window = window_facts("Lumatrope - Main Out - Connected")
            time.sleep(0.2)
        if check(window is not None, 'second run: the title turns to "Lumatrope - Main Out - Connected"'):
            def shows_clip(rows):
                return is_red(rows[len(rows) // 2][len(rows[0]) // 2])

            rows, shown = wait_for_picture(window["id"], shows_clip, 15)
            check(shown, "second run: the window shows the clip's red frame (centre %s)"
                  % (rows[len(rows) // 2][len(rows[0]) // 2],))
            write_png(screenshot, rows)
            print("screenshot: " + screenshot, flush=True)

            shared_png = os.path.join(home, "main.png")
            result = subprocess.run([frameshare, "show", "Lumatrope Main", "--png", shared_png, "--wait", "15"],
                                    capture_output=True, text=True)
            if check(result.returncode == 0, 'second run: frameshare shows "Lumatrope Main" (%s)'
                     % result.stderr.strip()):
                shared = read_png(shared_png)
                check(is_red(shared[len(shared) // 2][len(shared[0]) // 2]),
                      "second run: the shared master picture is the clip's red frame")

            before = time.monotonic()
            subprocess.run(["xdotool", "windowfocus", "--sync", str(int(window["id"], 16))], check=False)
            subprocess.run(["xdotool", "key", "space"], check=False)
            key = live.wait_for("/quenlark/keyevent", 15, after=before, port=34000)
            check(key is not None and key[3] == ["space"], 'second run: space sends /quenlark/keyevent "space"')
        output = stop_program(process, live, "second run")
    finally:
        live.close()
    _, values = settings_of(home)
    check(values is not None and dict(values).get("masterSyphonOut") == "1",
          "second run: the settings are saved on the way out")
    return output


def make_clip(folder):
    clip = os.path.join(folder, "red.mp4")
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=320x180:r=25",
                    "-t", "4", "-c:v", "libx264", "-pix_fmt", "yuv420p", clip], check=True)
    return clip


def main():
    program, frameshare, output_folder = sys.argv[1:4]
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="lumatrope-e2e-") as home:
        clip = make_clip(home)
        outputs = [first_run(program, home)]
        outputs.append(shared_run(program, frameshare, home, clip, os.path.join(output_folder, "end-to-end.png")))
        if FAILURES:
            for index, output in enumerate(outputs):
                print("--- program output, run %d ---\n%s" % (index + 1, output))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
