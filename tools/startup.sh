#!/usr/bin/env bash
# Start-up to the first drawn frame, the game beside LOVE, each timed as a whole process by the
# shell's clock: the game's bench/startup/FirstFrame.cpp and LOVE's bench/startup/love/ open the
# same window and end once their first frame is shown. After one unmeasured run of each, ROUNDS
# rounds run both, the order swapped every round; prints every run, the medians and their ratio.
#
# Usage: tools/startup.sh [ROUNDS=15] [WIDTH=960] [HEIGHT=640]
# Env: CELLARNIX_BUILD_DIR  a configured build with the benchmarks (default: the bench preset).
# A virtual X display is started (and stopped again) when DISPLAY is unset.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-15}
width=${2:-960}
height=${3:-640}

tools/install-deps.sh love
build=${CELLARNIX_BUILD_DIR:-}
if [ -z "$build" ]; then
  cmake --preset bench >/dev/null
  build=build/bench
fi
cmake --build "$build" --target cellarnix_firstframe >/dev/null

if [ -z "${DISPLAY:-}" ]; then
  source tools/xvfb.sh
  start_xvfb 1280x1024x24
  trap stop_xvfb EXIT
fi
export CELLARNIX_NO_ERROR_BOX=1 STARTUP_WIDTH=$width STARTUP_HEIGHT=$height

game=("$build/bench/cellarnix_firstframe" "$width" "$height")
love_program=(love bench/startup/love)

# Milliseconds from start to exit of one run; its output goes to the log.
log=$(mktemp)
trap 'rm -f "$log"; [ -n "${xvfb_pid:-}" ] && stop_xvfb' EXIT
time_ms() {
  local start=$EPOCHREALTIME
  if ! "$@" >>"$log" 2>&1; then
    echo "failed: $*" >&2
    tail -20 "$log" >&2
    exit 1
  fi
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }'
}

median() {
  tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

time_ms "${game[@]}" >/dev/null
time_ms "${love_program[@]}" >/dev/null

game_ms=""
love_ms=""
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then
    g=$(time_ms "${game[@]}")
    l=$(time_ms "${love_program[@]}")
  else
    l=$(time_ms "${love_program[@]}")
    g=$(time_ms "${game[@]}")
  fi
  printf 'round %2d: cellarnix %8.1f ms   love %8.1f ms\n' "$round" "$g" "$l"
  game_ms+="$g "
  love_ms+="$l "
done

gm=$(echo "$game_ms" | median)
lm=$(echo "$love_ms" | median)
range() { tr ' ' '\n' | grep . | sort -g | sed -n '1p;$p' | paste -sd- | sed 's/-/ .. /'; }
echo "window ${width}x${height}, $rounds interleaved rounds, start to exit after the first frame:"
printf 'cellarnix median %.1f ms (%s)\n' "$gm" "$(echo "$game_ms" | range)"
printf 'love      median %.1f ms (%s)\n' "$lm" "$(echo "$love_ms" | range)"
awk -v g="$gm" -v l="$lm" 'BEGIN { printf "cellarnix / love: %.2f\n", g / l }'
