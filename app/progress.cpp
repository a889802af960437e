// app/progress.cpp: when to read the clock, when to show, and the line itself.
#include "app/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace bjt {

namespace {

constexpr std::int64_t SHOW_AFTER_MS = 1000;   // a table done sooner shows nothing
constexpr std::int64_t UPDATE_EVERY_MS = 250;  // a few times a second
constexpr std::int64_t CHECK_EVERY_MS = 20;    // the aim for the distance between clock reads
constexpr std::uint64_t MAX_STRIDE = std::uint64_t{1} << 32;

void writeError(const std::string& text) {
  platform::Platform& os = platform::current();
  (void)os.writeFile(os.standardHandle(platform::StandardStream::error), text.data(), text.size());
}

}  // namespace

void ProgressLine::start(double V_CEMax) {
  *this = ProgressLine{};
  V_CEMax_ = V_CEMax;
  platform::Platform& os = platform::current();
  if (!os.isTerminal(platform::StandardStream::error)) return;
  started_ = lastCheck_ = os.steadyMilliseconds();
  nextRowCheck_ = 1;
}

void ProgressLine::checkRows(double V_CE) {
  const std::int64_t now = platform::current().steadyMilliseconds();
  const std::int64_t sinceCheck = now - lastCheck_;
  lastCheck_ = now;
  if (sinceCheck < CHECK_EVERY_MS / 2 && rowStride_ < MAX_STRIDE) {
    rowStride_ *= 2;
  } else if (sinceCheck > CHECK_EVERY_MS * 2 && rowStride_ > 1) {
    rowStride_ /= 2;
  }
  nextRowCheck_ = rows_ + rowStride_;
  if (now - started_ >= SHOW_AFTER_MS && (shownLength_ == 0 || now - lastShown_ >= UPDATE_EVERY_MS)) {
    lastShown_ = now;
    show(V_CE);
  }
}

void ProgressLine::show(double V_CE) {
  // Kept well inside 80 columns: a line that wraps cannot be taken back by CR.
  char text[96];
  const int length = std::snprintf(text, sizeof text, "%llu rows written, V_CE %.5g V of %.5g V",
                                   static_cast<unsigned long long>(rows_), V_CE, V_CEMax_);
  if (length <= 0) return;
  std::string line = "\r";
  line.append(text, std::min(static_cast<std::size_t>(length), sizeof text - 1));
  const std::size_t shown = line.size() - 1;
  // Blanks over what is left of a longer line before.
  if (shownLength_ > shown) line.append(shownLength_ - shown, ' ');
  shownLength_ = shown;
  writeError(line);
}

void ProgressLine::finish() {
  if (shownLength_ == 0) return;
  std::string erase(shownLength_ + 2, ' ');
  erase.front() = erase.back() = '\r';
  writeError(erase);
  shownLength_ = 0;
}

}  // namespace bjt
