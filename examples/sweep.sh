#!/usr/bin/env bash
# examples/sweep.sh: bjt_vi over many parameter sets, each run in a directory of its own.
#
#   examples/sweep.sh [-j JOBS] SETS.csv OUT      every set, JOBS at a time (xargs -P), then the summary
#   examples/sweep.sh one SETS.csv N OUT          the Nth set alone (a job array's task, GNU parallel)
#   examples/sweep.sh summary SETS.csv OUT        OUT/summary.csv from the runs made
#
# SETS.csv has a header line, then one set a line:
#   name,beta,Saturation_Resistance,Early_Voltage,IC0,IBDelta,NIBase,V_CEDelta,V_CEMax
# with the values in the parameter file's units (IC0 in units of 1e-9 A, IBDelta in microamperes).
# The program writes each set's parameter file (bjt_vi --write-parameters), laid out as it reads
# it: a real value without a decimal point gets one ("100" is written "100."), since the file would
# read it as 1e-13 otherwise. Each set runs in OUT/<name>/, which holds its parameter file, the check
# of it (check.txt), the run's standard output and error, its exit status and its table.
#
# OUT/summary.csv has one line a set, in the order of SETS.csv:
#   name,check,status,admittance_micromhos,table_records,table_bytes,message
# check and status are the exit statuses of bjt_vi --check and of the run, the admittance is the
# one the run printed (at V_CE = 10 V and IC = 1 mA), message the first line of its standard error.
# A set that was refused before its run has "not run" there: a value that cannot go into the
# parameter file, a name that is no folder's, or a name that an earlier set has (names that differ
# only in case are one folder where the file system ignores case).
#
# Exit status: 0 when every set ran and its run ended with 0; 1 when a set was refused or its run
# failed (the summary is written all the same and says which) or the sweep could not start; 2 for
# wrong arguments. "one" ends with 1 when it refuses its set and with 0 once the run is made,
# whatever the run's status, so that the summary can follow it.
#
# The program: BJT_VI, or build/bjt_vi beside this folder.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bjt_vi=${BJT_VI:-$here/../build/bjt_vi}
# Each run changes into its own directory: the program by a name that holds there too.
[[ $bjt_vi == /* ]] || bjt_vi=$PWD/$bjt_vi
header='name,beta,Saturation_Resistance,Early_Voltage,IC0,IBDelta,NIBase,V_CEDelta,V_CEMax'

usage() {
  sed -n '3,5s/^#   //p' "${BASH_SOURCE[0]}" >&2
  exit 2
}
fail() {
  echo "sweep.sh: $*" >&2
  exit 1
}

# The sets of SETS.csv, one a line, without the header and blank lines, CR of CR LF dropped.
sets() {
  [ -r "$1" ] || fail "cannot read $1"
  local first
  first=$(head -n 1 "$1" | tr -d '\r ')
  [ "$first" = "$header" ] || fail "$1: the first line must be $header"
  tail -n +2 "$1" | tr -d '\r' | grep -v '^[[:space:]]*$' || true
}

# One line a set: empty when its name can be its folder's, else why the set is refused. A name
# belongs to the first set that has it; the folder of a later one would be the same folder.
name_refusals() {
  sets "$1" | cut -d, -f1 | tr -d ' ' | LC_ALL=C awk '
    { key = tolower($0) }
    !/^[A-Za-z0-9_][A-Za-z0-9._-]*$/ { print "set " NR ": '\''" $0 "'\'' is no name for a directory"; next }
    key in first {
      print "set " NR ": '\''" $0 "'\'' names the same folder as set " first[key] " ('\''" name[key] "'\'')"
      next
    }
    { first[key] = NR; name[key] = $0; print "" }'
}

run_one() {
  local file=$1 n=$2 out=$3 line
  line=$(sets "$file" | sed -n "${n}p")
  [ -n "$line" ] || fail "$file has no set $n"
  local name fields refusal
  IFS=, read -r name fields <<<"$line"
  name=$(echo "$name" | tr -d ' ')
  refusal=$(name_refusals "$file" | sed -n "${n}p")
  [ -z "$refusal" ] || fail "$refusal"
  local dir="$out/$name"
  # What an earlier sweep into OUT left of this set is not taken for this one's.
  rm -f "$dir/status" "$dir/check_status" "$dir/BJT_Transistor_vi.csv"
  IFS=, read -r -a values <<<"$fields"
  [ "${#values[@]}" -eq 8 ] || fail "$name: eight values expected, got ${#values[@]}"

  # The program refuses a set with a value it cannot write before it writes anything, and the
  # folder made for it goes again when nothing else is in it.
  mkdir -p "$dir"
  if ! refusal=$(cd "$dir" && "$bjt_vi" --write-parameters "${values[@]}" 2>&1 >/dev/null); then
    rmdir "$dir" 2>/dev/null || true
    fail "$name: ${refusal#bjt_vi: }"
  fi

  # Each run in its own directory: the program's three files never meet another run's.
  local status=0
  (cd "$dir" && "$bjt_vi" --check >check.txt) || status=$?
  echo "$status" >"$dir/check_status"
  status=0
  (cd "$dir" && "$bjt_vi" >stdout.txt 2>stderr.txt) || status=$?
  echo "$status" >"$dir/status"
}

# Ends with 1 when a set was not run or its run failed.
summary() {
  local file=$1 out=$2 name rest refusal refusals=() n=0 failed=0
  while IFS= read -r refusal; do refusals+=("$refusal"); done < <(name_refusals "$file")
  {
    echo 'name,check,status,admittance_micromhos,table_records,table_bytes,message'
    while IFS=, read -r name rest; do
      name=$(echo "$name" | tr -d ' ')
      n=$((n + 1))
      local dir="$out/$name" admittance='' records='' bytes='' message=''
      # A refused name's folder, if there is one, is another set's.
      if [ -n "${refusals[n - 1]}" ] || [ ! -f "$dir/status" ]; then
        echo "$name,,,,,,not run"
        failed=1
        continue
      fi
      [ "$(cat "$dir/status")" = 0 ] || failed=1
      admittance=$(sed -n 's/^ *Output admittance, V_CE=10 V, IC = 1 mA: *\([^ ]*\) .*/\1/p' "$dir/stdout.txt" | tr -d '\r')
      if [ -f "$dir/BJT_Transistor_vi.csv" ]; then
        records=$(wc -l <"$dir/BJT_Transistor_vi.csv" | tr -d ' ')
        bytes=$(wc -c <"$dir/BJT_Transistor_vi.csv" | tr -d ' ')
      fi
      message=$(head -n 2 "$dir/stderr.txt" | tr -d '\r' | sed 's/^? //' | paste -sd ' ' - | tr -d ',"')
      echo "$name,$(cat "$dir/check_status"),$(cat "$dir/status"),$admittance,$records,$bytes,$message"
    done < <(sets "$file")
  } >"$out/summary.csv"
  [ "$failed" -eq 0 ]
}

