// plot/curve_names.h: what each curve is called: its base current.
//
// The header prints a base current edited F4.1, so it shows a tenth of a
// microampere at best and asterisks from 100 uA on. The names come, in
// this order of trust:
// 1. from the parameter file beside the table, when it gives the table's
//    header: IBDelta x j for curve j, all with the fewest decimals that
//    show every one of them;
// 2. from the header, and for its asterisks from the curve order: curve j
//    carries j steps, the step being what the readable currents show (each
//    of them j steps within the header's rounding), with U+2248 before it
//    when its last decimal is more than the step can vouch for. All with
//    the fewest decimals that show the readable ones as written;
// 3. "curve N" (counted from 1) where neither tells.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot/curve_table_reader.h"
#include "plot/parameter_file.h"

namespace plot {

struct CurveName {
  double microamperes;  // NaN when not known (and for a NaN base current)
  std::string label;    // "30 \u00b5A", "\u2248110 \u00b5A", "curve 12", "NaN \u00b5A"
};

std::vector<CurveName> nameCurves(std::span<const HeaderCurrent> header,
                                  const std::optional<TransistorParameters>& parameters);

}  // namespace plot
