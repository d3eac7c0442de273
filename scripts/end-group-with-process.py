#!/usr/bin/env python3
"""Ends a process group (SIGTERM) as soon as a given process has ended.

What runs beside a command in a process group of its own is out of reach of whatever ends
the command by its process group, and of the command's traps when it is killed outright
(SIGKILL runs none): a watcher in that group ends it with the command, however the command
ends. The process is watched through a pidfd, so its end is seen at once, zombie or reaped.

Usage: end-group-with-process.py PROCESS_ID GROUP_ID
"""

import argparse
import os
import select
import signal
import sys


def wait_for_end(process_id):
    try:
        pidfd = os.pidfd_open(process_id)
    except ProcessLookupError:
        return
    select.select([pidfd], [], [])  # readable once the process has ended
    os.close(pidfd)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("process_id", type=int)
    parser.add_argument("group_id", type=int)
    arguments = parser.parse_args()
    if arguments.process_id <= 0 or arguments.group_id <= 1:
        parser.error("the process and the group are given by their positive ids")
    try:
        wait_for_end(arguments.process_id)
    except OSError as error:
        print(f"Cannot watch process {arguments.process_id}: {error}", file=sys.stderr)
        return 2
    try:
        os.killpg(arguments.group_id, signal.SIGTERM)
    except ProcessLookupError:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
