#!/usr/bin/env bash
# The cost of a default run, which is mostly start-up, against the start of
# an empty static program: a later run (the a_default case: the parameter
# file there, the table written) and a first run (nothing there: all three
# files written), as medians of hyperfine runs, with the system calls each
# makes (strace -f -c). Timings are taken in rounds, every program in each
# round, and each ratio is the median of its rounds: a shared machine moves
# all of them between rounds far more than within one.
#   bash bench/startup.sh [PROGRAM ...]   (default: the Release build of this checkout)
#   ROUNDS=5 rounds, RUNS_SMALL=300 runs per program and round; BENCH_PEERS, BENCH_OUT as in common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
prepare hyperfine strace
programs=()
for p in "$@"; do programs+=("$(cd "$(dirname "$p")" && pwd)/$(basename "$p")"); done
[[ ${#programs[@]} -gt 0 ]] || programs=("$project")
rounds=${ROUNDS:-5}
runs=${RUNS_SMALL:-300}
results=$out/results/startup
mkdir -p "$results" "$out/bin"
rm -f "$results"/*.json

empty=$out/bin/empty_static
if [[ ! -x $empty ]]; then
  printf 'int main(void) { return 0; }\n' >"$out/bin/empty_static.c"
  cc -O2 -static -o "$empty" "$out/bin/empty_static.c" 2>/dev/null || {
    echo "startup: no static C library here; the empty program is linked dynamically" >&2
    cc -O2 -o "$empty" "$out/bin/empty_static.c"
  }
fi

later=$(case_dir a_default)/project
first=$out/work/first_run
mkdir -p "$first"
clear_first="rm -f $first/BJT_input_data.txt $first/ReadMe2Use.txt $first/BJT_Transistor_vi.csv"

# hyperfine in a folder: name=command pairs, each with its preparation.
time_in() {  # folder, json, preparation, name, command, [name, command ...]
  local folder=$1 json=$2 preparation=$3
  shift 3
  local args=(-N --warmup 20 --runs "$runs" --style none --export-json "$json")
  while [[ $# -gt 0 ]]; do
    args+=(--prepare "$preparation" -n "$1" "$2")
    shift 2
  done
  (cd "$folder" && hyperfine "${args[@]}" >/dev/null 2>"$results/log") || { cat "$results/log" >&2; exit 1; }
}

for ((r = 0; r < rounds; ++r)); do
  later_runs=(empty "$empty") first_runs=()
  for i in "${!programs[@]}"; do
    later_runs+=("later$i" "${programs[$i]}")
    first_runs+=("first$i" "${programs[$i]}")
  done
  time_in "$later" "$results/later$r.json" true "${later_runs[@]}"
  time_in "$first" "$results/first$r.json" "$clear_first" "${first_runs[@]}"
done

# The system calls of one run of each kind.
calls=()
for p in "${programs[@]}"; do
  for folder in "$later" "$first"; do
    [[ $folder != "$first" ]] || $clear_first
    (cd "$folder" && strace -f -c -o "$results/strace" "$p" >/dev/null)
    calls+=("$(awk '$NF == "total" { print $(NF - 2) }' "$results/strace")")
  done
done

python3 - "$results" "$rounds" "${calls[*]}" "${programs[@]}" <<'PY'
import json, statistics, sys
folder, rounds, calls, programs = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(), sys.argv[4:]
wall, cpu = [], []  # per round: command -> median wall seconds, mean user + system seconds
for r in range(rounds):
    w, c = {}, {}
    for kind in ("later", "first"):
        for result in json.load(open(f"{folder}/{kind}{r}.json"))["results"]:
            w[result["command"]] = statistics.median(result["times"])
            c[result["command"]] = result["user"] + result["system"]
    wall.append(w)
    cpu.append(c)
def median(rounds, name, base=None):
    return statistics.median(m[name] / (m[base] if base else 1) for m in rounds)
print(f"empty static program               {median(wall, 'empty') * 1e3:6.3f} ms wall"
      f"  {median(cpu, 'empty') * 1e3:6.3f} ms cpu")
for i, program in enumerate(programs):
    print(program)
    for j, kind in enumerate(("later", "first")):
        name = f"{kind}{i}"
        print(f"  {kind + ' run ' + ('(a_default)' if kind == 'later' else '(nothing there)'):28s}"
              f"{median(wall, name) * 1e3:6.3f} ms wall {median(wall, name, 'empty'):5.2f}x"
              f"  {median(cpu, name) * 1e3:6.3f} ms cpu {median(cpu, name, 'empty'):5.2f}x"
              f"  {calls[2 * i + j]:>4} system calls")
PY
