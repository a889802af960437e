#!/usr/bin/env bash
# The cost of a default run, which is mostly start-up, against the start of
# an empty static program: a later run (the a_default case: the parameter
# file there, the table written) and a first run (nothing there: all three
# files written), with the system calls each makes (strace -f -c). The runs
# are interleaved, every program once per round in an order that turns from
# round to round, so that a shared machine's changing load and the order of
# the programs weigh on all of them alike; the figures are medians of the
# wall time and means of the CPU time (user + system) of RUNS_SMALL rounds.
#   bash bench/startup.sh [PROGRAM ...]   (default: the Release build of this checkout)
#   RUNS_SMALL=3000 rounds; BENCH_PEERS, BENCH_OUT as in common.sh
# Where the work folders lie matters: a rename over an older file starts
# its write-back on ext4, and tmpfs keeps no memory of a name looked up in
# vain. BENCH_OUT=/dev/shm/... measures the program's own part.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
prepare strace
programs=()
for p in "$@"; do programs+=("$(cd "$(dirname "$p")" && pwd)/$(basename "$p")"); done
[[ ${#programs[@]} -gt 0 ]] || programs=("$project")
results=$out/results/startup
mkdir -p "$results" "$out/bin"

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
first_files=(BJT_input_data.txt ReadMe2Use.txt BJT_Transistor_vi.csv)

# The system calls of one run of each kind.
calls=()
for p in "${programs[@]}"; do
  for folder in "$later" "$first"; do
    [[ $folder != "$first" ]] || (cd "$first" && rm -f "${first_files[@]}")
    (cd "$folder" && strace -f -c -o "$results/strace" "$p" >/dev/null)
    calls+=("$(awk '$NF == "total" { print $(NF - 2) }' "$results/strace")")
  done
done

python3 - "${RUNS_SMALL:-3000}" "$later" "$first" "$empty" "${calls[*]}" "${programs[@]}" <<'PY'
import os, statistics, sys, time
rounds, later, first, empty, calls, programs = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], \
    sys.argv[5].split(), sys.argv[6:]
first_files = ("BJT_input_data.txt", "ReadMe2Use.txt", "BJT_Transistor_vi.csv")
null = os.open("/dev/null", os.O_WRONLY)

def run(program, folder):
    """Wall seconds and CPU seconds of one run of the program in the folder."""
    if folder == first:
        for name in first_files:
            try:
                os.unlink(os.path.join(first, name))
            except FileNotFoundError:
                pass
    os.chdir(folder)
    began = time.perf_counter()
    pid = os.posix_spawn(program, [program], {}, file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
    _, _, usage = os.wait4(pid, 0)
    return time.perf_counter() - began, usage.ru_utime + usage.ru_stime

kinds = [("empty", empty, later)]
for i, program in enumerate(programs):
    kinds += [(f"later{i}", program, later), (f"first{i}", program, first)]
for _, program, folder in kinds:  # warm-up: caches, and the later folder's table there
    run(program, folder)
wall = {name: [] for name, _, _ in kinds}
cpu = {name: [] for name, _, _ in kinds}
for r in range(rounds):
    turn = r % len(kinds)
    for name, program, folder in kinds[turn:] + kinds[:turn]:
        w, c = run(program, folder)
        wall[name].append(w)
        cpu[name].append(c)
base_wall, base_cpu = statistics.median(wall["empty"]), statistics.mean(cpu["empty"])
print(f"empty static program          {base_wall * 1e3:6.3f} ms wall         {base_cpu * 1e3:6.3f} ms cpu")
for i, program in enumerate(programs):
    print(program)
    for j, (kind, what) in enumerate((("later", "(a_default)"), ("first", "(nothing there)"))):
        w, c = statistics.median(wall[f"{kind}{i}"]), statistics.mean(cpu[f"{kind}{i}"])
        print(f"  {kind} run {what:16s}{w * 1e3:6.3f} ms wall {w / base_wall:4.2f}x  {c * 1e3:6.3f} ms cpu"
              f" {c / base_cpu:4.2f}x  {calls[2 * i + j]:>4} system calls")
PY
