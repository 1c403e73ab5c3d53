#!/usr/bin/env bash
# Every test on a fresh machine: install what is needed, build everything, then
# run the unit, host and renderer tests (under a virtual display, for the
# editor), the standalone check and the package check (the .deb and the archive
# made from this build, see scripts/check-package.sh).
#
# The sanitized jobs compile JUCE again with their instrumentation, which on
# two cores takes longer than this command may; they run on their own before
# every submission:
#   bash scripts/sanitize.sh     the suite under ASan+UBSan, the stress test under TSan
#   bash scripts/fuzz.sh         each fuzzer for 60 s
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh" test
# The main command may have configured this folder without the tests.
bash "$root/scripts/build.sh" -DZORLUP_BUILD_TESTS=ON

xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure -j2 --timeout 300
bash "$root/scripts/check-standalone.sh" "$build_dir"
bash "$root/scripts/check-package.sh" "$build_dir"
