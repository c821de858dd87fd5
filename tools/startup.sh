#!/usr/bin/env bash
# Start-up to the first drawn frame, the game beside LOVE, each run timed as a whole process:
# wall time by the shell's clock, CPU time and peak resident size by /usr/bin/time. The game's
# bench/startup/FirstFrame.cpp and LOVE's bench/startup/love/ open the same window and end once
# their first frame is shown. After one unmeasured run of each, ROUNDS rounds run both, the
# order swapped every round; prints every run, the medians and the ratios.
#
# Usage: tools/startup.sh [ROUNDS=15] [WIDTH=960] [HEIGHT=640]
# Env: CELLARNIX_BUILD_DIR  a configured build with the benchmarks (default: the bench preset).
# A virtual X display is started (and stopped again) when DISPLAY is unset.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-15}
width=${2:-960}
height=${3:-640}

tools/install-deps.sh love time
build=${CELLARNIX_BUILD_DIR:-}
if [ -z "$build" ]; then
  cmake --preset bench >/dev/null
  build=build/bench
fi
cmake --build "$build" --target cellarnix_firstframe >/dev/null

log=$(mktemp)
usage=$(mktemp)
cleanup() {
  rm -f "$log" "$usage"
  if [ -n "${xvfb_pid:-}" ]; then stop_xvfb; fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  source tools/xvfb.sh
  start_xvfb 1280x1024x24
fi
export CELLARNIX_NO_ERROR_BOX=1 STARTUP_WIDTH=$width STARTUP_HEIGHT=$height

game=("$build/bench/cellarnix_firstframe" "$width" "$height")
love_program=(love bench/startup/love)

# One run: "wall-ms cpu-ms peak-KiB", or "hung" for a run that had not ended after 60 s (it is
# killed, counted and left out of the medians); the program's output goes to the log.
hangs=0
measure() {
  local start end status=0
  start=$EPOCHREALTIME
  /usr/bin/time -o "$usage" -f "%U %S %M" timeout -k 5 60 "$@" >>"$log" 2>&1 || status=$?
  end=$EPOCHREALTIME
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "hung"
    return
  fi
  if [ "$status" -ne 0 ]; then
    echo "failed: $*" >&2
    tail -20 "$log" >&2
    exit 1
  fi
  awk -v a="$start" -v b="$end" 'NR == 1 { printf "%.1f %.0f %d\n", (b - a) * 1000, ($1 + $2) * 1000, $3 }' \
    "$usage"
}

# The median of column $1 of the lines on standard input.
median() {
  awk -v c="$1" '{ print $c }' | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

measure "${game[@]}" >/dev/null
measure "${love_program[@]}" >/dev/null

game_runs=""
love_runs=""
printf '%-9s %-22s %-22s\n' "" "cellarnix wall/cpu/peak" "love wall/cpu/peak"
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then
    g=$(measure "${game[@]}")
    l=$(measure "${love_program[@]}")
  else
    l=$(measure "${love_program[@]}")
    g=$(measure "${game[@]}")
  fi
  printf 'round %2d: %-22s %-22s\n' "$round" "$g" "$l"
  for run in "$g" "$l"; do [ "$run" = hung ] && hangs=$((hangs + 1)); done
  [ "$g" = hung ] || game_runs+="$g"$'\n'
  [ "$l" = hung ] || love_runs+="$l"$'\n'
done

summary() {
  local runs=$1
  printf '%8.1f ms wall, %5.0f ms CPU, %6.0f KiB peak resident' \
    "$(median 1 <<<"${runs%$'\n'}")" "$(median 2 <<<"${runs%$'\n'}")" \
    "$(median 3 <<<"${runs%$'\n'}")"
}
echo "window ${width}x${height}, $rounds interleaved rounds, medians from start to exit after the first frame:"
echo "cellarnix $(summary "$game_runs")"
echo "love      $(summary "$love_runs")"
gw=$(median 1 <<<"${game_runs%$'\n'}")
lw=$(median 1 <<<"${love_runs%$'\n'}")
gc=$(median 2 <<<"${game_runs%$'\n'}")
lc=$(median 2 <<<"${love_runs%$'\n'}")
awk -v gw="$gw" -v lw="$lw" -v gc="$gc" -v lc="$lc" \
  'BEGIN { printf "cellarnix / love: %.2f wall, %.2f CPU\n", gw / lw, (lc > 0 ? gc / lc : 0) }'
if [ "$hangs" -gt 0 ]; then
  echo "$hangs run(s) hung and were killed after 60 s" >&2
  exit 1
fi
