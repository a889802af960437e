#!/usr/bin/env bash
# The speed goals of the curve table, as ratios of medians within one run:
# the project against the integer one-decimal writer ("int"), against cat
# writing the project's own table to a file, and against the gfortran peer;
# with the project's peak memory and its time per row.
#   bash bench/ratios.sh [CASE ...]     (default: c_2M d_20curves f_200wide a_default)
#   RUNS=10 RUNS_BIG=5 (c_2M) hyperfine runs; BENCH_PEERS, BENCH_OUT as in common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
prepare hyperfine
cases=("$@")
[[ ${#cases[@]} -gt 0 ]] || cases=(c_2M d_20curves f_200wide a_default)
mkdir -p "$out/results"
for c in "${cases[@]}"; do
  w=$(case_dir "$c")
  (cd "$w/project" && "$project" >/dev/null && cp BJT_Transistor_vi.csv ../limit/table.csv)
  runs=${RUNS:-10}
  [[ $c != c_* ]] || runs=${RUNS_BIG:-5}
  (cd "$w" && hyperfine -N --warmup 1 --runs "$runs" --style none --export-json "$out/results/$c.json" \
      -n project "bash -c 'cd project && exec $project'" \
      -n int "bash -c 'cd intfmt && exec $out/bin/bjt_tochars int'" \
      -n cat "bash -c 'cd limit && cat table.csv > copy.csv'" \
      -n gfortran "bash -c 'cd gfortran && exec $out/bin/bjt_peer_gfortran'" >/dev/null)
  (cd "$w/project" && /usr/bin/time -f %M -o rss.txt "$project" >/dev/null)
  rows=$(wc -l < "$w/project/BJT_Transistor_vi.csv")
  python3 - "$out/results/$c.json" "$c" "$rows" "$(cat "$w/project/rss.txt")" <<'PY'
import json, statistics, sys
results = {r["command"]: statistics.median(r["times"]) for r in json.load(open(sys.argv[1]))["results"]}
case, rows, rss = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
p = results["project"]
print(f"{case:12s} project {p * 1e3:9.2f} ms  /int {p / results['int']:5.2f}  /cat {p / results['cat']:5.2f}"
      f"  /gfortran {p / results['gfortran']:5.2f}  {p / rows * 1e9:6.0f} ns/record  {rss / 1024:6.1f} MB peak")
PY
done
