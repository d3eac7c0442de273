#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer that is not below its own, or
when a folder holding source files is in no layer.

The layers are listed in scripts/layers.txt, lowest first; folders on one line are
siblings. A file belongs to the listed folder it lies in directly. Folders outside the
source tree (tests, build trees, resources, shaders, scripts, cmake, hidden ones) are not layered.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
source_suffixes = ('.h', '.cpp')
outside_layers = ('tests', 'resources', 'shaders', 'scripts', 'cmake')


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
            if source.suffix not in source_suffixes:
                continue
            for header in include.findall(source.read_text(errors='replace')):
                target = folder_of(header)
                if target != folder and target in ranks and ranks[target] >= rank:
                    yield f'{source.relative_to(root)}: includes "{header}" ({target} is not below {folder})'


def is_layered(top):
    name = top.name
    return not (name in outside_layers or name.startswith(('.', 'build')))


def source_folders():
    for top in sorted(p for p in root.iterdir() if p.is_dir() and is_layered(p)):
        for source in top.rglob('*'):
            if source.suffix in source_suffixes and source.is_file():
                yield str(source.parent.relative_to(root))


def unlisted(ranks):
    for folder in sorted(set(source_folders()) - ranks.keys()):
        yield f'{folder}: holds source files but is in no layer; add it to scripts/layers.txt'


def main():
    ranks = read_ranks()
    errors = list(unlisted(ranks)) + list(violations(ranks))
    for error in errors:
        print(error)
    if errors:
        sys.exit(1)
    print(f'include layers: ok ({len(ranks)} folders)')


if __name__ == '__main__':
    main()
