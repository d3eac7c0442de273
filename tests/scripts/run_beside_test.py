"""The test command's way of running the standalone-source check beside the rest
(scripts/run-beside.sh), in a stand-in for the command: the real check, over a batch one of
whose sources does not compile on its own and one whose compiler blocks reading a FIFO it
includes, ends with the command however the command ends, compilers and all, and what it
logged is shown.

    run_beside_test.py COMPILER
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import check_standalone_sources_test as standalone

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")

# The command's structure: the check beside, a step, then the wait for the check.
STAND_IN = """set -euo pipefail
source "{scripts}/run-beside.sh"
start_beside "standalone check" "{build}/check.log" \\
    nice -n 19 python3 "{scripts}/check-standalone-sources.py" "{build}" --jobs 2
echo "group $beside_pid"
{step}
finish_beside
"""
WAIT_FOR_THE_TEST = 'until [ -e "{build}/go" ]; do sleep 0.05; done'
A_FAILING_STEP = WAIT_FOR_THE_TEST + "; false"
A_LONG_STEP = "sleep 600"
# No step: the command waits for the check at once, long before its compilers are under way.
NO_STEP = ":"

LOGGED_SO_FAR = "broken.cpp does not compile on its own"


def lay_out_build(build):
    """A batch of a first source, one that leans on it, and one that blocks its compiler."""
    os.mkfifo(os.path.join(build, "blocking.h"))
    sources = [("first.cpp", "struct Shared {};\n"), ("broken.cpp", "Shared leansOnTheFirst;\n"),
               ("blocked.cpp", '#include "blocking.h"\nint blocked;\n')]
    standalone.write_listing(build, [standalone.lay_out_batch(build, sources, standalone.INCLUDE_FORMS["bare"])])


def processes():
    """(pid, process group, command line) of every process there is."""
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as stat:
                group = int(stat.read().rsplit(")", 1)[1].split()[2])
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                words = cmdline.read().decode(errors="replace").replace("\0", " ")
        except (OSError, ValueError, IndexError):
            continue
        found.append((int(entry), group, words))
    return found


def processes_of_the_check(build, group):
    return [(pid, words) for pid, each_group, words in processes() if each_group == group or build in words]


def wait_until(condition, seconds=20):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def read_log(build):
    with open(os.path.join(build, "check.log"), encoding="utf-8", errors="replace") as log:
        return log.read()


class StandIn:
    """The stand-in command, in a session of its own, its check under way: one compiler has
    failed and another blocks."""

    def __init__(self, build, step):
        self.build = build
        script = STAND_IN.format(scripts=SCRIPTS, build=build, step=step.format(build=build))
        self.process = subprocess.Popen(
            ["bash", "-c", script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
            start_new_session=True, preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
        said = self.process.stdout.readline()
        if not said.startswith("group "):
            raise AssertionError(f"the stand-in did not start its check: {said}{self.end()[1]}")
        self.check_group = int(said.split()[1])

    def end(self):
        """Its exit status and output, once it ends; what it left in its group is killed."""
        try:
            self.process.wait(timeout=60)
        finally:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()
        with self.process.stdout as output:
            return self.process.returncode, output.read()


def kill_what_is_left(stand_in):
    if stand_in.process.returncode is None:
        stand_in.end()
    for pid, _ in processes_of_the_check(stand_in.build, stand_in.check_group):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def compiler_blocks(build):
    blocked = os.path.join(build, "blocked.cpp")
    return any(blocked in words and "cc1plus" in words for _, _, words in processes())


class RunBesideTest(unittest.TestCase):
    def start(self, build, step):
        lay_out_build(build)
        stand_in = StandIn(build, step)
        self.addCleanup(kill_what_is_left, stand_in)
        self.assertTrue(wait_until(lambda: compiler_blocks(build) and LOGGED_SO_FAR in read_log(build)),
                        "the check's compilers never got under way")
        return stand_in

    def assert_nothing_of_the_check_is_left(self, stand_in):
        if not wait_until(lambda: not processes_of_the_check(stand_in.build, stand_in.check_group), seconds=5):
            self.fail(f"left running: {processes_of_the_check(stand_in.build, stand_in.check_group)}")

    def test_the_check_and_its_compilers_end_with_the_command_however_it_ends(self):
        def group_kill(signal_number):
            return lambda stand_in: os.killpg(stand_in.process.pid, signal_number)

        def fail_a_step(stand_in):
            open(os.path.join(stand_in.build, "go"), "w").close()

        def terminate(stand_in):
            stand_in.process.terminate()

        # How it ends, its step, and whether the command's trap shows the log.
        cases = [
            ("a failing step", A_FAILING_STEP, fail_a_step, True),
            ("Ctrl+C", A_LONG_STEP, group_kill(signal.SIGINT), True),
            ("SIGTERM to the command", A_LONG_STEP, terminate, True),
            ("SIGTERM to its process group", A_LONG_STEP, group_kill(signal.SIGTERM), True),
            ("SIGKILL to its process group", A_LONG_STEP, group_kill(signal.SIGKILL), False),
            ("Ctrl+C in the wait for the check", NO_STEP, group_kill(signal.SIGINT), True),
            ("SIGTERM to the command in the wait for the check", NO_STEP, terminate, True),
        ]
        for what, step, ending, shows_the_log in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as build:
                stand_in = self.start(build, step)
                ending(stand_in)
                status, output = stand_in.end()
                self.assertNotEqual(status, 0, output)
                self.assert_nothing_of_the_check_is_left(stand_in)
                if shows_the_log:
                    self.assertIn("== standalone check: stopped with the command; what it logged until then:\n"
                                  "--- " + os.path.join(build, LOGGED_SO_FAR), output)
                    self.assertEqual(output.count(LOGGED_SO_FAR), 1, output)

    def test_at_the_end_the_command_waits_for_the_check_and_shows_its_result(self):
        with tempfile.TemporaryDirectory() as build:
            stand_in = self.start(build, WAIT_FOR_THE_TEST)
            open(os.path.join(build, "go"), "w").close()
            with open(os.path.join(build, "blocking.h"), "w", encoding="utf-8"):
                pass  # the blocked compiler reads an empty header and goes on
            status, output = stand_in.end()
            self.assertEqual(status, 1, output)
            self.assertIn("--- " + os.path.join(build, LOGGED_SO_FAR), output)
            self.assertEqual(output.count("1 of 2 batched sources do not compile on their own"), 1, output)
            self.assertNotIn("stopped with the command", output)
            self.assert_nothing_of_the_check_is_left(stand_in)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        standalone.COMPILER = sys.argv.pop(1)
    unittest.main(verbosity=2)
