#!/usr/bin/env bash
# docs/make_pictures.sh [BUILD]: remakes the pictures the README shows from
# the programs in BUILD (default: build), each from a first run of bjt_vi in
# an empty directory. The test plot_e2e.DocsPictures fails while they are stale.
set -euo pipefail
docs=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$docs/../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A fresh run of bjt_vi in $work/run, with the sed edits of the parameter file given.
fresh() {
  rm -rf "$work/run" && mkdir "$work/run" && cd "$work/run"
  "$build/bjt_vi" > /dev/null
  if [ $# -gt 0 ]; then
    sed -i "$1" BJT_input_data.txt
    "$build/bjt_vi" > /dev/null
  fi
}

fresh && "$build/plot/bjt_plot" && cp BJT_Transistor_vi.svg "$docs/"
fresh && "$build/plot/bjt_plot" --knee BJT_Transistor_vi.csv knee.svg && cp knee.svg "$docs/"
fresh && "$build/plot/bjt_plot" --load-line 12,1000 BJT_Transistor_vi.csv load_line.svg > /dev/null &&
  cp load_line.svg "$docs/"
fresh && "$build/plot/bjt_plot" --narrow --knee --load-line 12,1000 BJT_Transistor_vi.csv narrow.svg > /dev/null &&
  cp narrow.svg "$docs/"
# IBDelta 1 uA, NIBase 199: 200 curves.
fresh 's/^     10.0000000000000    ,IBDelta/                       1.,IBDelta/;
       s/^                        6,NIBasee/                      199,NIBasee/' &&
  "$build/plot/bjt_plot" BJT_Transistor_vi.csv 200_curves.svg && cp 200_curves.svg "$docs/"
# The README's worked example: gain 100, NIBase 11, 0.05 V steps up to 30 V.
fresh 's/^     350.000000000000    ,beta/                     100.,beta/;
       s/^                        6,NIBasee/                       11,NIBasee/;
       s/^     1.00000000000000    ,V_CEDelta/                     0.05,V_CEDelta/;
       s/^     20.0000000000000    ,V_CEMax/                      30.,V_CEMax/' &&
  "$build/plot/bjt_plot" BJT_Transistor_vi.csv worked_example.svg && cp worked_example.svg "$docs/"
echo "remade: $(cd "$docs" && ls ./*.svg | tr '\n' ' ')"
