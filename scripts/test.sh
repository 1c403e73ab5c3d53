#!/usr/bin/env bash
# Every test on a fresh machine: install what is needed, build, then run the
# unit, host and renderer tests (under a virtual display, for the editor) and
# the standalone check.
#
# The sanitized jobs compile JUCE again with their instrumentation, which on
# two cores takes longer than this command may; they run on their own before
# every submission:
#   bash scripts/sanitize.sh     the suite under ASan+UBSan, the stress test under TSan
#   bash scripts/fuzz.sh         each fuzzer for 60 s
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure -j2 --timeout 300
bash "$root/scripts/check-standalone.sh" "$build_dir"
