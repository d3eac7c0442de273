#!/usr/bin/env bash
# Installs what is missing, builds the program in release mode and starts it. Arguments
# are passed to the program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMATROPE_BUILD_TESTS=OFF
cmake --build build-release -j "$(nproc)" --target Lumatrope
exec build-release/app/Lumatrope "$@"
