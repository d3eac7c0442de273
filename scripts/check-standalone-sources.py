#!/usr/bin/env python3
"""Checks that every source a batched build compiles in a batch also compiles on its own.

A batched build (-DLUMATROPE_UNITY_BUILD=ON) compiles each target's sources together, so a
source that lacks an include another source of its batch supplies still builds there, and
breaks the build that compiles one source at a time. This reads the batches of a configured
and built batched build folder and checks each of their sources alone, with the flags of its
batch, for errors only (no object is written). The first source of a batch is left out: it
was compiled with nothing before it.

Usage: check-standalone-sources.py BUILD_FOLDER [--jobs N]
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

# A batch includes each of its sources by full path; newer CMake releases put a comment after
# each include (// NOLINT(bugprone-suspicious-include)).
BATCHED_SOURCE = re.compile(r'^#include "([^"]+\.(?:cpp|cc|cxx))"\s*(?://.*|/\*.*\*/)?$')
BATCH_FILE_MARK = "/Unity/unity_"


def sources_of_batch(batch_path):
    with open(batch_path, encoding="utf-8") as batch:
        return [match.group(1) for line in batch if (match := BATCHED_SOURCE.match(line.strip()))]


def command_for_source(batch_command, source):
    """The batch's compile command turned into an errors-only check of one source."""
    words = shlex.split(batch_command)
    checked = []
    skip_next = False
    for word in words:
        if skip_next:
            skip_next = False
        elif word in ("-c", "-o", "-MF", "-MT", "-MQ"):
            skip_next = True
        elif word in ("-MD", "-MMD"):
            continue
        else:
            checked.append(word)
    return checked + ["-fsyntax-only", source]


def batch_entries(listing_path):
    """The entries of the compile listing that compile a batch file."""
    with open(listing_path, encoding="utf-8") as listing:
        return [entry for entry in json.load(listing) if BATCH_FILE_MARK in entry["file"]]


def checks_from(batches):
    checks = []
    for entry in batches:
        command = entry.get("command") or shlex.join(entry["arguments"])
        for source in sources_of_batch(entry["file"])[1:]:
            checks.append((source, entry["directory"], command_for_source(command, source)))
    return checks


def why_nothing_is_checked(build_folder, listing_path, batches):
    if not batches:
        return (f"No batch to check: {listing_path} names no batch file (a path with "
                f'"{BATCH_FILE_MARK}"): configure {build_folder} with -DLUMATROPE_UNITY_BUILD=ON '
                "and build it first")
    return (f"No batch to check: none of the {len(batches)} batch files that {listing_path} names "
            f"(the first: {batches[0]['file']}) holds two or more lines "
            '#include "<path>.cpp" (a comment may follow each)')


def run_check(check):
    source, directory, command = check
    result = subprocess.run(command, cwd=directory, capture_output=True, text=True)
    return source, result.returncode, result.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_folder")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    arguments = parser.parse_args()

    listing_path = os.path.join(arguments.build_folder, "compile_commands.json")
    if not os.path.isfile(listing_path):
        print(f"No batch to check: there is no compile listing {listing_path}: configure "
              f"{arguments.build_folder} with -DLUMATROPE_UNITY_BUILD=ON first", file=sys.stderr)
        return 2
    batches = batch_entries(listing_path)
    checks = checks_from(batches)
    if not checks:
        print(why_nothing_is_checked(arguments.build_folder, listing_path, batches), file=sys.stderr)
        return 2
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
        for source, status, errors in pool.map(run_check, checks):
            if status != 0:
                failed.append(source)
                print(f"--- {source} does not compile on its own:\n{errors}", file=sys.stderr)
    if failed:
        print(f"{len(failed)} of {len(checks)} batched sources do not compile on their own: "
              + ", ".join(sorted(failed)), file=sys.stderr)
        return 1
    print(f"All {len(checks)} batched sources compile on their own.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
