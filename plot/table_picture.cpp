// plot/table_picture.cpp: the rows into lines, from the table or the model.
#include "plot/table_picture.h"

#include <algorithm>
#include <cmath>

#include "plot/axis_scale.h"
#include "plot/power_of_ten.h"
#include "plot/svg_text.h"

namespace plot {

namespace {

// Exactly 1 takes the singular, so a count of 0 reads "0 fields". The words may run on into a
// verb, as in "1 curve does" and "2 curves do".
std::string plural(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What the fields left out were: each kind with its count.
std::string leftOutWords(const LeftOutFields& leftOut) {
  // The too-large fields are part of the count, so the unsigned difference cannot wrap. A count of
  // 5 with 2 too large gives "3 fields of asterisks, NaN or INF and 2 fields too large to draw
  // (beyond 1e300)".
  const std::uint64_t unreadable = leftOut.count - leftOut.tooLarge;
  const std::string tooLarge = plural(leftOut.tooLarge, "field", "fields") + " too large to draw (beyond 1e300)";
  if (unreadable == 0) return tooLarge;
  const std::string words = plural(unreadable, "field", "fields") + " of asterisks, NaN or INF";
  return leftOut.tooLarge == 0 ? words : words + " and " + tooLarge;
}

// The mean distance between neighbouring curves, from the lowest to the
// highest, of the currents at one voltage; 0 where it cannot be told.
double neighbourDistance(const std::vector<double>& currents) {
  // The gaps between sorted neighbours add up to highest minus lowest, so no sorting is needed: 7,
  // 1 and 3 mA give 6 / 2 = 3 mA.
  ValueRange range;
  std::size_t count = 0;
  for (double current : currents) {
    if (!drawable(current)) continue;
    range.add(current);
    ++count;
  }
  // One current has no neighbour, and the division below would be by zero.
  if (count < 2) return 0.0;
  return (range.high - range.low) / static_cast<double>(count - 1);
}

// Curves nearer together than the table's fields tell apart.
std::string resolutionNote(double distance, double volts, double resolution, bool fromModel) {
  // Written as a negation so that a NaN distance also gives no note, like the 0 that means no
  // distance could be told. At a resolution of 0.1 mA, 0.04 gets a note and 0.1 does not.
  if (!(distance > 0.0 && distance < resolution)) return {};
  return "Neighbouring curves lie " + std::string(fromModel ? "" : "about ") + formatSignificant(distance, 2) +
         " mA apart at " + formatSignificant(volts, 4) + " V, closer than the table's " +
         formatSignificant(resolution, 2) + " mA shows: " +
         (fromModel ? "drawn from the model" : "their lines run together");
}

}  // namespace

TablePicture::TablePicture(const PlotView& view, PictureNames names) : view_(view), names_(std::move(names)) {}

TablePicture::~TablePicture() = default;

// Comes before the other steps, since they use reader_ without a null test. The caller's
// RecordReader is kept by pointer and must live until readRows() is done, which asks it for line
// numbers.
bool TablePicture::readHeader(RecordReader& records) {
  records_ = &records;
  reader_ = std::make_unique<CurveTableReader>(records);
  return reader_->readHeader();
}

std::size_t TablePicture::curveCount() const { return reader_->curveCount(); }

const TableProblem& TablePicture::problem() const { return reader_->problem(); }

void TablePicture::takeParameterFile(const ParameterFileRead& read) {
  if (read.status == ParameterFileRead::Status::absent) return;
  if (read.status == ParameterFileRead::Status::unreadable) {
    fileWarnings_.push_back(names_.parameterFile + ": warning: " + read.why + "; the picture shows no parameters");
    return;
  }
  if (!parametersMatchHeader(read.parameters, reader_->baseCurrents())) {
    fileWarnings_.push_back(names_.parameterFile + ": warning: its base currents are not the table's (edited " +
                            "since?); the picture shows no parameters");
    return;
  }
  // These stay set even if the rows later fail the check: they still go to nameCurves(), while
  // draw() shows them only when there is a model.
  parameters_ = read.parameters;
  check_ = std::make_unique<TableModelCheck>(*parameters_, curveCount());
}

bool TablePicture::readRows() {
  const std::size_t curves = curveCount();
  reducer_ = std::make_unique<CurveReducer>(curves);
  knees_ = std::make_unique<KneeRun>(curves);
  if (view_.loadLine) finder_ = std::make_unique<OperatingPointFinder>(*view_.loadLine, curves);
  // A limit given by the user is in force before the first row; the one for the knee view is found
  // midway through the rows.
  voltageLimit_ = view_.vceMax;
  if (voltageLimit_) reducer_->limitVoltages(*voltageLimit_);
  CurveTableReader& reader = *reader_;
  while (reader.nextRow()) {
    const double voltage = reader.voltage();
    const std::span<const double> currents = reader.currents();
    reducer_->addRow(voltage, currents);
    if (finder_) finder_->addRow(voltage, currents);
    if (check_) check_->addRow(records_->lineNumber(), voltage, currents);
    // hasTopRow_ lets the first drawable voltage in even if it is below the initial 0.0. With >=,
    // the later of two rows at the same voltage is kept.
    if (drawable(voltage) && (!hasTopRow_ || voltage >= topVoltage_)) {
      hasTopRow_ = true;
      topVoltage_ = voltage;
      topCurrents_.assign(currents.begin(), currents.end());
    }
    // The knee rows come before the grid: once they are in, the view of
    // the saturation region knows where it ends.
    if (knees_->addRow(voltage, currents) && view_.knee && !voltageLimit_ && knees_->lastKnee()) {
      voltageLimit_ = chooseAxisScale(reducer_->voltages().low, 2.0 * *knees_->lastKnee()).high;
      reducer_->limitVoltages(*voltageLimit_);
    }
  }
  if (reader.failed()) return false;
  settle();
  return true;
}

void TablePicture::settle() {
  const std::size_t curves = curveCount();
  // One unit of the last decimal place: 1 decimal gives 0.1 mA, 3 give 0.001 mA.
  const double resolution = 1.0 / powerOfTen(reader_->mostDecimals());
  // Asked once, after the last row: finish() itself steps on to the next expected row to find a
  // table that stops short.
  const bool made = check_ && check_->finish();
  if (check_ && !made) {
    fileWarnings_.push_back(names_.parameterFile + ": warning: did not make this table (" + check_->difference() +
                            "; edited since?): the picture is drawn from the table's points and shows no "
                            "parameters");
  }
  curveNames_ = nameCurves(reader_->baseCurrents(), parameters_);
  if (made) {
    model_ = std::make_unique<ModelCurves>(*parameters_, curves, check_->voltages());
    std::optional<double> limit = view_.vceMax;
    // Worked out afresh from the model's knee, not taken from voltageLimit_, which rests on the
    // table's rounded one: a knee of 0.23 V printed as 0.2 would ask for 0.4 V instead of 0.46 V.
    if (!limit && view_.knee && model_->lastKnee()) {
      limit = chooseAxisScale(check_->voltages().low, 2.0 * *model_->lastKnee()).high;
    }
    if (limit) model_->limitVoltages(*limit);
    axes_ = chooseAxes(model_->voltages(), model_->currents(), limit, view_.icMax);
    // The order matters: the limit shapes the axes, and sampling needs the finished current axis
    // for its scale in picture units per milliampere. A plot 400 high over 0 to 80 mA gives 5.
    model_->sample(layout().plotHeight / (axes_.current.high - axes_.current.low));
    if (view_.knee) kneePoints_ = model_->knees();
    if (view_.loadLine) {
      for (std::size_t curve = 0; curve < curves; ++curve) {
        if (const std::optional<CurvePoint> point = model_->operatingPoint(curve, *view_.loadLine)) {
          operatingPoints_.push_back({curve, *point});
        } else {
          ++missed_;
        }
      }
    }
    // The top of the whole table, even when the view ends lower, so the note speaks of the table
    // and not of the part shown.
    const double top = check_->voltages().high;
    std::vector<double> atTop(curves);
    for (std::size_t curve = 0; curve < curves; ++curve) atTop[curve] = model_->milliamperes(curve, top);
    note_ = resolutionNote(neighbourDistance(atTop), top, resolution, true);
    return;
  }
  axes_ = chooseAxes(*reducer_, voltageLimit_, view_.icMax);
  if (view_.knee) {
    const std::span<const CurvePoint> knees = knees_->knees();
    kneePoints_.assign(knees.begin(), knees.end());
  }
  if (finder_) {
    for (std::size_t curve = 0; curve < curves; ++curve) {
      const OperatingPointFinder::Result result = finder_->operatingPoint(curve);
      std::optional<CurvePoint> point;
      if (result.meeting == OperatingPointFinder::Meeting::found) {
        point = result.point;
      } else if (result.meeting == OperatingPointFinder::Meeting::severalCrossings) {
        // With several crossings the finder's point is not used; the curve's reduced line is
        // searched instead. If that gives none either, the curve counts as missed.
        point = crossingOnLine(*view_.loadLine, reducer_->line(curve));
      }
      if (point) {
        operatingPoints_.push_back({curve, *point});
      } else {
        ++missed_;
      }
    }
  }
  if (hasTopRow_) note_ = resolutionNote(neighbourDistance(topCurrents_), topVoltage_, resolution, false);
}

// Needs a readRows() that returned true. The content points into this object and is used up within
// the call.
void TablePicture::draw(SvgSink& sink) const {
  PictureContent content;
  content.tableName = names_.tableTitle;
  content.names = curveNames_;
  content.parameters = model_ ? &*parameters_ : nullptr;
  content.axes = axes_;
  content.knees = kneePoints_;
  content.loadLine = view_.loadLine ? &*view_.loadLine : nullptr;
  content.operatingPoints = operatingPoints_;
  content.note = note_;
  content.layout = layout();
  if (model_) {
    drawPicture(content, *model_, sink);
  } else {
    drawPicture(content, *reducer_, sink);
  }
}

std::vector<std::string> TablePicture::warnings() const {
  std::vector<std::string> lines;
  const LeftOutFields& leftOut = reader_->leftOut();
  // Drawn from the model, no curve misses a field of the table.
  if (leftOut.count > 0 && !model_) {
    std::string text = names_.table + ": warning: " + leftOutWords(leftOut) +
                       " left out of the curves (the first on line " + std::to_string(leftOut.firstLine) + ")";
    if (leftOut.voltages > 0) {
      text += "; " + plural(leftOut.voltages, "was a voltage, whose row is", "were voltages, whose rows are") +
              " not drawn";
    }
    lines.push_back(text);
  } else if (model_ ? !model_->hasPoints() : !reducer_->hasPoints()) {
    lines.push_back(names_.table + ": warning: the table has no point to draw");
  }
  lines.insert(lines.end(), fileWarnings_.begin(), fileWarnings_.end());
  if (view_.knee && !model_ && knees_->knees().empty()) {
    lines.push_back(names_.table + ": warning: no knee rows (a 0 V row, then one row per curve): --knee shows " +
                    "the whole table");
  }
  if (missed_ > 0) {
    lines.push_back(names_.table + ": warning: " + plural(missed_, "curve does", "curves do") +
                    " not meet the load line within the table");
  }
  return lines;
}

std::string TablePicture::operatingPointTable() const {
  if (!view_.loadLine) return {};
  std::string csv = "I_B (uA),V_CE (V),I_C (mA)\n";
  for (const OperatingPoint& op : operatingPoints_) {
    // NaN is the one value unequal to itself, so a curve without a known base current gets an
    // empty first field and its row begins with a comma. op.curve is the curve's index in the
    // table, which stays right when curves before it missed the load line.
    const double base = curveNames_[op.curve].microamperes;
    csv += (base == base ? formatSignificant(base, 12) : std::string()) + "," +
           formatSignificant(op.point.voltage, 6) + "," + formatSignificant(op.point.current, 6) + "\n";
  }
  return csv;
}

}  // namespace plot
