#!/usr/bin/env bash
# Every test on a fresh machine: install what is needed, build, then run the
# unit, host and renderer tests (under a virtual display, for the editor), the
# standalone check, and in one sanitized build the whole suite under ASan and
# UBSan and a short run of each fuzzer. The ThreadSanitizer job is slower than
# CI allows and runs on its own: bash scripts/sanitize.sh tsan
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure -j2 --timeout 300
bash "$root/scripts/check-standalone.sh" "$build_dir"
bash "$root/scripts/sanitize.sh" asan
bash "$root/scripts/fuzz.sh"
