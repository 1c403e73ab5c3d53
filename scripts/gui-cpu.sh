#!/usr/bin/env bash
# What an open editor costs: the CPU time of a process with the plug-in's
# window open, as a share of one core, over 10 s after 5 s of warm-up, on a
# virtual display with no audio device; the median of three runs.
#
#   silent  the standalone application, editor open, no signal
#   loud    zorlup-gui-load: the same editor in a desktop window while the real
#           processor is driven in real time with a loud, swelling tone, so the
#           orb is fully animated (the standalone application has no signal
#           without an audio device)
#
#   scripts/gui-cpu.sh            both, with the goals (silent <= 5 %, loud <= 8 %)
#   scripts/gui-cpu.sh silent     only one of them
#
# Exits with status 1 when a figure is above its goal. Builds into
# ./build-bench (or $ZORLUP_BENCH_BUILD_DIR), shared with scripts/bench.sh.
# Other work on the machine shows in the figures less than in wall-clock
# timings, since only this process's own CPU time counts, but the load average
# is printed alongside.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BENCH_BUILD_DIR:-$root/build-bench}"
warm_up_seconds=5
measure_seconds=10
runs=3

cases=("$@")
[ "${#cases[@]}" -gt 0 ] || cases=(silent loud)
for case in "${cases[@]}"; do
  case "$case" in
    silent | loud) ;;
    *) echo "usage: scripts/gui-cpu.sh [silent] [loud]" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/setup.sh" > /dev/null
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZORLUP_BUILD_BENCHMARKS=ON -DZORLUP_BUILD_TESTS=OFF -DZORLUP_BUILD_TOOLS=OFF > /dev/null
cmake --build "$build_dir" -j"$(nproc)" --target ZorlupFX_Standalone zorlup-gui-load > /dev/null

standalone="$(find "$build_dir/source/ZorlupFX_artefacts" -path '*/Standalone/Zorlup FX' -type f | head -n 1)"
gui_load="$build_dir/bench/zorlup-gui-load"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# A home of its own keeps the application's settings out of the user's, and an
# empty ALSA configuration leaves it without any audio device.
mkdir -p "$scratch/home"
: > "$scratch/asound.conf"

# Starts the command on the virtual display, waits out the warm-up, and prints
# the CPU time (user + system, all threads) it used over the measuring window
# as a percentage of one core.
measure_once() {
  HOME="$scratch/home" ALSA_CONFIG_PATH="$scratch/asound.conf" xvfb-run -a bash -c '
    warm_up="$1"; window="$2"; shift 2
    "$@" > /dev/null 2>&1 &
    pid=$!
    cpu_ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    sleep "$warm_up"
    before=$(cpu_ticks); start=$(date +%s.%N)
    sleep "$window"
    after=$(cpu_ticks); end=$(date +%s.%N)
    kill -INT "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$start" -v e="$end" \
      "BEGIN { printf \"%.1f\n\", 100 * ticks / hz / (e - s) }"
  ' measure "$warm_up_seconds" "$measure_seconds" "$@"
}

median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

status=0
echo "load average before measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for case in "${cases[@]}"; do
  if [ "$case" = silent ]; then
    goal=5; what="silent, standalone application, editor open"
    command=("$standalone")
  else
    goal=8; what="loud, editor open, orb fully animated"
    command=("$gui_load" --seconds $((warm_up_seconds + measure_seconds + 5)))
  fi

  figures=()
  for _ in $(seq "$runs"); do
    figures+=("$(measure_once "${command[@]}")")
  done
  figure="$(median "${figures[@]}")"
  verdict="goal met"
  if awk -v f="$figure" -v g="$goal" 'BEGIN { exit !(f > g) }'; then
    verdict="GOAL MISSED"
    status=1
  fi
  printf '%-48s %5s %% of one core (runs: %s; goal <= %s %%: %s)\n' \
    "$what" "$figure" "${figures[*]}" "$goal" "$verdict"
done
echo "load average after measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
