#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (the "fuzz" build preset: clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan, which the
# sanitized test run shares) and runs each for a fixed time, starting from the
# seed corpus in fuzz/corpus.
#
#   scripts/fuzz.sh                 60 s per fuzzer (the CI job)
#   scripts/fuzz.sh --long 3600     the long run: an hour per fuzzer
#
# Inputs that find new paths collect in $build_dir/corpus/<fuzzer>; a crash,
# hang or oversized allocation stops the run and leaves the input in
# $build_dir/findings/ (reproduce: <fuzzer binary> <input>).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build-asan"

seconds=60
if [ "${1:-}" = "--long" ]; then
  seconds="${2:-3600}"
fi

cd "$root"
bash scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_fuzzer() {
  local name=$1 seeds=$2
  local corpus="$build_dir/corpus/$name"
  mkdir -p "$corpus" "$build_dir/findings"
  echo "== $name: $seconds s"
  # One input may take 5 s and allocate 1 GiB at most: anything more is a
  # finding, not a slow case.
  "$build_dir/fuzz/$name" "$corpus" "$root/fuzz/corpus/$seeds" \
    -dict="$root/fuzz/state.dict" \
    -max_total_time="$seconds" -timeout=5 -malloc_limit_mb=1024 -rss_limit_mb=4096 \
    -artifact_prefix="$build_dir/findings/$name-" -print_final_stats=1
}

run_fuzzer StateFuzzer state
run_fuzzer Vst3StateFuzzer vst3
run_fuzzer Lv2StateFuzzer lv2
