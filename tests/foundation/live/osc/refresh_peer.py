"""The Live side sending a refresh in a process of its own, through liblo.

Usage: refresh_peer.py PORT MESSAGES RATE

Sends MESSAGES refresh messages (tracks, clip slots, clips, devices and their parameters,
shaped as the Live side shapes them) to 127.0.0.1:PORT at RATE messages a second, then
prints the number sent and the rate reached.
"""
import sys
import time

import liblo


def field(address, object_id, name, *values):
    return liblo.Message(address, 0.0, 0.0, object_id, name, *values)


def track_messages(track):
    yield field("/quenlark/track", track, "name", "Track %d" % track)
    yield field("/quenlark/track", track, "volume", 0.85)
    for flag in ("mute", "solo", "arm"):
        yield field("/quenlark/track", track, flag, 0)
    for index in range(8):
        clip = 1000 + track * 100 + index
        yield field("/quenlark/clip_slot", clip, "clip", clip)
        yield field("/quenlark/clip", clip, "name", "clip %d" % clip)
        yield field("/quenlark/clip", clip, "file_path", "/home/vj/Videos/loop%d.mp4" % clip)
        yield field("/quenlark/clip", clip, "loop_end", 16.0)
    for index in range(4):
        device = 100000 + track * 100 + index
        yield field("/quenlark/device", device, "class", "blur")
        for param in range(10):
            yield field("/quenlark/device", device, "params", "param%d" % param, 0.5)


def refresh(count):
    messages = []
    track = 1
    while len(messages) < count:
        messages.extend(track_messages(track))
        track += 1
    return messages[:count]


def main():
    port, count, rate = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    target = liblo.Address("127.0.0.1", port)
    messages = refresh(count)
    interval = 1.0 / rate
    start = time.perf_counter()
    for index, message in enumerate(messages):
        due = start + index * interval
        while time.perf_counter() < due:
            pass
        liblo.send(target, message)
    elapsed = time.perf_counter() - start
    print("%d %.0f" % (len(messages), len(messages) / elapsed), flush=True)


if __name__ == "__main__":
    main()
