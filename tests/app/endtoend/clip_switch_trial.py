"""Switches between two clips on one track of the running program, the way a performer
does, and counts the black frames of the shared master picture between the two clips.

    clip_switch_trial.py LUMATROPE FRAMESHARE [--switches N] [--ahead] [--new-first]
                         [--leave MIN MAX | --unopenable]

The Live stand-in describes one track holding a red and a blue 1920 x 1080 60 fps H.264
clip, plays the song and launches the two in turn, every 0.6 to 1.0 s: at once, or with
--ahead triggered 20 to 150 ms before they play. It reports a launch in Live's order (the
old clip stops, the new one starts, then the track's playing slot), or with --new-first
the new clip's messages first. `frameshare watch` reads "Lumatrope Main" every millisecond.
Prints, for each switch, the frames from the launch to the new clip's first picture and how
long that took, then the figures of all switches.

With --leave, the second clip is a green 3840 x 2160 HEVC one, slow to give its first
picture: each round launches it over the red one, then the red one again MIN to MAX seconds
later, and counts the different green pictures published after that second launch.

With --unopenable, each round launches over the playing red clip a clip whose file never
existed, one whose file was deleted after the set was described, or a truncated MP4 without
its index, in turn, watches 1.5 s, then launches the red clip again. It counts the red frames
published after the launch and how many different pictures they were (one: a still; more:
the stopped clip played on), and the lines of the program's log naming each file.
"""

import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_live import FakeLive  # noqa: E402

CLIP_FOLDER = "/tmp/lumatrope-clip-switch"
# Red and blue over a moving test picture.
TINTS = {"red": "rr=1:gg=0.3:bb=0.3:rb=0:rg=0:gr=0:gb=0:br=0:bg=0",
         "blue": "rr=0.3:gg=0.3:bb=1:rb=0:rg=0:gr=0:gb=0:br=0:bg=0"}
GREEN = "rr=0.3:gg=1:bb=0.3:rb=0:rg=0:gr=0:gb=0:br=0:bg=0"


def make_clip(tint):
    return encode(tint + "-1080p60.mp4", "testsrc2=s=1920x1080:r=60:d=12,colorchannelmixer=" + TINTS[tint],
                  ["-c:v", "libx264", "-preset", "veryfast"])


def make_slow_clip():
    """Green 4K HEVC: a picture that takes long to decode, after a file that takes long to open."""
    return encode("green-2160p60-hevc.mp4", "testsrc2=s=3840x2160:r=60:d=8,colorchannelmixer=" + GREEN,
                  ["-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error"])


