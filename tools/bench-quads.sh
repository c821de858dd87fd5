#!/usr/bin/env bash
# The quads scene side by side in one run: 10,000 textured 16x16 quads moved and drawn every frame
# in a 960x640 window by the bare SDL+GL program (bench/quads/QuadsBare.cpp), SFML's VertexArray
# (bench/quads/SfmlQuads.cpp) and Cellarnix's renderer (bench/quads/CellarnixQuads.cpp).
# Runs them interleaved for ROUNDS rounds (the order rotates every round) and prints each one's
# median fps, its ratio to bare and its CPU ns per vertex of building the frame (Cellarnix: thread
# CPU time of the move and of the renderer's frame without the driver's upload and draw calls,
# which SFML's figure leaves out too; the driver's share is printed beside it); then the peak
# resident size per quad added (peak at 2N minus peak at N, over N), and how many pixels bare and
# Cellarnix cover in the same frame.
#
# Usage: tools/bench-quads.sh [ROUNDS=5] [FRAMES=300]
# Env: BUILD  a Release build with benchmarks (default build/bench, made with the bench preset)
#      JOBS   build jobs (default 3)
# A virtual X display is started (and stopped again) when DISPLAY is unset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/bench}
rounds=${1:-5}
frames=${2:-300}
n=10000

"$root/tools/install-deps.sh" libsfml-dev

# Configured every time, so that a build made before SFML was installed finds it now.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCELLARNIX_TESTS=OFF \
  -DCELLARNIX_BENCH=ON >/dev/null
cmake --build "$build" -j"${JOBS:-3}" --target cellarnix_quads quads_bare sfml_quads >/dev/null

xpid=""
if [ -z "${DISPLAY:-}" ]; then
  d=70
  while [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ]; do d=$((d + 1)); done
  Xvfb ":$d" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null' EXIT
  export DISPLAY=":$d"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$d" ] && break; sleep 0.1; done
fi

names=(bare sfml cellarnix)
binaries=("$build/bench/quads_bare" "$build/bench/sfml_quads" "$build/bench/cellarnix_quads")

# The line a contestant prints: "<name> <n> quads: <fps> fps, ... peak <kb> KB ..."
run() { "$1" "$2" "$3" 2>/dev/null | grep -E ' quads: ' | tail -1; }
field() { sed -n "s|.*$1 \([0-9.]*\) $2.*|\1|p" <<<"$3"; }

results=$(mktemp)
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -f "$results"' EXIT
count=${#names[@]}
for r in $(seq 1 "$rounds"); do
  for k in $(seq 0 $((count - 1))); do
    i=$(((k + r - 1) % count))
    line=$(run "${binaries[$i]}" "$n" "$frames")
    echo "round $r: $line"
    fps=$(sed -n 's/.* quads: \([0-9.]*\) fps.*/\1/p' <<<"$line")
    build_ns=$(field build ns/vertex "$line")
    update_ns=$(field update ns/vertex "$line")
    process_ns=$(field process ns/vertex "$line")
    driver_ns=$(field driver ns/vertex "$line")
    echo "${names[$i]} ${fps:-NA} ${build_ns:--} ${update_ns:--} ${process_ns:--} ${driver_ns:--}" >>"$results"
  done
done

awk '
function median(list,   a, m, i, j, t) {
  m = split(list, a, " ")
  for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
  return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
}
{
  if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 }
  fps[$1] = fps[$1] " " $2
  if ($3 != "-") build[$1] = build[$1] " " $3
  if ($4 != "-") update[$1] = update[$1] " " $4
  if ($5 != "-") proc[$1] = proc[$1] " " $5
  if ($6 != "-") { walk[$1] = walk[$1] " " ($5 - $6); driver[$1] = driver[$1] " " $6; own[$1] = own[$1] " " ($4 + $5 - $6) }
}
END {
  b = median(fps["bare"]); s = median(fps["sfml"])
  printf "\n%-10s %10s %9s %9s   %s\n", "program", "median fps", "fps/bare", "fps/sfml", "CPU ns per vertex (median)"
  for (i = 1; i <= k; i++) {
    c = order[i]; m = median(fps[c]); ns = ""
    if (c in build) ns = sprintf("build %.1f", median(build[c]))
    if (c in update) ns = sprintf("build %.1f = move %.1f + walk %.1f (driver calls %.1f more)",
                                  median(own[c]), median(update[c]), median(walk[c]), median(driver[c]))
    printf "%-10s %10.1f %9.2f %9.2f   %s\n", c, m, m / b, m / s, ns
  }
}' "$results"

echo
echo "peak resident size per quad added (N=$n to N=$((2 * n)), 30 frames):"
for i in $(seq 0 $((count - 1))); do
  one=$(field peak KB "$(run "${binaries[$i]}" "$n" 30)")
  two=$(field peak KB "$(run "${binaries[$i]}" $((2 * n)) 30)")
  awk -v name="${names[$i]}" -v a="$one" -v b="$two" -v n="$n" \
    'BEGIN { printf "%-10s %8.2f KB per quad (%d KB at N, %d KB at 2N)\n", name, (b - a) / n, a, b }'
done

covered() { "$1" "$n" "$frames" --check 2>/dev/null | sed -n 's/^check: \([0-9]*\) white.*/\1/p'; }
echo
echo "same picture (frame $frames read back): bare $(covered "${binaries[0]}") px," \
  "cellarnix $(covered "${binaries[2]}") px covered"
