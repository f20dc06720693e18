#!/usr/bin/env bash
# Runs every fuzz target of build-san, all at once, each from the seeds the project's own code
# writes plus what earlier runs found. A crash, a sanitizer report or a run over 2 s fails the
# script and leaves the input in build-san/fuzz-out.
#   scripts/fuzz.sh          a fixed number of runs from a fixed seed, the same on every machine
#   scripts/fuzz.sh 600      600 seconds of each target from a random seed (build-san must exist)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-}"
source "$root/scripts/setup.sh"
vesklar_sanitizer_environment "$root"
build="$root/build-san"
corpus="$build/fuzz-corpus"
out="$build/fuzz-out"
mkdir -p "$corpus" "$out"
"$build/fuzz/vesklar_fuzz_seeds" "$corpus/seeds" "$root"

pids=()
targets=()
declare -A runs=()
# The targets and their runs, as the build reads them too.
while read -r name count; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    targets+=("$name")
    runs[$name]="$count"
done <"$root/fuzz/targets.txt"
for t in "${targets[@]}"; do
    if [ -n "$seconds" ]; then
        limit=(-max_total_time="$seconds")
    else
        limit=(-runs="${runs[$t]}" -seed=1)
        rm -rf "$corpus/$t"
    fi
    mkdir -p "$corpus/$t"
    seeds="$corpus/seeds/$t"
    [ -d "$seeds" ] || seeds="$corpus/seeds/records"
    (cd "$out" && exec "$build/fuzz/fuzz_$t" "$corpus/$t" "$seeds" "${limit[@]}" -timeout=2 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/$t-" >"$out/$t.log" 2>&1) &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz_${targets[$i]}: clean ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/${targets[$i]}.log" | grep -o '[0-9]*$') runs)"
    else
        echo "fuzz_${targets[$i]}: FAILED, see $out/${targets[$i]}.log"
        tail -40 "$out/${targets[$i]}.log"
        failed=1
    fi
done
exit $failed
