#!/usr/bin/env bash
# Builds and runs the benchmarks: the whole chain and each stage against JUCE's
# plain reverb on the same buffers, then prints ns per stereo frame and the
# ratio to that reverb. Extra arguments go to the benchmark binary, e.g.
#   scripts/bench.sh --benchmark_filter='/48000/512/'
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BENCH_BUILD_DIR:-$root/build-bench}"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZORLUP_BUILD_BENCHMARKS=ON -DZORLUP_BUILD_TESTS=OFF -DZORLUP_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target zorlup-bench
"$build_dir/bench/zorlup-bench" --benchmark_min_time=0.1 "$@"
