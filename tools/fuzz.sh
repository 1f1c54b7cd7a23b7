#!/usr/bin/env bash
# Builds every fuzz target (clang 16, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for SECONDS (default 60) on its seed corpus, or until it has made RUNS executions when RUNS
# is given and comes first; 0 seconds runs each seed once and nothing more. FUZZ_ONLY=REGEX runs
# only the targets whose name matches, FUZZ_JOBS=N runs N targets at a time. Prints per target the
# executions, executions per second, coverage and crashes; a crash input is kept in
# build-fuzz/crashes/<target>/. The record-file readers are TypeScript: ui/tools/fuzz-records.mjs
# fuzzes them under node, one target record_<kind>_fuzz per kind, without coverage ("-").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
runs_limit=${2:-}
only=${FUZZ_ONLY:-.}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang-16 \
  -DCMAKE_CXX_COMPILER=clang++-16 "${launcher[@]}" -DTV_FUZZ=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target fuzzers

seeds=$build/seeds
rm -rf "$seeds"
"$root/engine/fuzz/make_seeds.sh" "$seeds"
"$root/app/fuzz/make_seeds.sh" "$seeds"
records=$root/ui/tools/fuzz-records.mjs
node "$records" --seeds "$seeds"

# One target's run; its line of figures goes to logs/<target>.result.
fuzz_one() {
  local program=$1 name work crashes log runs rate coverage found command
  name=$(basename "$program")
  command=("$program")
  [[ $name == record_*_fuzz ]] && command=(node "$records" "$(sed 's/^record_\(.*\)_fuzz$/\1/' <<<"$name")")
  work=$build/work/$name crashes=$build/crashes/$name log=$build/logs/$name.log
  mkdir -p "$work" "$crashes" "$(dirname "$log")" "$seeds/$name"
  # New inputs go to the work folder; the seeds stay as the script made them.
  local limit=(-max_total_time="$seconds")
  [[ -n $runs_limit ]] && limit+=(-runs="$runs_limit")
  [[ $seconds == 0 ]] && limit=(-runs=0)
  "${command[@]}" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$work" "$seeds/$name" >"$log" 2>&1 || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  coverage=-
  [[ $name == record_*_fuzz ]] || coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  # A slow input is kept beside the crashes for a look, but is none.
  found=$(find "$crashes" -type f ! -name 'slow-unit-*' | wc -l)
  printf '%-22s %14s %10s %8s %8s\n' "$name" "${runs:-?}" "${rate:-?}" "${coverage:-?}" "$found" \
    >"$build/logs/$name.result"
}

# FUZZ_JOBS targets at a time (default 1), each on one core.
programs=()
while read -r program; do
  grep -Eq -- "$only" <<<"$(basename "$program")" && programs+=("$program")
done < <(find "$build/engine/fuzz" "$build/app/fuzz" -maxdepth 1 -name '*_fuzz' -type f -executable | sort
  find "$seeds" -maxdepth 1 -name 'record_*_fuzz' -type d | sort)
for program in "${programs[@]}"; do
  while (($(jobs -rp | wc -l) >= ${FUZZ_JOBS:-1})); do wait -n || true; done
  fuzz_one "$program" &
done
wait

passed=0 failed=0
printf '%-22s %14s %10s %8s %8s\n' target executions 'per s' coverage crashes
for program in "${programs[@]}"; do
  name=$(basename "$program")
  cat "$build/logs/$name.result"
  read -r _ runs _ _ found <"$build/logs/$name.result"
  if [[ $found == 0 && $runs != "?" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    tail -n 40 "$build/logs/$name.log"  # the report and the input in Base64, kept in the run's output
  fi
done
echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
