// examples/station_means.cpp: free-form records read list-directed, and a table of their means.
//
// Writes stations.txt, a log in free form (a station's name, how many
// readings it has, then the readings, in any layout), then reads it back
// station by station until the end of the file: the name and the count
// first, then as many readings as the count says, in one READ given in
// three calls. A reading left out (two commas) is missing; a station whose
// readings cannot be read is said so, and the program goes on with the next
// record. It writes means.txt, one row per station, and ends by returning
// from main, which closes the units still open. Run in an empty directory,
// it leaves stations.txt and
//
//   means.txt   "station       n    mean", then one row per station:
//               "North ridge   3   13.25", "Valley        2    9.50",
//               "South, lake   2   10.50  (1 missing)", "Plain         1    4.50"
//
// and prints on standard output " Hill: Illegal character in numeric input",
// " Stations:           5  with a mean:           4" and
// " The first again: North ridge".
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "recio/recio.h"

namespace {

using recio::FormatDesignation;
using recio::UnitDesignation;

constexpr std::int32_t LOG_UNIT = 30;
constexpr std::int32_t TABLE_UNIT = 31;

// A name between quotes may hold blanks and commas; a value left out between
// two commas is a null value; r*c repeats a value; a record may go on in the next.
constexpr std::string_view LOG[] = {
    "'North ridge' 3  12.5, 13 14.25",
    "Valley 2 2*9.5",
    "'South, lake' 3 1e1,, 11",
    "Hill 2 7 x",
    "Plain 1",
    "   4.5",
};

// A station's name as the program keeps it: twelve characters, blank-padded.
using Name = std::array<char, 12>;
std::string_view text(const Name& name) { return std::string_view(name.data(), name.size()); }
std::string_view trimmed(const Name& name) { return text(name).substr(0, text(name).find_last_not_of(' ') + 1); }

}  // namespace

int main() {
  recio::openStatement(LOG_UNIT, "stations.txt", {.status = recio::OpenStatus::replace});
  for (std::string_view line : LOG) recio::write(UnitDesignation::unit(LOG_UNIT), FormatDesignation::of("(a)"), line);
  recio::closeStatement(LOG_UNIT);

  // The log must be there, and is only read.
  const recio::OpenOptions readOnly{.status = recio::OpenStatus::old, .action = recio::OpenAction::read};
  if (const std::int32_t rc = recio::executeOpen(LOG_UNIT, "stations.txt", readOnly)) {
    recio::write(UnitDesignation::defaultUnit(), FormatDesignation::listDirected(), "stations.txt:",
                 recio::errorMessage(rc));
    return 1;
  }
  recio::openStatement(TABLE_UNIT, "means.txt",
                       {.status = recio::OpenStatus::replace, .action = recio::OpenAction::write});
  static const recio::KeptFormat row("(a12,i3,f8.2)");
  static const recio::KeptFormat rowWithMissing("(a12,i3,f8.2,\"  (\",i0,\" missing)\")");
  recio::write(UnitDesignation::unit(TABLE_UNIT), FormatDesignation::of("(\"station       n    mean\")"));

  const auto log = UnitDesignation::unit(LOG_UNIT);
  const auto list = FormatDesignation::listDirected();
  std::int32_t stations = 0, withMean = 0;
  for (;;) {
    Name name;
    name.fill(' ');
    std::int32_t count = 0;
    const recio::DataItem head[] = {recio::item(std::span(name)), recio::item(count)};
    // The statement's first call: the end of the file ends the loop.
    const std::int32_t begun =
        recio::executeRead({.begin = true, .end = false, .unit = log, .format = list, .items = head});
    if (begun == recio::Code::readPastEndOfFile) break;
    std::vector<double> readings(static_cast<std::size_t>(count > 0 ? count : 0),
                                 std::numeric_limits<double>::quiet_NaN());
    const recio::DataItem values[] = {recio::item(std::span(readings))};
    (void)recio::executeRead({.begin = false, .end = false, .unit = log, .format = list, .items = values});
    // The end call returns the statement's status, whichever call failed.
    const std::int32_t rc = recio::executeRead({.begin = false, .end = true, .unit = log, .format = list});
    ++stations;
    if (rc != 0) {
      recio::write(UnitDesignation::defaultUnit(), list, trimmed(name), ": ", recio::errorMessage(rc));
      continue;
    }
    double sum = 0;
    std::int32_t read = 0;
    for (double reading : readings) {
      if (std::isnan(reading)) continue;
      sum += reading;
      ++read;
    }
    const std::int32_t missing = count - read;
    if (read == 0) continue;
    ++withMean;
    const double mean = sum / read;
    if (missing == 0) {
      recio::write(UnitDesignation::unit(TABLE_UNIT), row.designation(), text(name), read, mean);
    } else {
      recio::write(UnitDesignation::unit(TABLE_UNIT), rowWithMissing.designation(), text(name), read, mean, missing);
    }
  }

  recio::write(UnitDesignation::defaultUnit(), list, "Stations:", stations, " with a mean:", withMean);
  // Back to the first record, for its name once more.
  recio::rewindStatement(LOG_UNIT);
  Name first;
  recio::read(log, list, std::span(first));
  recio::write(UnitDesignation::defaultUnit(), list, "The first again: ", trimmed(first));
  // Both units are still open: the end of main closes them, means.txt complete.
  return 0;
}
