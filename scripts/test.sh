#!/usr/bin/env bash
# Every test on a fresh machine: install what is needed, build, then run the
# unit and host tests (under a virtual display, for the editor) and the
# standalone, fuzzing and sanitizer checks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure -j2 --timeout 300
bash "$root/scripts/check-standalone.sh" "$build_dir"
