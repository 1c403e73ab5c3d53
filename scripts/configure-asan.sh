#!/usr/bin/env bash
# Configures the one sanitized build shared by the fuzzers and the sanitized
# test run: clang, AddressSanitizer and UndefinedBehaviorSanitizer, plus
# libFuzzer's coverage hooks, so JUCE is compiled once for both jobs.
# -O1 with line tables keeps the build short and the reports readable.
#
#   scripts/configure-asan.sh BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$1"

CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DZORLUP_BUILD_FUZZERS=ON -DZORLUP_BUILD_TESTS=ON -DZORLUP_BUILD_TOOLS=OFF \
  -DZORLUP_SANITIZERS=fuzzer-no-link,address,undefined >/dev/null