def encode(name, source, codec, folder=CLIP_FOLDER):
    """Encodes the lavfi `source` once into `folder`/`name`."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, *codec,
                        "-pix_fmt", "yuv420p", path + ".part.mp4"], check=True)
        os.rename(path + ".part.mp4", path)
    return path


def make_unopenable_clips(blue):
    """A path that never existed, a file to delete once the set is described, and the blue clip
    cut short, without the index an MP4 keeps at its end."""
    folder = os.path.join(CLIP_FOLDER, "unopenable")
    os.makedirs(folder, exist_ok=True)
    never = os.path.join(folder, "never-existed.mp4")
    if os.path.exists(never):
        os.remove(never)
    deleted = os.path.join(folder, "deleted.mp4")
    shutil.copyfile(blue, deleted)
    truncated = os.path.join(folder, "truncated.mp4")
    with open(blue, "rb") as whole, open(truncated, "wb") as cut:
        cut.write(whole.read(os.path.getsize(blue) // 2))
    return [never, deleted, truncated]


def kind(red, green, blue):
    if max(red, green, blue) < 12:
        return "-"
    if red > 1.5 * blue:
        return "r"
    if blue > 1.5 * red and blue > 1.5 * green:
        return "b"
    if green > 1.5 * red and green > 1.5 * blue:
        return "g"
    return "?"


def share_master(program, home):
    """A first run writes the settings; the master picture is then shared."""
    live = FakeLive()
    process = subprocess.Popen([program], env=dict(os.environ, HOME=home), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        if live.wait_for("/quenlark/register", 20, port=34000) is None:
            raise RuntimeError("the program did not register")
        time.sleep(1.0)
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(20)
        live.close()
    path = os.path.join(home, ".config", "Quenlark", "Lumatrope", "Lumatrope.cfg")
    text = open(path, encoding="utf-8").read()
    open(path, "w", encoding="utf-8").write(
        text.replace('name="masterSyphonOut" val="0"', 'name="masterSyphonOut" val="1"'))


class Watcher:
    """The frames of "Lumatrope Main": (time seen, kind, mean colour), the kind as `classify`
    tells it from the picture's mean red, green and blue."""

    def __init__(self, frameshare, classify=kind):
        self.frames = []
        self.classify = classify
        self.process = subprocess.Popen([frameshare, "watch", "Lumatrope Main"], stdout=subprocess.PIPE, text=True)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.process.stdout:
            seen, red, green, blue = (float(value) for value in line.split())
            self.frames.append((seen, self.classify(red, green, blue), (red, green, blue)))

    def wait_for(self, frame_kind, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.frames and self.frames[-1][1] == frame_kind:
                return True
            time.sleep(0.05)
        return False

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(10)
        self.thread.join()


def switch(live, count, ahead, new_first):
    launches = []
    playing = 0
    for _ in range(count):
        time.sleep(random.uniform(0.6, 1.0))
        new = 1 - playing
        if ahead:
            live.trigger(new)
            time.sleep(random.uniform(0.020, 0.150))
        launches.append((time.monotonic(), "rb"[new]))
        live.launch(new, playing, new_first)
        playing = new
    time.sleep(1.0)
    return launches


def leave(live, rounds, shortest, longest):
    """Rounds of: the green clip launched over the red one, the red one again before it showed."""
    launches = []
    for _ in range(rounds):
        time.sleep(random.uniform(0.6, 1.0))
        launches.append((time.monotonic(), "g"))
        live.launch(1, 0)
        time.sleep(random.uniform(shortest, longest))
        launches.append((time.monotonic(), "r"))
        live.launch(0, 1)
    time.sleep(1.0)
    return launches


def report_left(frames, launches):
    """Per round: when the green clip first showed, if it did before the red one's launch, and
    the green frames published after that launch: how many, and how many different green
    pictures other than the one shown last before it. A track that holds the picture it
    showed publishes one picture; one that plays the left clip on, or shows its first picture
    late, more. The program takes a launch in with its next frame, so one new picture may
    still come from the frame under way."""
    rounds_with_more = new_pictures = 0
    for number in range(0, len(launches), 2):
        green_at, red_at = launches[number][0], launches[number + 1][0]
        end = launches[number + 2][0] if number + 2 < len(launches) else float("inf")
        before = [(t, k, colour) for t, k, colour in frames if green_at <= t < red_at]
        first_green = next((t for t, k, _ in before if k == "g"), None)
        held = before[-1][2] if before else None
        late = [(t, colour) for t, k, colour in frames if red_at <= t < end and k == "g"]
        pictures = {colour for _, colour in late} - {held}
        new_pictures += len(pictures)
        rounds_with_more += 1 if len(pictures) > 1 else 0
        shown = ("green showed %.0f ms after its launch" % ((first_green - green_at) * 1000.0)
                 if first_green is not None else "green not shown before")
        print("round %2d: red again after %.0f ms (%s); %d green frames after it%s, %d new pictures"
              % (number // 2 + 1, (red_at - green_at) * 1000.0, shown, len(late),
                 " (+%.0f to +%.0f ms)" % ((late[0][0] - red_at) * 1000.0, (late[-1][0] - red_at) * 1000.0)
                 if late else "", len(pictures)))
    print("%d new pictures of the left clip after the launch that replaced it; %d of %d rounds with more than one"
          % (new_pictures, rounds_with_more, len(launches) // 2))


def unopenable(live, paths, rounds):
    """Rounds of: a clip that cannot be opened launched over the red one, then the red one again."""
    launches = []
    for number in range(rounds):
        index = 1 + number % len(paths)
        time.sleep(1.0)
        launches.append((time.monotonic(), index))
        live.launch(index, 0)
        time.sleep(1.5)
        live.launch(0, index)
    time.sleep(1.0)
    return launches


def report_unopenable(frames, launches, paths, log_text):
    played_on = 0
    for number, (launched, index) in enumerate(launches):
        watched = [(k, colour) for t, k, colour in frames if launched + 0.02 <= t < launched + 1.5]
        red = [colour for k, colour in watched if k == "r"]
        pictures = len(set(red))
        played_on += 1 if pictures > 1 else 0
        print("launch %2d of %s: %d red frames in 1.5 s, %d different pictures; %d black frames"
              % (number + 1, os.path.basename(paths[index - 1]), len(red), pictures,
                 sum(1 for k, _ in watched if k == "-")))
    print("%d of %d launches left the stopped clip playing on" % (played_on, len(launches)))
    for path in paths:
        launched = sum(1 for _, index in launches if paths[index - 1] == path)
        named = log_text.count("Failed to load movie " + path)
        print("log lines naming %s: %d for %d launches" % (os.path.basename(path), named, launched))


def report(frames, launches):
    """Per switch: the frames from the launch to the new clip's first picture and how long
    that took; totals, and the black frames at any time from the first launch on."""
    switches_with_black = black_frames = worst = 0
    waits = []
    for number, (launched, new_kind) in enumerate(launches):
        end = launches[number + 1][0] if number + 1 < len(launches) else float("inf")
        window = [(t, k) for t, k, _ in frames if launched <= t < end]
        seen = "".join(k for _, k in window)
        first_new = seen.find(new_kind)
        before_new = seen if first_new < 0 else seen[:first_new]
        blacks = before_new.count("-")
        black_frames += blacks
        switches_with_black += 1 if blacks else 0
        worst = max(worst, blacks)
        if first_new >= 0:
            waits.append((window[first_new][0] - launched) * 1000.0)
        print("switch %2d to %s: %s" % (number + 1, new_kind, before_new + (
            "| %.0f ms" % waits[-1] if first_new >= 0 else " (not before the next launch)")))
    rate = (len(frames) - 1) / (frames[-1][0] - frames[0][0]) if len(frames) > 1 else 0.0
    black_at_all = sum(1 for t, k, _ in frames if t >= launches[0][0] and k == "-")
    waits.sort()
    print("launch to the new clip's picture: median %.0f ms, worst %.0f ms (%d of %d switches)"
          % (waits[len(waits) // 2] if waits else 0.0, waits[-1] if waits else 0.0, len(waits), len(launches)))
    print("%d of %d switches showed black between the clips; %d black frames in all, at most %d in one; "
          "%d black frames at any time (%.0f frames a second)"
          % (switches_with_black, len(launches), black_frames, worst, black_at_all, rate))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("frameshare")
    parser.add_argument("--switches", type=int, default=40)
    parser.add_argument("--ahead", action="store_true")
    parser.add_argument("--new-first", action="store_true")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--leave", type=float, nargs=2, metavar=("MIN", "MAX"))
    mode.add_argument("--unopenable", action="store_true")
    arguments = parser.parse_args()
    unopenable_paths = []
    if arguments.leave:
        clips = [make_clip("red"), make_slow_clip()]
    elif arguments.unopenable:
        unopenable_paths = make_unopenable_clips(make_clip("blue"))
        clips = [make_clip("red"), *unopenable_paths]
    else:
        clips = [make_clip("red"), make_clip("blue")]
    with tempfile.TemporaryDirectory(prefix="lumatrope-switch-") as home:
        share_master(arguments.program, home)
        live = FakeLive(*clips)
        process = subprocess.Popen([arguments.program], env=dict(os.environ, HOME=home),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        watcher = None
        try:
            if live.wait_for("/quenlark/register", 20, port=34000) is None:
                raise RuntimeError("the program did not register")
            live.introduce_control_surface()
            beating = threading.Event()

            def heartbeat():
                while not beating.wait(0.5):
                    live.heartbeat()

            threading.Thread(target=heartbeat, daemon=True).start()
            watcher = Watcher(arguments.frameshare)
            if not watcher.wait_for("r", 30):
                raise RuntimeError("the master picture never showed the red clip")
            live.play_song()
            time.sleep(1.0)
            if arguments.leave:
                launches = leave(live, arguments.switches, *arguments.leave)
            elif arguments.unopenable:
                os.remove(unopenable_paths[1])
                launches = unopenable(live, unopenable_paths, arguments.switches)
            else:
                launches = switch(live, arguments.switches, arguments.ahead, arguments.new_first)
            beating.set()
        finally:
            if watcher:
                watcher.stop()
            process.send_signal(signal.SIGTERM)
            process.wait(20)
            live.close()
        if arguments.leave:
            report_left(watcher.frames, launches)
        elif arguments.unopenable:
            log = os.path.join(home, ".config", "Quenlark", "Lumatrope", "Log.txt")
            report_unopenable(watcher.frames, launches, unopenable_paths,
                              open(log, encoding="utf-8", errors="replace").read())
        else:
            report(watcher.frames, launches)


if __name__ == "__main__":
    main()
