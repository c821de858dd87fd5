#!/usr/bin/env bash
# Builds the fuzz configuration (clang with libFuzzer, ASan and UBSan) and runs every fuzz
# target (or only the named ones) at once, one process each (at most one per core), for SECONDS
# each. A target starts from its committed seed corpus and crash inputs (fuzz/corpus/<name>,
# fuzz/crashes/<name>); what it finds goes to a scratch folder, never into the committed corpus.
# Prints executions and coverage per target and where crash files are; exits non-zero when any
# target crashed (a crash-, leak-, timeout- or oom- file, or a failed run). Inputs libFuzzer
# found slow (slow-unit- files, which a busy machine makes of ordinary inputs) are listed apart
# with their time and fail nothing.
#
#   tools/fuzz.sh SECONDS [TARGET ...] [libFuzzer option ...]
#
# TARGETs are names of fuzz/targets/Targets.cpp (e.g. object_graph); only those are built and
# run. Every argument after SECONDS up to the first that starts with "-" is a name.
# Extra options go to every target, e.g. -fork=1 -ignore_crashes=1 to carry on past a crash.
# CELLARNIX_FUZZ_OUT chooses the scratch folder (default build/fuzz/runs/<time>).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: tools/fuzz.sh SECONDS [TARGET ...] [libFuzzer option ...]" >&2
  exit 2
fi
shift
chosen=()
while [ $# -gt 0 ] && [[ "$1" != -* ]]; do
  chosen+=("$1")
  shift
done

# The fuzz preset's compiler, libFuzzer and the symbolizer for readable reports; the
# distribution's default clang is too old for the standard library's C++20 headers.
tools/install-deps.sh clang-16 libclang-rt-16-dev llvm-16

cmake --preset fuzz >/dev/null
if [ ${#chosen[@]} -gt 0 ]; then
  cmake --build --preset fuzz --target "${chosen[@]/#/fuzz_}"
else
  cmake --build --preset fuzz
fi

out=${CELLARNIX_FUZZ_OUT:-build/fuzz/runs/$(date -u +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The same limits as the test suite's replay: no single allocation past 512 MiB.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-16
export CELLARNIX_NO_ERROR_BOX=1

# Targets that draw open a GL context on an X display: a virtual one unless one is set. The
# software rasterizer draws on the target's own thread, as in the test suite; the leak checker
# does not track the GL driver's dynamic TLS blocks (intercept_tls_get_addr=0, as the suite).
if [ -z "${DISPLAY:-}" ]; then
  source tools/xvfb.sh
  start_xvfb 1280x1024x24
  trap stop_xvfb EXIT
fi
export SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0
export ASAN_OPTIONS="$ASAN_OPTIONS:intercept_tls_get_addr=0"

names=()
if [ ${#chosen[@]} -gt 0 ]; then
  names=("${chosen[@]}")
else
  for exe in build/fuzz/fuzz/fuzz_*; do
    [ -x "$exe" ] && names+=("${exe##*/fuzz_}")
  done
fi
[ ${#names[@]} -gt 0 ] || { echo "no fuzz targets built" >&2; exit 1; }

cores=$(nproc)
runs=()
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || true; done
  mkdir -p "$out/$name/corpus" "$out/$name/crashes"
  inputs=("$out/$name/corpus" "fuzz/corpus/$name")
  [ -d "fuzz/crashes/$name" ] && inputs+=("fuzz/crashes/$name")
  (
    status=0
    "build/fuzz/fuzz/fuzz_$name" \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=512 \
      -print_final_stats=1 -artifact_prefix="$out/$name/crashes/" "$@" "${inputs[@]}" \
      >"$out/$name/log" 2>&1 || status=$?
    echo "$status" >"$out/$name/status"
  ) &
  runs+=($!)
done
# Only the runs: a virtual display started above is a job of this shell too.
for run in "${runs[@]}"; do wait "$run" || true; done

failed=0
slow=
printf '%-16s %-6s %12s %8s %8s  %s\n' target result executions cov ft crashes
for name in "${names[@]}"; do
  status=$(cat "$out/$name/status" 2>/dev/null || echo 1)
  log="$out/$name/log"
  # The final stats, or (in fork mode, which prints none) the last status line's count.
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  [ -n "$execs" ] || execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  found=$(find "$out/$name/crashes" -type f \( -name 'crash-*' -o -name 'leak-*' \
    -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  crashes=-
  [ "$found" -gt 0 ] && crashes="$found in $out/$name/crashes/"
  result=ok
  if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
    result=CRASH
    failed=1
  fi
  printf '%-16s %-6s %12s %8s %8s  %s\n' "$name" "$result" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
    "$crashes"
  # libFuzzer tells a slow unit's time ("Slowest unit: 31 s:") just before where it wrote it.
  units=$(awk -v target="$name" '
    /^Slowest unit: / { seconds = $3 }
    /Test unit written to .*slow-unit-/ { print target "  " seconds " s  " $NF }' "$log")
  if [ -n "$units" ]; then slow+="$units"$'\n'; fi
done
if [ -n "$slow" ]; then
  echo "slow units (not failures):"
  printf '%s' "$slow"
fi
echo "logs (<target>/log) and new corpus entries (<target>/corpus): $out"
exit $failed
