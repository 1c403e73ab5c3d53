#!/usr/bin/env bash
# Starts the built standalone application on a virtual display with no audio
# device, lets it settle, asks it to quit and checks that it exits cleanly.
#
#   scripts/check-standalone.sh [BUILD_DIR]
#
# BUILD_DIR is the CMake build folder (default: $ZORLUP_BUILD_DIR, else build).
# SETTLE_SECONDS (default 3) is how long the application runs before it is
# asked to quit.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-${ZORLUP_BUILD_DIR:-$repo/build}}"
settle_seconds="${SETTLE_SECONDS:-3}"

app="$(find "$build_dir/source/ZorlupFX_artefacts" -path '*/Standalone/Zorlup FX' -type f 2> /dev/null | head -n 1)"
if [ -z "$app" ] || [ ! -x "$app" ]; then
  echo "check-standalone.sh: no standalone application under $build_dir; build ZorlupFX_Standalone first" >&2
  exit 1
fi

for tool in xvfb-run xauth; do
  if ! command -v "$tool" > /dev/null; then
    echo "check-standalone.sh: $tool is missing (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# A home of its own keeps the application's settings file out of the user's,
# and an empty ALSA configuration leaves it without any audio device.
mkdir -p "$scratch/home"
: > "$scratch/asound.conf"
log="$scratch/standalone.log"

# JUCE turns SIGINT into an ordinary quit request, the same path as closing
# the window, so a clean shutdown ends with status 0.
run_and_quit='
  app="$1"; settle="$2"
  "$app" &
  pid=$!
  sleep "$settle"
  if ! kill -0 "$pid" 2> /dev/null; then
    wait "$pid" && status=0 || status=$?
    echo "the application exited by itself within ${settle} s (status $status)"
    exit 1
  fi
  kill -INT "$pid"
  for _ in $(seq 100); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2> /dev/null; then
    kill -KILL "$pid"
    echo "the application did not quit within 10 s of being asked"
    exit 1
  fi
  wait "$pid" && status=0 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "the application exited with status $status"
    exit 1
  fi
'

echo "Starting $app without an audio device"
if HOME="$scratch/home" ALSA_CONFIG_PATH="$scratch/asound.conf" \
   xvfb-run -a bash -c "$run_and_quit" check "$app" "$settle_seconds" > "$log" 2>&1; then
  echo "The standalone application started and quit cleanly."
else
  echo "check-standalone.sh: the standalone application failed:" >&2
  cat "$log" >&2
  exit 1
fi
