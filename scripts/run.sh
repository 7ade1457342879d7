#!/bin/sh
# Builds the release program.
set -eu
cd "$(dirname "$0")/.."
sh scripts/packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEL_TESTS=OFF -DKEL_BENCH=OFF
cmake --build build/release
