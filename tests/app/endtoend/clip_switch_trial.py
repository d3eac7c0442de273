"""Switches between two clips on one track of the running program, the way a performer
does, and counts the black frames of the shared master picture between the two clips.

    clip_switch_trial.py LUMATROPE FRAMESHARE [--switches N] [--ahead] [--new-first]

The Live stand-in describes one track holding a red and a blue 1920 x 1080 60 fps H.264
clip, plays the song and launches the two in turn, every 0.6 to 1.0 s: at once, or with
--ahead triggered 20 to 150 ms before they play. It reports a launch in Live's order (the
old clip stops, the new one starts, then the track's playing slot), or with --new-first
the new clip's messages first. `frameshare watch` reads "Lumatrope Main" every millisecond.
Prints, for each switch, the frames from the launch to the new clip's first picture and how
long that took, then the figures of all switches.
"""

import argparse
import os
import random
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


def make_clip(tint):
    os.makedirs(CLIP_FOLDER, exist_ok=True)
    path = os.path.join(CLIP_FOLDER, tint + "-1080p60.mp4")
    if not os.path.exists(path):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=s=1920x1080:r=60:d=12,colorchannelmixer=" + TINTS[tint],
                        "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", path + ".part.mp4"],
                       check=True)
        os.rename(path + ".part.mp4", path)
    return path


def kind(red, green, blue):
    if max(red, green, blue) < 12:
        return "-"
    if red > 1.5 * blue:
        return "r"
    if blue > 1.5 * red:
        return "b"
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
    """The frames of "Lumatrope Main": (time seen, kind), the kind as `classify` tells it from
    the picture's mean red, green and blue."""

    def __init__(self, frameshare, classify=kind):
        self.frames = []
        self.classify = classify
        self.process = subprocess.Popen([frameshare, "watch", "Lumatrope Main"], stdout=subprocess.PIPE, text=True)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.process.stdout:
            seen, red, green, blue = (float(value) for value in line.split())
            self.frames.append((seen, self.classify(red, green, blue)))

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


def report(frames, launches):
    """Per switch: the frames from the launch to the new clip's first picture and how long
    that took; totals, and the black frames at any time from the first launch on."""
    switches_with_black = black_frames = worst = 0
    waits = []
    for number, (launched, new_kind) in enumerate(launches):
        end = launches[number + 1][0] if number + 1 < len(launches) else float("inf")
        window = [(t, k) for t, k in frames if launched <= t < end]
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
    black_at_all = sum(1 for t, k in frames if t >= launches[0][0] and k == "-")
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
    arguments = parser.parse_args()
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
            launches = switch(live, arguments.switches, arguments.ahead, arguments.new_first)
            beating.set()
        finally:
            if watcher:
                watcher.stop()
            process.send_signal(signal.SIGTERM)
            process.wait(20)
            live.close()
        report(watcher.frames, launches)


if __name__ == "__main__":
    main()
