#!/usr/bin/env bash
# The sanitizer jobs:
#   asan  the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer,
#         in the clang build it shares with the fuzzers (scripts/configure-asan.sh)
#   tsan  the threaded stress tests of the built bundles under ThreadSanitizer,
#         in a build directory of its own
#
#   scripts/sanitize.sh            both
#   scripts/sanitize.sh asan       one of them
#
# The editor tests need a display, so the tests run under xvfb-run. JUCE is
# compiled from scratch with each instrumentation; on two cores that takes
# most of each job's time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(asan tsan)

# Findings inside system libraries and JUCE's X11 layer (which takes the
# display lock on one thread and releases it on another), not in our code.
suppressions_dir="$(mktemp -d)"
trap 'rm -rf "$suppressions_dir"' EXIT
# JUCE's LV2 hosting loads lilv's world again when it searches a path, and
# lilv then loses what the first load allocated.
cat > "$suppressions_dir/lsan.supp" <<'SUPP'
leak:juce::LV2PluginFormat::Pimpl::loadAllPluginsFromPaths
leak:libfontconfig.so
leak:libX11.so
leak:libxcb.so
leak:libfreetype.so
SUPP
cat > "$suppressions_dir/tsan.supp" <<'SUPP'
race:libX11.so
race:libXext.so
race:libxcb.so
race:libfontconfig.so
race:libfreetype.so
mutex:libX11.so
mutex:libXext.so
mutex:juce::XWindowSystem
SUPP

configure_and_build() {
  local dir=$1 sanitizers=$2 target=$3
  shift 3
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORLUP_BUILD_TOOLS=OFF -DZORLUP_SANITIZERS="$sanitizers" "$@"
  # The LV2 bundle's turtle files are written by running an instrumented
  # helper during the build; its exit-time leak report is not a test result.
  ASAN_OPTIONS=detect_leaks=0 cmake --build "$dir" -j"$(nproc)" --target "$target"
}

run_asan() {
  local dir="${ZORLUP_ASAN_BUILD_DIR:-$root/build-asan}"
  bash "$root/scripts/configure-asan.sh" "$dir"
  ASAN_OPTIONS=detect_leaks=0 cmake --build "$dir" -j"$(nproc)"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1" \
  LSAN_OPTIONS="suppressions=$suppressions_dir/lsan.supp" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    xvfb-run -a ctest --test-dir "$dir" --output-on-failure --timeout 900 --exclude-regex '^Lv2'
  # The LV2 tests are left out here: the LV2 SDK that JUCE bundles (serd)
  # calls its callbacks through a pointer of another function type, which
  # UBSan reports from JUCE's LV2 hosting before our plug-in is reached, and
  # clang cannot suppress that check at run time.
}

run_tsan() {
  local dir="$root/build-tsan"
  # ThreadSanitizer's own slowdown is large; -O1 with line tables keeps the
  # build and the run short and the reports readable.
  configure_and_build "$dir" thread ZorlupHostTests \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions_dir/tsan.supp" \
    xvfb-run -a "$dir/tests/ZorlupHostTests" --gtest_filter='Vst3Stress.*:Lv2Stress.*'
}

for job in "${jobs[@]}"; do
  started=$SECONDS
  case "$job" in
    asan) run_asan ;;
    tsan) run_tsan ;;
    *) echo "unknown job: $job (asan or tsan)" >&2; exit 2 ;;
  esac
  echo "== $job took $((SECONDS - started)) s"
done
