#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer that is not below its own.

The layers are listed in scripts/layers.txt, lowest first; folders on one line are
siblings. A file belongs to the listed folder it lies in directly.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_ranks():
    ranks = {}
    lines = (root / 'scripts/layers.txt').read_text().splitlines()
    for rank, line in enumerate(l.split('#')[0].split() for l in lines if l.split('#')[0].strip()):
        for folder in line:
            ranks[folder] = rank
    return ranks


def folder_of(path):
    return str(pathlib.PurePosixPath(path).parent)


def violations(ranks):
    for folder, rank in ranks.items():
        for source in sorted((root / folder).glob('*')):
            if source.suffix not in ('.h', '.cpp'):
                continue
            for header in include.findall(source.read_text(errors='replace')):
                target = folder_of(header)
                if target != folder and target in ranks and ranks[target] >= rank:
                    yield f'{source.relative_to(root)}: includes "{header}" ({target} is not below {folder})'


def main():
    ranks = read_ranks()
    errors = list(violations(ranks))
    for error in errors:
        print(error)
    if errors:
        sys.exit(1)
    print(f'include layers: ok ({len(ranks)} folders)')


if __name__ == '__main__':
    main()
