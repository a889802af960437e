#!/usr/bin/env bash
# Instructions per table row (valgrind callgrind) on b_200k, and the
# instructions of the whole default run (a_default, mostly start-up).
#   bash bench/instructions.sh          BENCH_PEERS, BENCH_OUT as in common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
prepare valgrind
count() {
  local w=$1
  (cd "$w/project" && valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$project" >/dev/null 2>callgrind.txt)
  sed -n 's/.*refs: *//p' "$w/project/callgrind.txt" | tr -d ,
}
w=$(case_dir b_200k)
total=$(count "$w")
rows=$(wc -l < "$w/project/BJT_Transistor_vi.csv")
w0=$(case_dir a_default)
startup=$(count "$w0")
echo "b_200k    $total instructions for $rows records: $(( (total - startup) / rows )) per record (start-up taken off)"
echo "a_default $startup instructions for the whole run"
