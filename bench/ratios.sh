#!/usr/bin/env bash
# The speed goals of the curve table, as ratios of medians within one run:
# the project against the integer one-decimal writer ("int"), against cat
# writing the project's own table to a file, and against the gfortran peer;
# with the project's peak memory and its time per row. Each program is
# timed in its own work folder and started directly, without a shell in
# between (a shell's start would be most of a small case's time); cat needs
# one for its redirection, which is far below its time on the large cases.
#   bash bench/ratios.sh [CASE ...]     (default: c_2M d_20curves f_200wide a_default)
#   RUNS=10 RUNS_BIG=5 (c_2M) RUNS_SMALL=200 (a_default) hyperfine runs; BENCH_PEERS, BENCH_OUT as in common.sh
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
  [[ $c != a_* ]] || runs=${RUNS_SMALL:-200}
  time_in() {  # name, folder, command...
    local name=$1 folder=$2
    shift 2
    # The tables written before are on the disk first, so that their
    # write-back slows none of the programs more than another.
    sync
    # hyperfine's notes on outliers go to a log, shown only when it fails.
    (cd "$w/$folder" && hyperfine -N --warmup 1 --runs "$runs" --style none \
        --export-json "$out/results/$c.$name.json" -n "$name" "$*" >/dev/null 2>"$out/results/$c.$name.log") ||
      { cat "$out/results/$c.$name.log" >&2; exit 1; }
  }
  time_in project project "$project"
  time_in int intfmt "$out/bin/bjt_tochars int"
  time_in cat limit "bash -c 'cat table.csv > copy.csv'"
  time_in gfortran gfortran "$out/bin/bjt_peer_gfortran"
  (cd "$w/project" && /usr/bin/time -f %M -o rss.txt "$project" >/dev/null)
  rows=$(wc -l < "$w/project/BJT_Transistor_vi.csv")
  python3 - "$out/results/$c" "$c" "$rows" "$(cat "$w/project/rss.txt")" <<'PY'
import json, statistics, sys
prefix, case, rows, rss = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
results = {}
for name in ("project", "int", "cat", "gfortran"):
    for r in json.load(open(f"{prefix}.{name}.json"))["results"]:
        results[r["command"]] = statistics.median(r["times"])
p = results["project"]
print(f"{case:12s} project {p * 1e3:9.2f} ms  /int {p / results['int']:5.2f}  /cat {p / results['cat']:5.2f}"
      f"  /gfortran {p / results['gfortran']:5.2f}  {p / rows * 1e9:6.0f} ns/record  {rss / 1024:6.1f} MB peak")
PY
done
