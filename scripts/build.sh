#!/usr/bin/env bash
# Configures and builds everything into ./build (or $ZORLUP_BUILD_DIR): the
# "normal" preset of CMakePresets.json. Extra arguments go to the configure step.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BUILD_DIR:-$root/build}"

cd "$root"
cmake --preset normal -B "$build_dir" "$@"
cmake --build "$build_dir" -j"$(nproc)"
