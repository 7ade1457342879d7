#!/bin/sh
# Builds the release program, writes the sample data tree when it is not
# there yet and runs the program on it in a window; "scripts/run.sh -editor"
# starts the world editor, "scripts/run.sh -editmode" the older edit mode.
set -eu
cd "$(dirname "$0")/.."
sh scripts/packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEL_TESTS=OFF -DKEL_BENCH=OFF
cmake --build build/release
# The tree is written once: what the editor saved into it stays for the
# game. Delete build/release/sample to write it afresh.
if [ ! -d build/release/sample ]; then
  build/release/bin/make_sample_data build/release/sample
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the program opens a window, so run this from a desktop session." >&2
  exit 1
fi
cd build/release/sample
exec ../bin/kel "$@"
