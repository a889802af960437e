// recio/format/statements/list_input.cpp: the values of a list-directed READ, over its records.
#include "recio/format/statements/list_input.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "recio/format/editing/input_editing.h"
#include "recio/format/statements/formatted_input.h"
#include "recio/format/statements/item_kind.h"
#include "recio/format/statements/statement_in_progress.h"
#include "recio/format/templates/decimal_digit.h"
#include "recio/units/error_codes.h"

namespace recio::detail {

namespace {

enum class ListValue : std::uint8_t { value, null, ended };

bool isBlank(char c) { return c == ' ' || c == '\t'; }
// What ends a value written without quotes.
bool endsValue(char c) { return isBlank(c) || c == ',' || c == '/'; }

// The character in a column of the current record (a wide tab's blanks are
// counted, not held).
char columnAt(const RecordBuffer& record, std::size_t column) {
  if (record.unheld.empty()) return record.data[column];
  char c;
  record.copyColumns(column, 1, &c);
  return c;
}

// Moves past blanks to the next character that is not one, taking records
// as they end: the end of a record is a blank too.
std::int32_t skipBlanks(StatementInProgress& state) {
  RecordBuffer& record = state.record;
  for (;;) {
    while (record.position < record.length && isBlank(columnAt(record, record.position))) ++record.position;
    if (record.position < record.length) return 0;
    if (std::int32_t rc = nextInputRecord(state)) return rc;
  }
}

// A value between quotes, from its opening quote on, into `field`; it goes
// on over the end of its record.
std::int32_t takeQuotedValue(StatementInProgress& state) {
  RecordBuffer& record = state.record;
  RecordBuffer& field = state.field;
  const char quote = columnAt(record, record.position++);
  for (;;) {
    if (record.position >= record.length) {
      if (std::int32_t rc = nextInputRecord(state)) return rc;
      continue;
    }
    const char c = columnAt(record, record.position++);
    if (c == quote) {
      if (record.position >= record.length || columnAt(record, record.position) != quote) return 0;
      ++record.position;  // a doubled quote stands for one
    }
    if (std::int32_t rc = field.append(&c, 1)) return rc;
  }
}

// A value without quotes, up to the next blank, comma, slash or the end of
// its record, into `field`.
std::int32_t takePlainValue(StatementInProgress& state, std::size_t from) {
  RecordBuffer& record = state.record;
  std::size_t end = from;
  while (end < record.length && !endsValue(columnAt(record, end))) ++end;
  if (std::int32_t rc = state.field.prepareAppend(end - from)) return rc;
  record.copyColumns(from, end - from, state.field.cursor());
  state.field.advance(end - from);
  record.position = end;
  return 0;
}

std::int32_t takeValue(StatementInProgress& state) {
  state.field.clear();
  const char first = columnAt(state.record, state.record.position);
  state.listInput.quoted = first == '\'' || first == '"';
  if (state.listInput.quoted) return takeQuotedValue(state);
  return takePlainValue(state, state.record.position);
}

// The next value for an element: a value (its text in `field`), a null
// value, or the end a slash made.
std::int32_t nextValue(StatementInProgress& state, ListValue& next) {
  StatementInProgress::ListInput& in = state.listInput;
  RecordBuffer& record = state.record;
  if (in.ended) {
    next = ListValue::ended;
    return 0;
  }
  if (in.repeatsLeft > 0) {
    --in.repeatsLeft;
    next = in.repeatIsNull ? ListValue::null : ListValue::value;
    return 0;
  }
  for (;;) {
    if (std::int32_t rc = skipBlanks(state)) return rc;
    const char c = columnAt(record, record.position);
    if (c == '/') {
      ++record.position;
      in.ended = true;
      next = ListValue::ended;
      return 0;
    }
    if (c != ',') break;
    ++record.position;
    // The comma after a value parts it from the next; any other stands
    // after nothing, a null value.
    if (!in.afterValue) {
      next = ListValue::null;
      return 0;
    }
    in.afterValue = false;
  }
  in.afterValue = true;

  // r*c or r*: digits and a star.
  std::size_t star = record.position;
  while (star < record.length && isDigit(columnAt(record, star))) ++star;
  if (star > record.position && star < record.length && columnAt(record, star) == '*') {
    std::size_t repeat = 0;
    for (std::size_t i = record.position; i < star; ++i) {
      // A count beyond any list of items is as good as the largest.
      repeat = std::min<std::size_t>(repeat * 10 + static_cast<std::size_t>(columnAt(record, i) - '0'),
                                     std::numeric_limits<std::uint32_t>::max());
    }
    if (repeat == 0) return ILLEGAL_REPEAT_COUNT;
    record.position = star + 1;
    in.repeatsLeft = repeat - 1;
    in.repeatIsNull = record.position >= record.length || endsValue(columnAt(record, record.position));
    if (in.repeatIsNull) {
      next = ListValue::null;
      return 0;
    }
  }
  next = ListValue::value;
  return takeValue(state);
}

}  // namespace

void startListInput(StatementInProgress& state) { state.listInput = StatementInProgress::ListInput{}; }

std::int32_t readListElement(StatementInProgress& state, const DataItem& item, void* element) {
  const std::uint32_t typeClass = typeClassOf(item.kind);
  const std::size_t size = elementSize(item);
  const bool real = typeClass == TYPE_REAL && size == sizeof(double);
  const bool integer = typeClass == TYPE_INTEGER && size == sizeof(std::int32_t);
  const bool character = typeClass == TYPE_CHARACTER && !isConstant(item.kind);
  if (!real && !integer && !character) return TYPE_MISMATCH;

  ListValue next = ListValue::ended;
  if (std::int32_t rc = nextValue(state, next)) return rc;
  if (next != ListValue::value) return 0;
  const std::string_view text(state.field.data.get(), state.field.length);
  if (character) {
    characterFromText(text, static_cast<char*>(element), item.length);
    return 0;
  }
  // A number is never written between quotes.
  if (state.listInput.quoted) return ILLEGAL_NUMERIC_CHARACTER;
  if (real) return realFromText(text, 0, static_cast<double*>(element));
  return integerFromText(text, static_cast<std::int32_t*>(element));
}

}  // namespace recio::detail
