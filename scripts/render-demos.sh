#!/usr/bin/env bash
# Renders the built-in demo phrase through every factory preset of the built
# plug-in: one WAV and one spectrogram picture (input beside output) each.
#
#   scripts/render-demos.sh OUTPUT_DIR [BUILD_DIR]
#
# BUILD_DIR is the CMake build folder holding zorlup-render (default:
# $ZORLUP_BUILD_DIR, else build).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 OUTPUT_DIR [BUILD_DIR]" >&2
  exit 2
fi

out_dir="$1"
build_dir="${2:-${ZORLUP_BUILD_DIR:-$repo/build}}"
renderer="$build_dir/tools/render/zorlup-render"

if [ ! -x "$renderer" ]; then
  echo "render-demos.sh: $renderer not found; build the project first" >&2
  exit 1
fi

mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"

# "Dark Tape" -> dark-tape: names come from the plug-in, so only letters,
# digits and dashes reach the file system.
slug() {
  printf '%s' "$1" | tr '[:upper:]' '[:lower:]' | tr -cs 'a-z0-9' '-' | sed 's/^-//; s/-$//'
}

presets="$("$renderer" --list-presets)"
echo "Rendering the demo phrase through every preset into $out_dir"
while IFS= read -r preset; do
  name="$(slug "$preset")"
  "$renderer" --preset "$preset" --spectrogram "$out_dir/$name.png" "$out_dir/$name.wav" > /dev/null
  printf '  %-14s %s  %s\n' "$preset" "$out_dir/$name.wav" "$out_dir/$name.png"
done <<< "$presets"
echo "Done: $(grep -c . <<< "$presets") presets rendered to $out_dir"
