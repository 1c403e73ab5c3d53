#!/usr/bin/env bash
# The sanitizer jobs, each a preset of CMakePresets.json (which holds their
# compiler, flags and run-time options, and the suppression lists they use in
# tests/sanitizers):
#   asan  the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer,
#         in the clang build it shares with the fuzzers (build-asan)
#   tsan  the threaded stress tests of the built bundles under ThreadSanitizer
#         (build-tsan)
#
#   scripts/sanitize.sh            both
#   scripts/sanitize.sh asan       one of them
#
# The editor tests need a display, so the tests run under xvfb-run. JUCE is
# compiled from scratch with each instrumentation; on two cores that takes
# most of each job's time.
#
# LeakSanitizer runs with use_tls=0 in the asan job: at exit it would scan the
# thread-local storage that the unloaded VST3 bundle left behind, and its
# tracer crashes there (with JUCE's unpatched client as well). Leaks reachable
# only from thread-local storage are reported instead of hidden, so nothing
# is lost.
#
# The LV2 tests are left out of the asan job: the LV2 SDK that JUCE bundles
# (serd) calls its callbacks through a pointer of another function type, which
# UBSan reports from JUCE's LV2 hosting before our plug-in is reached, and
# clang cannot suppress that check at run time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(asan tsan)

bash scripts/setup.sh

for job in "${jobs[@]}"; do
  case "$job" in
    asan|tsan) ;;
    *) echo "unknown job: $job (asan or tsan)" >&2; exit 2 ;;
  esac
  started=$SECONDS
  cmake --preset "$job" >/dev/null
  cmake --build --preset "$job" -j"$(nproc)"
  xvfb-run -a ctest --preset "$job"
  echo "== $job took $((SECONDS - started)) s"
done
