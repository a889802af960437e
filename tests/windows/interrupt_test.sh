#!/bin/sh
# tests/windows/interrupt_test.sh WINE BJT_VI_EXE DIRECTORY: Ctrl-C in the middle of a table.
#
# Under Wine a SIGINT to a program's process is the console's Ctrl-C (Wine
# sends no console event from one of its processes to another), so this
# Linux script plays the user: it starts bjt_vi.exe on a long table beside
# an older one, stops it once the new table is being written beside the
# old, sends SIGINT and lets it go on. The run must end as Windows ends a
# console program on Ctrl-C (exit code 0xC000013A, whose low byte 58 the
# shell sees), leave no half-written file, and keep the older table whole.
set -u
wine=$1 program=$2 directory=$3
command -v "$wine" >/dev/null 2>&1 || { echo "no $wine: skipped"; exit 77; }
# The build's own prefix (ctest sets it): never the user's ~/.wine.
[ -n "${WINEPREFIX:-}" ] || { echo "WINEPREFIX is not set"; exit 1; }
rm -rf "$directory" && mkdir -p "$directory" && cd "$directory" || exit 1

field() { printf '%-25s%s\r\n' "$1" "$2"; }
{
  printf 'Data file for BJT model and v-i courve plotter\r\n'
  field "     350.000000000000" ",beta"
  field "     45.0000000000000" ",Saturation_Resistance, Ohms; typically 100 Ohms or less"
  field "     100.000000000000" ",Early voltage, typically 50 Volts to 100 Volts"
  field "     200.000000000000" ",IC0, picoamps; collector leakage current"
  field "     10.0000000000000" ",IBDelta, microamps; difference in base currents for v-i plots"
  field "                        6" ",NIBasee, number of v-i plots; IBase = i*IBDelta+VTransistion, i=0,NIBase"
  field "0.00005" ",V_CEDelta, Volts; plot granularity in constant current region"
  field "     20.0000000000000" ",V_CEMax, Volts; maximum drain voltage for v-i plots"
  printf '\r\n'
} > BJT_input_data.txt
printf 'an older table\r\n' > BJT_Transistor_vi.csv
cp BJT_input_data.txt parameters.kept

"$wine" "$program" > out.txt 2> err.txt &
run=$!
seen=""
for _ in $(seq 1 20000); do
  if ls -a | grep -q '^\.BJT_Transistor_vi\.csv\.incomplete-'; then
    kill -STOP "$run" && seen=yes
    break
  fi
  kill -0 "$run" 2>/dev/null || break
  sleep 0.001
done
if [ -z "$seen" ]; then
  wait "$run"
  echo "FAIL: the run ended (status $?) before its new table was seen beside the old one"
  exit 1
fi
kill -INT "$run"
kill -CONT "$run"
wait "$run"
status=$?

failed=""
[ "$status" -eq 58 ] || { echo "FAIL: exit status $status, not 58 (0xC000013A)"; failed=yes; }
left=$(ls -a | grep '^\..*incomplete' || true)
[ -z "$left" ] || { echo "FAIL: left behind: $left"; failed=yes; }
[ "$(cat BJT_Transistor_vi.csv)" = "$(printf 'an older table\r')" ] ||
  { echo "FAIL: the older table was changed"; failed=yes; }
cmp -s BJT_input_data.txt parameters.kept || { echo "FAIL: the parameter file was changed"; failed=yes; }
[ -z "$failed" ] || { echo "standard error:"; cat err.txt; exit 1; }
echo "interrupted run: exit status 58, no temporary left, older table whole"
cd .. && rm -rf "$directory"