case "${1:-}" in
  one)
    [ $# -eq 4 ] || usage
    run_one "$2" "$3" "$4"
    ;;
  summary)
    [ $# -eq 3 ] || usage
    summary "$2" "$3"
    ;;
  *)
    jobs=$(nproc 2>/dev/null || echo 4)
    if [ "${1:-}" = "-j" ]; then
      [ $# -ge 2 ] || usage
      jobs=$2
      shift 2
    fi
    [ $# -eq 2 ] || usage
    [ -x "$bjt_vi" ] || fail "no program at $bjt_vi (set BJT_VI)"
    count=$(sets "$1" | wc -l)  # SETS.csv is checked here, before anything is made
    mkdir -p "$2"
    # Names are settled before any run: a refused one is said here and its set not started.
    runnable=()
    n=0
    while IFS= read -r refusal; do
      n=$((n + 1))
      if [ -n "$refusal" ]; then echo "sweep.sh: $refusal" >&2; else runnable+=("$n"); fi
    done < <([ "$count" -eq 0 ] || name_refusals "$1")
    # A set that fails to be made is reported and the others go on; xargs then exits 123.
    if [ "${#runnable[@]}" -gt 0 ]; then
      printf '%s\n' "${runnable[@]}" | xargs -P "$jobs" -I{} "${BASH_SOURCE[0]}" one "$1" {} "$2" || true
    fi
    summary "$1" "$2"
    ;;
esac
