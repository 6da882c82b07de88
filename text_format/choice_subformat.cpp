// Case lists read unit by unit, and the comparison of a case's limit with the argument.
#include "text_format/choice_subformat.h"

#include <cmath>

#include "core/common/safe_assert.h"
#include "text_format/detail/text_utilities.h"

namespace TextFormat {
namespace {

// Splits a choice style into cases in one pass and writes the first case that yields text.
// FormatCases collects limit, operators and text, and hands each finished case to the virtual
// ApplyCase, so a derived class can change what a match means and keep the same reading. The base
// ApplyCase asks CaseMatches, which parses the limit and orders it against the argument through
// the Compare overloads.
constexpr char16_t kQuote = u'\uF800';
constexpr char16_t kAtMost = u'\u2264';

// Within a case the field only moves forward, from limit to operators to text; the bar that ends a
// case sets it back to the limit.
enum class CaseField { kLimit, kOperators, kText };

enum class Order { kBelow, kEqual, kAbove };  // the limit against the value

Order Compare(int64_t limit, int64_t value) {
  if (limit < value) return Order::kBelow;
  return limit == value ? Order::kEqual : Order::kAbove;
}

// Both early tests keep the cast below from changing the value. Without them a limit of -1 would
// equal the argument 2^64 - 1.
Order Compare(int64_t limit, uint64_t value) {
  if (limit < 0 || value > static_cast<uint64_t>(INT64_MAX)) return Order::kBelow;
  return Compare(limit, static_cast<int64_t>(value));
}

// Exact, also where the limit has no double of its own.
Order Compare(int64_t limit, double value) {
  // NaN must be settled first: both comparisons below are false for it, and converting it to an
  // integer is undefined. As kEqual it matches "#" at every limit.
  if (std::isnan(value)) return Order::kEqual;
  // Rounding keeps order, so a difference here is final, and only a tie needs the integer
  // comparison. The limit 9007199254740993 rounds to 9007199254740992; against that value it ties,
  // and the last line then finds it above.
  const double rounded = static_cast<double>(limit);
  if (rounded < value) return Order::kBelow;
  if (rounded > value) return Order::kAbove;
  // The value is a whole number within [-2^63, 2^63]; only 2^63 has no int64_t.
  if (value >= 9223372036854775808.0) return Order::kBelow;
  return Compare(limit, static_cast<int64_t>(value));
}

void Append(ChoiceCase& choice, CaseField field, char16_t unit) {
  switch (field) {
    case CaseField::kLimit:
      choice.limit.push_back(unit);
      return;
    case CaseField::kOperators:
      choice.operators.push_back(unit);
      return;
    case CaseField::kText:
      choice.text.push_back(unit);
      return;
  }
}

}  // namespace

void ChoiceSubformat::Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) {
  FormatCases(output, argument, fields[3]);
}

// The kind is checked once before any case is read, so an unsupported argument is reported once
// and not for each case.
void ChoiceSubformat::FormatCases(Common::String& output, const Argument& argument, const Common::String& style) {
  if (!Detail::IsNumberArgument(argument) && !Detail::IsTextArgument(argument)) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    return;
  }
  ChoiceCase choice;
  CaseField field = CaseField::kLimit;
  bool quoting = false;
  for (const char16_t unit : style) {
    if (unit == kQuote) {
      // A quote right after the operators starts the text, so a quoted "#" or ">" there is written
      // and not taken as another operator.
      if (field == CaseField::kOperators) field = CaseField::kText;
      quoting = !quoting;
      continue;
    }
    // Quoted units skip the switch, so a quoted "|" does not end the case and a quoted blank in
    // the limit is kept.
    if (quoting) {
      Append(choice, field, unit);
      continue;
    }
    switch (unit) {
      case u'<':
        // "<" is an operator only directly after the limit. In "0#<b>" it starts the text "<b>",
        // whereas ">" or "#" in that place would be a second operator.
        if (field == CaseField::kLimit) {
          choice.operators.push_back(unit);
          field = CaseField::kOperators;
        } else {
          choice.text.push_back(unit);
          field = CaseField::kText;
        }
        continue;
      case u' ':
        // Blanks in the limit are dropped, so " 1 #one" has the limit "1". After an operator a
        // blank belongs to the text.
        if (field == CaseField::kLimit) continue;
        choice.text.push_back(unit);
        field = CaseField::kText;
        continue;
      case u'#':
      case u'>':
      case kAtMost:
        if (field == CaseField::kText) {
          choice.text.push_back(unit);
        } else {
          choice.operators.push_back(unit);
          field = CaseField::kOperators;
        }
        continue;
      case u'|': {
        // Before any operator a bar does not end the case: "1|2#x" is one case whose limit is
        // "1|2".
        if (field == CaseField::kLimit) {
          choice.limit.push_back(unit);
          continue;
        }
        // A separate text shows whether this case wrote something, as the output may already hold
        // earlier text. A match with an empty text does not stop the search: "0#|0#none" writes
        // "none" for 0.
        Common::String text;
        ApplyCase(text, argument, choice);
        if (!text.empty()) {
          output.append(text);
          return;
        }
        choice = ChoiceCase();
        field = CaseField::kLimit;
        quoting = false;
        continue;
      }
      default:
        if (field == CaseField::kOperators) {
          choice.text.push_back(unit);
          field = CaseField::kText;
        } else {
          Append(choice, field, unit);
        }
        continue;
    }
  }
  // The last case has no bar after it, so it is applied here.
  ApplyCase(output, argument, choice);
}

void ChoiceSubformat::ApplyCase(Common::String& output, const Argument& argument, const ChoiceCase& choice) {
  if (CaseMatches(argument, choice.limit, choice.operators)) output.append(choice.text);
}

bool ChoiceSubformat::CaseMatches(const Argument& argument, const Common::String& limit_text,
                                  const Common::String& operators) {
  int64_t limit = 0;
  if (!Detail::ParseInt64(limit_text, limit)) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    return false;
  }
  // The order is that of the limit against the argument, so "1<many" matches 2 because 1 is below
  // 2.
  Order order = Order::kEqual;
  switch (argument.Kind()) {
    case ArgumentKind::kDouble:
      order = Compare(limit, argument.GetDouble());
      break;
    case ArgumentKind::kSigned:
      order = Compare(limit, argument.GetSigned());
      break;
    case ArgumentKind::kUnsigned:
      order = Compare(limit, argument.GetUnsigned());
      break;
    case ArgumentKind::kText:
      order = Compare(limit, static_cast<uint64_t>(argument.GetText().size()));
      break;
    case ArgumentKind::kDateTime:
    case ArgumentKind::kError:
    case ArgumentKind::kGuid:
      Common::SafeAssert("false", __FILE__, __LINE__);
      break;
  }
  // Operators are alternatives, and one match is enough: "1<#some" matches 1 through "#" and
  // larger values through "<".
  for (const char16_t op : operators) {
    bool matches = false;
    switch (op) {
      case u'#':
      case kAtMost:
        matches = order == Order::kEqual;
        break;
      case u'<':
        matches = order == Order::kBelow;
        break;
      case u'>':
        matches = order == Order::kAbove;
        break;
      default:
        Common::SafeAssert("false", __FILE__, __LINE__);
        continue;
    }
    if (matches) return true;
  }
  return false;
}

}  // namespace TextFormat
