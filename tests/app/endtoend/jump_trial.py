"""Moves the position of a playing clip of the running program the way a performer does, into
the last second of a long clip and back, and times each jump until the shared master picture
shows the picture of the new position.

    jump_trial.py LUMATROPE FRAMESHARE [--jumps N] [--seconds S] [--key-frames K] [--play-after P] [--cut C]
                  [--unflagged]

The clip is a 1280 x 720 25 fps H.264 clip with a key frame every K seconds (10 by default,
as x264 puts them), S seconds long (180 by default), as an MPEG transport stream and as MP4,
each played in a run of its own: blue until 3 s before its end, then red, then green for
its last half second. The Live stand-in plays the song P seconds after the clip first shows
(0 by default: at once, as a performer does, right after the program has read the set) and
moves the clip, N times (6 by default), to 1.1 s before the end (the red part, in the last
group of pictures) and, 0.4 s after the clip has played past its end (where it shows
nothing), back to one of 0.3 s, 60 s, 1 s and 120 s (the blue part). `frameshare watch` reads "Lumatrope Main" every millisecond.
With --cut C each file begins C seconds into its first group of pictures, as a recording
started mid-stream does: the MP4 cut there by the muxer with the pictures before the next key
frame kept, the transport stream at the packet where that picture begins; the clip's start then
shows its first key frame's picture, K - C seconds in.
With --unflagged the clip's groups of pictures are open and begin with I pictures that are
neither IDR pictures nor recovery points, as some encoders write them: FFmpeg flags only the
first picture as a key frame. The transport stream is cut as with --cut (3 s by default
then), after that first picture, so that it flags no key frame at all, and played beside that
cut stream copied into Matroska and into MP4.
Prints for each jump the time until a picture of the new position came (red or green, or
blue) and whether the clip played on after it (on to green, or blue for a second), then the
figures of each file.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from clip_switch_trial import GREEN, TINTS, Watcher, encode, share_master  # noqa: E402
from fake_live import FakeLive  # noqa: E402

CLIP_FOLDER = "/tmp/lumatrope-jump-trial"
TINTS = dict(TINTS, green=GREEN)
EARLY_POSITIONS = (0.3, 60.0, 1.0, 120.0)
# How long a jump back may take before it counts as never landing. A jump to the end counts
# as never landing once the clip has played past its end, where it has nothing to show.
LONGEST_WAIT = 15.0
TO_THE_END = 1.1


def clip_source(seconds):
    red_from, green_from = seconds - 3.0, seconds - 0.5
    tints = ",".join("colorchannelmixer=%s:enable='%s'" % (TINTS[tint], when) for tint, when in (
        ("blue", "lt(t,%g)" % red_from),
        ("red", "gte(t,%g)*lt(t,%g)" % (red_from, green_from)),
        ("green", "gte(t,%g)" % green_from)))
    return "testsrc2=s=1280x720:r=25:d=%d,%s" % (seconds, tints)


def make_clips(seconds, key_frame_seconds, cut):
    """The clip as an MPEG transport stream and as MP4, made once; with `cut`, each begins that
    many seconds in."""
    mp4 = encode("%ds-720p25-key%ds.mp4" % (seconds, key_frame_seconds), clip_source(seconds),
                 ["-c:v", "libx264", "-preset", "veryfast", "-g", str(25 * key_frame_seconds), "-sc_threshold", "0"],
                 folder=CLIP_FOLDER)
    transport_stream = mp4[:-len(".mp4")] + ".ts"
    if not os.path.exists(transport_stream):
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", mp4, "-c", "copy", "-f", "mpegts",
                        transport_stream + ".part"], check=True)
        os.rename(transport_stream + ".part", transport_stream)
    if cut:
        return [("MPEG-TS", cut_transport_stream(transport_stream, cut)), ("MP4", cut_mp4(mp4, cut))]
    return [("MPEG-TS", transport_stream), ("MP4", mp4)]


def make_unflagged_clips(seconds, key_frame_seconds, cut):
    """The clip with unflagged open groups as a transport stream cut `cut` seconds in, and that
    copied into Matroska and into MP4, made once."""
    group = str(25 * key_frame_seconds)
    whole = encode("%ds-720p25-key%ds-unflagged.ts" % (seconds, key_frame_seconds), clip_source(seconds),
                   ["-c:v", "libx264", "-preset", "veryfast", "-x264-params",
                    "keyint=%s:min-keyint=%s:scenecut=0:bframes=2:open-gop=1" % (group, group),
                    "-bsf:v", "filter_units=remove_types=6", "-f", "mpegts"],
                   folder=CLIP_FOLDER)
    transport_stream = cut_transport_stream(whole, cut)
    return [("MPEG-TS", transport_stream), ("Matroska", copy_video(transport_stream, ".mkv")),
            ("MP4", copy_video(transport_stream, ".mp4"))]


def copy_video(transport_stream, extension):
    """The transport stream's video copied into the container `extension` names, made once."""
    path = transport_stream[:-len(".ts")] + extension
    if not os.path.exists(path):
        # The pictures before the cut's first I picture are copied too, and FFmpeg says of each
        # that it cannot be decoded.
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "fatal", "-y", "-i", transport_stream, "-map", "0:v",
                        "-c", "copy", "-copyinkf", path + ".part" + extension], check=True)
        os.rename(path + ".part" + extension, path)
    return path


