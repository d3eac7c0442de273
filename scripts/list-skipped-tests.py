#!/usr/bin/env python3
"""Lists and counts the tests a CTest run skipped, each with its reason, and those disabled.

A test program registered as one CTest test passes whether its tests ran or skipped, so the
run's own summary hides the skips, and the tests a program never runs because they are
disabled (DISABLED_ begins their name or their suite's; GoogleTest reports them as not run,
with no reason). Each GoogleTest program of the run writes a report into one folder
(GTEST_OUTPUT=xml:FOLDER/, named after the program); this reads them all and CTest's JUnit
report of the same run (ctest --output-junit FILE), which names the tests that failed or did
not run without leaving a report: what those skipped or left disabled cannot be listed. A
disabled test is no failure: it does not change the exit status.

Usage: list-skipped-tests.py CTEST_JUNIT_REPORT PROGRAM_REPORTS_FOLDER

Exits 1 when a report cannot be read (after listing what the others hold), 2 when the
folder is missing.
"""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

# GoogleTest puts where the skip was, "file:line", on the message's first line.
SKIP_PLACE = re.compile(r"^\S+:\d+$")


class UnreadableReport(Exception):
    pass


def read_xml(path):
    try:
        return ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        raise UnreadableReport(f"Cannot read the report {path}: {error}") from error


def reason_of(skipped):
    lines = (skipped.get("message") or skipped.text or "").strip().splitlines()
    if lines and SKIP_PLACE.match(lines[0]):
        lines = lines[1:]
    return " ".join(line.strip() for line in lines if line.strip()) or "no reason given"


def test_name(case):
    return f"{case.get('classname')}.{case.get('name')}"


def skipped_tests(report):
    """(test, reason) for each test of a GoogleTest report that skipped and did not fail."""
    for case in report.iter("testcase"):
        skipped = case.find("skipped")
        if skipped is not None and case.find("failure") is None:
            yield test_name(case), reason_of(skipped)


def disabled_tests(report):
    """Each disabled test of a GoogleTest report: the only tests it reports as not run, as a
    test that a filter leaves out is not in the report at all."""
    for case in report.iter("testcase"):
        if case.get("status") == "notrun":
            yield test_name(case)


def tests_that_did_not_pass(ctest_report):
    return [case.get("name") for case in ctest_report.iter("testcase") if case.get("status") != "run"]


def program_reports(folder):
    return sorted(name for name in os.listdir(folder) if name.endswith(".xml"))


def count(tests, what):
    return f"{len(tests)} {'test' if len(tests) == 1 else 'tests'} {what}"


def print_lists(skipped, disabled, unreported):
    if skipped:
        print("Skipped tests, each with its reason:")
    for program, test, reason in skipped:
        print(f"  {program}: {test}: {reason}")
    if disabled:
        print("Disabled tests, which their programs do not run:")
    for program, test in disabled:
        print(f"  {program}: {test}")
    if unreported:
        print("Failed or not run, with no report of their own, so what they skipped or left disabled "
              "is not listed: " + ", ".join(unreported))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ctest_report")
    parser.add_argument("program_reports")
    arguments = parser.parse_args()
    if not os.path.isdir(arguments.program_reports):
        print(f"No test reports to list: there is no folder {arguments.program_reports}", file=sys.stderr)
        return 2

    unreadable = []
    skipped = []
    disabled = []
    reported = set()
    for name in program_reports(arguments.program_reports):
        program = name.removesuffix(".xml")
        reported.add(program)
        try:
            report = read_xml(os.path.join(arguments.program_reports, name))
        except UnreadableReport as error:
            unreadable.append(str(error))
            continue
        skipped += [(program, test, reason) for test, reason in skipped_tests(report)]
        disabled += [(program, test) for test in disabled_tests(report)]

    unreported = []
    try:
        unreported = [test for test in tests_that_did_not_pass(read_xml(arguments.ctest_report))
                      if test not in reported]
    except UnreadableReport as error:
        unreadable.append(f"{error}: the tests that left no report of their own are not named")

    print_lists(skipped, disabled, unreported)
    for error in unreadable:
        print(error, file=sys.stderr)
    print(count(skipped, "skipped"))
    print(count(disabled, "disabled"))
    return 1 if unreadable else 0


if __name__ == "__main__":
    sys.exit(main())
