"""A stand-in for the Live side of the OSC link, written with liblo: the control surface
on port 34000 and the devices on 35000 and 35001 of 127.0.0.1. It records what the program
sends, answers the handshake, and describes a set of one audio track whose slots hold the
clips it is given, the first one playing. It can play the song, launch the clips and move a
playing clip's position.

Run by hand, it lets the program show a clip without Live:
    /usr/bin/python3 tests/app/endtoend/fake_live.py CLIP.mp4
"""

import sys
import threading
import time

import liblo

CONTROL_SURFACE_PORT = 34000
DEVICE_PORTS = (35000, 35001)
CONTROL_SURFACE_VERSION = "2.3.2"

# The ids of the set: the master track, one audio track, its first clip slot and clip (the
# next ones count on from there).
MASTER_ID = 100
TRACK_ID = 1
SLOT_ID = 10
CLIP_ID = 20
TEMPO = 120.0

# Clip states as Live reports them.
STOPPED, PLAYING, TRIGGERED = 1, 2, 3


class FakeLive:
    def __init__(self, *clip_paths):
        self.clip_paths = clip_paths
        self.song_started = None  # time.monotonic() at beat 0 while the song plays
        self.received = []  # (time, port, address, arguments)
        self.lock = threading.Lock()
        self.app_port = None
        self.refreshes_answered = 0
        self.running = True
        self.servers = []
        for port in (CONTROL_SURFACE_PORT,) + DEVICE_PORTS:
            server = liblo.Server(port, liblo.UDP)
            server.add_method(None, None, self._make_handler(port))
            self.servers.append(server)
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _make_handler(self, port):
        def handle(path, args, types, source):
            with self.lock:
                self.received.append((time.monotonic(), port, path, list(args)))
                if path == "/quenlark/register" and args:
                    self.app_port = int(args[0])
        return handle

    def _serve(self):
        while self.running:
            for server in self.servers:
                server.recv(5)
            self._answer_refresh()

    def close(self):
        self.running = False
        self.thread.join()
        for server in self.servers:
            server.free()

    # What arrived.
    def messages(self, address=None, port=None):
        with self.lock:
            return [m for m in self.received
                    if (address is None or m[2] == address) and (port is None or m[1] == port)]

    def wait_for(self, address, timeout, after=0.0, port=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = [m for m in self.messages(address, port) if m[0] > after]
            if found:
                return found[0]
            time.sleep(0.02)
        return None

    def wait_for_count(self, address, count, timeout, port=None):
        """The first `count` messages to the address, or as many as came within the timeout."""
        deadline = time.monotonic() + timeout
        found = self.messages(address, port)
        while len(found) < count and time.monotonic() < deadline:
            time.sleep(0.02)
            found = self.messages(address, port)
        return found[:count]

    # What the Live side says.
    def send(self, address, *arguments):
        if self.app_port is None:
            return
        liblo.send(liblo.Address("127.0.0.1", self.app_port, liblo.UDP), address, *arguments)

    def introduce_control_surface(self):
        self.send("/quenlark/controlsurface", "version", CONTROL_SURFACE_VERSION)
        self.heartbeat()

    @staticmethod
    def live_time():
        return time.monotonic() % 1000.0

    def heartbeat(self):
        self.send("/quenlark/controlsurface", "time", ("f", self.live_time()))

    def beat(self):
        return 0.0 if self.song_started is None else (time.monotonic() - self.song_started) * TEMPO / 60.0

    def play_song(self):
        self.song_started = time.monotonic()
        self.send("/quenlark/song", ("f", 0.0), ("f", 0.0), "is_playing", ("i", 1), ("f", self.live_time()))

    def move_clip(self, index, seconds):
        """Moves the playing clip to `seconds` into its file, as Live reports a playing clip's
        new position: a start time as far back as the clip takes to play there (the clips are
        not warped, so at the song's tempo)."""
        self._field("/quenlark/clip", CLIP_ID + index, "start_time", ("f", self.beat() - seconds * TEMPO / 60.0))

    def trigger(self, index):
        self._field("/quenlark/clip", CLIP_ID + index, "playing_mode", ("i", TRIGGERED))

    def launch(self, index, previous, new_first=False):
        """Launches a clip in place of the one playing, in the order Live reports it: the old
        clip's state, the new clip's start time and state, then the track's playing slot;
        with `new_first` the new clip's messages come before the old one's."""
        clip = "/quenlark/clip"
        starts = [(CLIP_ID + index, "start_time", ("f", self.beat())),
                  (CLIP_ID + index, "playing_mode", ("i", PLAYING))]
        stops = [(CLIP_ID + previous, "playing_mode", ("i", STOPPED))]
        for item, field, value in starts + stops if new_first else stops + starts:
            self._field(clip, item, field, value)
        self._field("/quenlark/track", TRACK_ID, "playing_slot_index", ("i", index))

    def _answer_refresh(self):
        asked = len(self.messages("/quenlark/refresh"))
        if asked > self.refreshes_answered:
            self.refreshes_answered = asked
            self.describe_set()

    def _field(self, address, item_id, field, *values):
        self.send(address, ("f", 0.0), ("f", self.beat()), ("i", item_id), field, *values)

    def describe_set(self):
        song = "/quenlark/song"
        self.send(song, ("f", 0.0), ("f", 0.0), "tracks", ("i", TRACK_ID), ("i", 0))
        self.send(song, ("f", 0.0), ("f", 0.0), "master_track", ("i", MASTER_ID))
        self.send(song, ("f", 0.0), ("f", 0.0), "return_tracks", ("i", 0))
        self.send(song, ("f", 0.0), ("f", 0.0), "tempo", ("f", TEMPO), ("f", 0.0))
        for track in (MASTER_ID, TRACK_ID):
            self._field("/quenlark/track", track, "volume", ("f", 0.85))
        track = "/quenlark/track"
        self._field(track, TRACK_ID, "name", "Clip")
        self._field(track, TRACK_ID, "type", ("i", 1))
        self._field(track, TRACK_ID, "output_routing_type", ("i", 0), ("i", 0))
        self._field(track, TRACK_ID, "crossfade_assign", ("i", 1))
        if self.clip_paths:
            slots = [("i", SLOT_ID + index) for index in range(len(self.clip_paths))]
            self._field(track, TRACK_ID, "clip_slots", *slots, ("i", 0))
            clip = "/quenlark/clip"
            for index, path in enumerate(self.clip_paths):
                self._field("/quenlark/clip_slot", SLOT_ID + index, "clip", ("i", CLIP_ID + index))
                self._field(clip, CLIP_ID + index, "file_path", path)
                self._field(clip, CLIP_ID + index, "looping", ("i", 1))
                self._field(clip, CLIP_ID + index, "loop_start", ("f", 0.0))
                self._field(clip, CLIP_ID + index, "loop_end", ("f", 8.0))
                self._field(clip, CLIP_ID + index, "playing_mode", ("i", PLAYING if index == 0 else STOPPED))
            self._field(track, TRACK_ID, "playing_slot_index", ("i", 0))
        self.send("/quenlark/controlsurface", "refreshdone")


def main():
    live = FakeLive(*sys.argv[1:])
    print("Fake Live on ports 34000, 35000, 35001; waiting for Lumatrope (Ctrl+C ends)")
    try:
        introduced = False
        while True:
            if live.app_port is not None and not introduced:
                print("Lumatrope registered from port", live.app_port)
                live.introduce_control_surface()
                introduced = True
            live.heartbeat()
            time.sleep(0.5)
    except KeyboardInterrupt:
        pass
    finally:
        live.close()


if __name__ == "__main__":
    main()