def cut_mp4(mp4, cut):
    """The MP4 from `cut` seconds on, with the pictures before the next key frame kept."""
    path = mp4[:-len(".mp4")] + "-from%gs.mp4" % cut
    if not os.path.exists(path):
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", mp4, "-ss", str(cut), "-copyinkf",
                        "-c", "copy", path + ".part.mp4"], check=True)
        os.rename(path + ".part.mp4", path)
    return path


def cut_transport_stream(transport_stream, cut):
    """The transport stream from the packet where the first picture decoded `cut` seconds or more
    after the stream's first begins."""
    path = transport_stream[:-len(".ts")] + "-from%gs.ts" % cut
    if not os.path.exists(path):
        packets = subprocess.run(["ffprobe", "-v", "quiet", "-select_streams", "v", "-show_entries",
                                  "packet=dts_time,pos", "-of", "csv=p=0", transport_stream],
                                 check=True, capture_output=True, text=True).stdout.split()
        times = [(float(dts), int(pos)) for dts, pos in (line.split(",")[:2] for line in packets)]
        start = next(pos for dts, pos in times if dts - times[0][0] >= cut)
        with open(transport_stream, "rb") as whole, open(path + ".part", "wb") as part:
            whole.seek(start // 188 * 188)
            shutil.copyfileobj(whole, part)
        os.rename(path + ".part", path)
    return path


def colour(red, green, blue):
    if max(red, green, blue) < 12:
        return "-"
    for name, mine, others in (("r", red, (green, blue)), ("g", green, (red, blue)), ("b", blue, (red, green))):
        if mine > 1.5 * max(others):
            return name
    return "?"


def first_seen(watcher, wanted, after, timeout):
    """The time of the first frame of one of the kinds `wanted` seen after `after`, waiting up
    to `timeout`."""
    deadline = after + timeout
    while True:
        for seen, frame_kind, _ in list(watcher.frames):
            if seen >= after and frame_kind in wanted:
                return seen
        if time.monotonic() > deadline:
            return None
        time.sleep(0.01)


def kinds_between(watcher, start, end):
    return "".join(frame_kind for seen, frame_kind, _ in list(watcher.frames) if start <= seen < end)


def jump_to_end(live, watcher, seconds, results):
    jumped = time.monotonic()
    live.move_clip(0, seconds - TO_THE_END)
    landed = first_seen(watcher, "rg", jumped, TO_THE_END)
    played_on = landed is not None and first_seen(watcher, "g", landed, TO_THE_END) is not None
    results.append(("end", None if landed is None else (landed - jumped) * 1000.0, played_on,
                    kinds_between(watcher, jumped, landed if landed else jumped + TO_THE_END)))
    # Past its end the clip shows nothing.
    time.sleep(max(0.0, jumped + TO_THE_END + 0.4 - time.monotonic()))


def jump_back(live, watcher, position, results):
    jumped = time.monotonic()
    live.move_clip(0, position)
    landed = first_seen(watcher, "b", jumped, LONGEST_WAIT)
    played_on = False
    if landed is not None:
        time.sleep(1.0)
        played_on = set(kinds_between(watcher, landed, landed + 1.0)) == {"b"}
    results.append(("%g s" % position, None if landed is None else (landed - jumped) * 1000.0, played_on,
                    kinds_between(watcher, jumped, landed if landed else jumped + LONGEST_WAIT)))
    time.sleep(0.5)


def run(program, frameshare, clip, seconds, jumps, play_after):
    results = []
    with tempfile.TemporaryDirectory(prefix="lumatrope-jump-") as home:
        share_master(program, home)
        live = FakeLive(clip)
        process = subprocess.Popen([program], env=dict(os.environ, HOME=home), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        watcher = None
        beating = threading.Event()
        try:
            if live.wait_for("/quenlark/register", 20, port=34000) is None:
                raise RuntimeError("the program did not register")
            live.introduce_control_surface()

            def heartbeat():
                while not beating.wait(0.5):
                    live.heartbeat()

            threading.Thread(target=heartbeat, daemon=True).start()
            watcher = Watcher(frameshare, colour)
            described = time.monotonic()
            shown = first_seen(watcher, "b", described, 30)
            if shown is None:
                raise RuntimeError("the master picture never showed the clip")
            print("  the clip showed %.0f ms after the watch began; frames before: %s" % (
                (shown - described) * 1000.0, summarise(kinds_between(watcher, described, shown))))
            time.sleep(play_after)
            live.play_song()
            time.sleep(1.0)
            for number in range(jumps):
                jump_to_end(live, watcher, seconds, results)
                jump_back(live, watcher, EARLY_POSITIONS[number % len(EARLY_POSITIONS)], results)
        finally:
            beating.set()
            if watcher:
                watcher.stop()
            process.terminate()
            process.wait(20)
            live.close()
    return results


def report(results):
    for to, milliseconds, played_on, before in results:
        shown = "never" if milliseconds is None else "%.0f ms" % milliseconds
        print("  jump to %-6s %-22s %s  frames before: %s" % (
            to, shown, "plays on" if played_on else "DOES NOT PLAY ON", summarise(before)))
    for kind_of_jump in ("end", "back"):
        chosen = [r for r in results if (r[0] == "end") == (kind_of_jump == "end")]
        landed = sorted(r[1] for r in chosen if r[1] is not None)
        print("  %s: %d of %d landed, median %.0f ms, worst %.0f ms; %d played on" % (
            "into the last second" if kind_of_jump == "end" else "back to the start",
            len(landed), len(chosen), landed[len(landed) // 2] if landed else 0.0, landed[-1] if landed else 0.0,
            sum(1 for r in chosen if r[2])))


def summarise(kinds):
    """Runs of one kind, as kind x count."""
    runs = []
    for frame_kind in kinds:
        if runs and runs[-1][0] == frame_kind:
            runs[-1][1] += 1
        else:
            runs.append([frame_kind, 1])
    return " ".join("%s%d" % (frame_kind, count) for frame_kind, count in runs) or "(none)"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("frameshare")
    parser.add_argument("--jumps", type=int, default=6)
    parser.add_argument("--seconds", type=int, default=180)
    parser.add_argument("--key-frames", type=int, default=10)
    parser.add_argument("--play-after", type=float, default=0.0)
    parser.add_argument("--cut", type=float)
    parser.add_argument("--unflagged", action="store_true")
    arguments = parser.parse_args()
    if arguments.unflagged:
        arguments.cut = arguments.cut or 3.0
        clips = make_unflagged_clips(arguments.seconds, arguments.key_frames, arguments.cut)
    else:
        arguments.cut = arguments.cut or 0.0
        clips = make_clips(arguments.seconds, arguments.key_frames, arguments.cut)
    for name, clip in clips:
        print("%s (%s)" % (name, clip))
        report(run(arguments.program, arguments.frameshare, clip, arguments.seconds - arguments.cut,
                   arguments.jumps, arguments.play_after))


if __name__ == "__main__":
    main()
