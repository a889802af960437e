// recio/units/runtime_options.cpp: ZEPHRA_RT_FLAGS and TABSIZE.
#include "recio/units/runtime_options.h"

#include <cstddef>
#include <string>

#include "platform/platform.h"
#include "platform/shown_text.h"
#include "recio/units/option_reading.h"

namespace recio::detail {

namespace {

constexpr char BLANK = ' ';

enum class Switch {
  defaultCarriage,
  vaxNames,
  unixNames,
  noLeadZero,
  printStop,
  noUnit9,
  connectUnit9,
  macEol,
  dosEol,
  unixEol,
  hexUppercase,
  // Known, so that it draws no warning, but nothing here depends on it
  // (runtime_options.h says why).
  withoutEffect,
};

struct SwitchName {
  std::string_view name;
  Switch which;
};

// Compared in this order, each as a prefix of the text that follows: a name
// needs nothing after it, so "-doseol-maceol" is two switches.
constexpr SwitchName SWITCHES[] = {
    {"-defaultcarriage", Switch::defaultCarriage},
    {"-fileprompt", Switch::withoutEffect},
    {"-vaxnames", Switch::vaxNames},
    {"-unixnames", Switch::unixNames},
    {"-bigendian", Switch::withoutEffect},
    {"-littleendian", Switch::withoutEffect},
    {"-noleadzero", Switch::noLeadZero},
    {"-reclen32", Switch::withoutEffect},
    {"-qx7nlexts", Switch::withoutEffect},
    {"-printstop", Switch::printStop},
    {"-nounit9", Switch::noUnit9},
    {"-connectunit9", Switch::connectUnit9},
    {"-maceol", Switch::macEol},
    {"-doseol", Switch::dosEol},
    {"-unixeol", Switch::unixEol},
    {"-hex_uppercase", Switch::hexUppercase},
};

// A later switch overrides an earlier one that sets the same thing: the
// terminator bytes, unit 9, the form of default file names.
void apply(Switch which, RuntimeOptions& options) {
  switch (which) {
    case Switch::defaultCarriage: options.defaultCarriage = true; break;
    case Switch::vaxNames: options.vaxNames = true; break;
    case Switch::unixNames: options.vaxNames = false; break;
    case Switch::noLeadZero: options.noLeadZero = true; break;
    case Switch::printStop: options.printStop = true; break;
    case Switch::noUnit9: options.noUnit9 = true; break;
    case Switch::connectUnit9: options.noUnit9 = false; break;
    case Switch::macEol:
      options.recordTerminator = CARRIAGE_RETURN;
      options.terminatorCompanion = LINE_FEED;
      break;
    case Switch::dosEol:
    case Switch::unixEol:
      options.recordTerminator = LINE_FEED;
      options.terminatorCompanion = CARRIAGE_RETURN;
      break;
    case Switch::hexUppercase: options.hexUppercase = true; break;
    case Switch::withoutEffect: break;
  }
}

// The token as every text from outside is shown (platform/shown_text.h):
// an escape sequence that would reach the terminal, a NUL or a byte of
// another encoding as \xNN, a long token cut, with its length said.
void warnUnknown(std::string_view token) {
  std::string line = "Warning: unknown runtime option " + platform::shownText(token);
  line += LINE_FEED;
  platform::Platform& os = platform::current();
  (void)os.writeFile(os.standardHandle(platform::StandardStream::error), line.data(), line.size());
}

RuntimeOptions processOptions;

// The value held in a buffer of 20 bytes with its terminating NUL.
constexpr std::size_t TAB_SIZE_TEXT_MAX = 19;

std::int32_t parseTabSize(const std::string& text) {
  if (text.empty() || text.size() > TAB_SIZE_TEXT_MAX) return DEFAULT_TAB_SIZE;
  std::size_t at = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    at = 1;
  }
  std::int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // A number beyond 32 bits is no usable distance: the default stands.
    if (value > INT32_MAX) return DEFAULT_TAB_SIZE;
  }
  if (negative && value != 0) return DEFAULT_TAB_SIZE;
  return static_cast<std::int32_t>(value);
}

}  // namespace

void parseRuntimeOptions(std::string_view value, RuntimeOptions& options) {
  std::size_t at = 0;
  // Only 0x20 separates switches; a tab belongs to the token it touches.
  auto skipBlanks = [&] {
    while (at < value.size() && value[at] == BLANK) ++at;
  };
  skipBlanks();
  while (at < value.size()) {
    std::string_view rest = value.substr(at);
    bool known = false;
    for (const SwitchName& entry : SWITCHES) {
      if (rest.starts_with(entry.name)) {
        apply(entry.which, options);
        at += entry.name.size();
        known = true;
        break;
      }
    }
    if (!known) {
      std::size_t end = rest.find(BLANK);
      std::string_view token = rest.substr(0, end);
      warnUnknown(token);
      at += token.size();
    }
    skipBlanks();
  }
}

}  // namespace recio::detail

namespace recio {

using detail::processOptions;

const RuntimeOptions& runtimeOptions() { return processOptions; }

void loadRuntimeOptions() {
  if (processOptions.loaded) return;
  // Set first: whatever happens below, the variable is read once.
  processOptions.loaded = true;
  processOptions.noUnit9 = true;
  std::string value;
  if (!platform::current().environmentVariable("ZEPHRA_RT_FLAGS", value)) value.clear();
  detail::parseRuntimeOptions(value, processOptions);
}

}  // namespace recio

namespace recio::detail {

std::int32_t readTabSize() {
  if (!processOptions.tabSizeRead) {
    processOptions.tabSizeRead = true;
    std::string text;
    processOptions.tabSize =
        platform::current().environmentVariable("TABSIZE", text) ? parseTabSize(text) : DEFAULT_TAB_SIZE;
  }
  return processOptions.tabSize;
}

void forgetRuntimeOptions() { processOptions = RuntimeOptions{}; }

}  // namespace recio::detail
