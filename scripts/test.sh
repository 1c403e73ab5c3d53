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
# Started with sudo, only the line above runs as root.
source "$root/scripts/invoking-user.sh"
hand_back_to_invoking_user "$build_dir"

# The main command may have configured this folder without the tests.
as_invoking_user bash "$root/scripts/build.sh" -DZORLUP_BUILD_TESTS=ON

as_invoking_user xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure -j2 --timeout 300
as_invoking_user bash "$root/scripts/check-standalone.sh" "$build_dir"
as_invoking_user bash "$root/scripts/check-package.sh" "$build_dir"
