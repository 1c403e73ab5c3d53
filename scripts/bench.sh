#!/usr/bin/env bash
# Builds and runs the benchmarks: the whole chain and each stage against JUCE's
# plain reverb on the same buffers, then prints ns per stereo frame and the
# ratio to that reverb. Each run is repeated five times, shuffled in among the
# others, and its fastest repetition counts, ours and the peer's alike: other
# work on the machine can only slow a repetition down, so this keeps the ratio
# steady on a busy machine. Extra arguments go to the benchmark binary, e.g.
#   scripts/bench.sh --benchmark_filter='/48000/512/'
# and a later flag wins over the defaults here, e.g. --benchmark_repetitions=1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BENCH_BUILD_DIR:-$root/build-bench}"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZORLUP_BUILD_BENCHMARKS=ON -DZORLUP_BUILD_TESTS=OFF -DZORLUP_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target zorlup-bench
"$build_dir/bench/zorlup-bench" --benchmark_min_time=0.1 --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true "$@"
