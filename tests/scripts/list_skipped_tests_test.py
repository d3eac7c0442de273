"""The listing of skipped tests the test command prints after each suite, over reports laid
out as GoogleTest and CTest write them."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "list-skipped-tests.py")


def testcase(suite, name, *outcomes):
    return (f'<testcase name="{name}" status="run" classname="{suite}">'
            + "".join(outcomes) + "</testcase>")


def skip(reason):
    place = "/src/tests/SomeTest.cpp:12"
    message = f"{place}&#x0A;{reason}" if reason else place
    return f'<skipped message="{message}"><![CDATA[{place}\n{reason}]]></skipped>'


def disabled(suite, name):
    """A disabled test, as GoogleTest reports it: not run, with no outcome of its own."""
    return (f'<testcase name="{name}" file="/src/tests/SomeTest.cpp" line="40" status="notrun" '
            f'result="suppressed" time="0" timestamp="1970-01-01T00:00:00.000" classname="{suite}" />')


FAILURE = '<failure message="/src/tests/SomeTest.cpp:30&#x0A;Expected: 1"><![CDATA[...]]></failure>'


def gtest_report(*cases):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<testsuites name="AllTests">'
            '<testsuite name="Suite">' + "".join(cases) + "</testsuite></testsuites>\n")


def ctest_report(**statuses):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="build">'
            + "".join(f'<testcase name="{name}" classname="{name}" status="{status}">'
                      "<system-out>[  SKIPPED ] not read from here</system-out></testcase>"
                      for name, status in statuses.items())
            + "</testsuite>\n")


# One program with a pass, a failure, a skip, a test that failed and then skipped, and a
# disabled test; one that skips (once with no reason) and has a disabled suite; one that
# crashed before writing its report; a script's test, which never writes one.
PROGRAM_REPORTS = {
    "media_tests.xml": gtest_report(
        testcase("Decoding", "Plays"),
        testcase("Decoding", "Seeks", FAILURE),
        testcase("Decoding", "UsesThreads", skip("one core: no decoder borrows threads")),
        testcase("Decoding", "FailsThenSkips", FAILURE, skip("too late to skip")),
        disabled("Decoding", "DISABLED_PlaysForAnHour")),
    "window_tests.xml": gtest_report(
        testcase("OutputWindowTest", "Opens", skip("DISPLAY is not set: the window tests need an X server")),
        testcase("OutputWindowTest", "Closes", skip("")),
        disabled("DISABLED_FullScreenTest", "Fills"),
        disabled("DISABLED_FullScreenTest", "Leaves")),
}
CTEST_REPORT = ctest_report(media_tests="fail", window_tests="run", crashing_tests="fail",
                            scripts_test="run", failing_script_test="fail")


def lay_out(folder, program_reports, ctest_text):
    programs = os.path.join(folder, "programs")
    os.makedirs(programs)
    for name, text in program_reports.items():
        path = os.path.join(programs, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as report:
            report.write(text)
    junit = os.path.join(folder, "ctest.xml")
    if ctest_text is not None:
        with open(junit, "w", encoding="utf-8") as report:
            report.write(ctest_text)
    return junit, programs


def run_listing(junit, programs):
    return subprocess.run([sys.executable, SCRIPT, junit, programs], capture_output=True, text=True)


class ListSkippedTestsTest(unittest.TestCase):
    def test_every_skipped_test_is_listed_with_its_reason_and_every_disabled_one_apart(self):
        with tempfile.TemporaryDirectory() as folder:
            result = run_listing(*lay_out(folder, PROGRAM_REPORTS, CTEST_REPORT))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "Skipped tests, each with its reason:",
            "  media_tests: Decoding.UsesThreads: one core: no decoder borrows threads",
            "  window_tests: OutputWindowTest.Opens: DISPLAY is not set: the window tests need an X server",
            "  window_tests: OutputWindowTest.Closes: no reason given",
            "Disabled tests, which their programs do not run:",
            "  media_tests: Decoding.DISABLED_PlaysForAnHour",
            "  window_tests: DISABLED_FullScreenTest.Fills",
            "  window_tests: DISABLED_FullScreenTest.Leaves",
            "Failed or not run, with no report of their own, so what they skipped or left disabled "
            "is not listed: crashing_tests, failing_script_test",
            "3 tests skipped",
            "3 tests disabled",
        ])

    def test_a_run_that_skipped_nothing_says_so(self):
        reports = {"media_tests.xml": gtest_report(testcase("Decoding", "Plays"))}
        with tempfile.TemporaryDirectory() as folder:
            result = run_listing(*lay_out(folder, reports, ctest_report(media_tests="run")))
        self.assertEqual((result.returncode, result.stdout), (0, "0 tests skipped\n0 tests disabled\n"),
                         result.stderr)

    def test_an_unreadable_report_is_named_and_fails_the_listing_after_the_others(self):
        cut_short = PROGRAM_REPORTS["window_tests.xml"][:150]
        all_counted = ["3 tests skipped", "3 tests disabled"]
        cases = [
            ("a program's report cut short", {**PROGRAM_REPORTS, "window_tests.xml": cut_short}, CTEST_REPORT,
             ["programs/window_tests.xml"], ["1 test skipped", "1 test disabled"]),
            ("a program's report that is a folder", {**PROGRAM_REPORTS, "stray.xml/inner.xml": ""}, CTEST_REPORT,
             ["programs/stray.xml"], all_counted),
            ("no CTest report", PROGRAM_REPORTS, None,
             ["ctest.xml", "the tests that left no report of their own are not named"], all_counted),
            ("a CTest report cut short", PROGRAM_REPORTS, CTEST_REPORT[:120],
             ["ctest.xml", "the tests that left no report of their own are not named"], all_counted),
        ]
        for what, program_reports, ctest_text, named, counted in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                result = run_listing(*lay_out(folder, program_reports, ctest_text))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("Cannot read the report", result.stderr)
                for words in named:
                    self.assertIn(words, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertEqual(result.stdout.splitlines()[-2:], counted)

    def test_a_missing_folder_of_program_reports_is_told(self):
        with tempfile.TemporaryDirectory() as folder:
            missing = os.path.join(folder, "programs")
            result = run_listing(os.path.join(folder, "ctest.xml"), missing)
        self.assertEqual(result.returncode, 2)
        self.assertIn(f"there is no folder {missing}", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
