// The pattern parser and the formatter holding the subformats.
#include "text_format/message_format.h"

#include <map>
#include <vector>

#include "core/common/number_parsing.h"
#include "core/common/safe_assert.h"
#include "text_format/choice_subformat.h"
#include "text_format/concord_subformat.h"
#include "text_format/detail/text_utilities.h"
#include "text_format/detail/write_limit.h"
#include "text_format/ellipsis_subformat.h"
#include "text_format/error_subformat.h"
#include "text_format/number_subformat.h"
#include "text_format/path_ellipsis_subformat.h"
#include "text_format/simple_subformat.h"
#include "text_format/size_subformat.h"
#include "text_format/subformat.h"
#include "text_format/time_span_subformat.h"
#include "text_format/time_subformat.h"

namespace TextFormat {
namespace {

constexpr char16_t kQuote = u'\uF800';
constexpr uint32_t kLastField = 4;
// Reports one call may make; a hostile pattern fails a check at nearly every unit.
constexpr uint32_t kMaxReportsPerFormat = 16;

constexpr uint32_t kDateMode = 0;
constexpr uint32_t kTimeMode = 1;
constexpr uint32_t kDateTimeMode = 2;

// One open argument. Its fields are not held apart: the text being written ends with field 0
// of the outermost argument, then each open argument's "{" and the fields collected so far, so
// a nested argument's text lands in its parent's field where it is written, without a copy.
struct OpenArgument {
  size_t pattern_at;                       // the "{" in the pattern
  size_t text_at;                          // the "{" in the text being written
  std::array<size_t, kLastField + 1> starts;  // where fields 1 to `field` begin in that text
  uint32_t field;
};

// Reads `text[begin, end)` (up to a NUL in it) as Common::StringToUInt64 does in base 10. The
// field is read in place, and only when all its units can stand in a number: it may hold the
// text of nested arguments, and a "{" there ends the check at once, so deep nesting of bad
// indexes costs no more than the pattern's length.
bool ReadIndex(Common::String& text, size_t begin, size_t end, uint64_t& index) {
  for (size_t at = begin; at < end && text[at] != 0; ++at) {
    const char16_t unit = text[at];
    const bool can_stand = unit == u' ' || (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') ||
                           (unit >= u'A' && unit <= u'Z');
    if (!can_stand) return false;
  }
  const char16_t saved = end < text.size() ? text[end] : u'\0';
  if (end < text.size()) text[end] = u'\0';
  const bool read = Common::StringToUInt64(index, text.c_str() + begin, 10);
  if (end < text.size()) text[end] = saved;
  return read;
}

// Once the call's writing has ended: what the open arguments collected goes.
void DropOpenArguments(Common::String& text, const std::vector<OpenArgument>& open) {
  if (!open.empty()) text.resize(open.front().text_at);
}

class MessageFormatImpl final : public MessageFormat {
 public:
  MessageFormatImpl()
      : date_(kDateMode),
        time_(kTimeMode),
        date_time_(kDateTimeMode),
        ellipsis_(limit_),
        keywords_{{u"number", &number_},     {u"date", &date_},           {u"time", &time_},
                  {u"date_time", &date_time_}, {u"choice", &choice_},     {u"concord", &concord_},
                  {u"size", &size_},         {u"ellipsis", &ellipsis_},   {u"path_ellipsis", &path_ellipsis_},
                  {u"error", &error_},       {u"time_span", &time_span_}} {}

  Common::String Format(const Common::String& pattern, const Argument* arguments, uint32_t count) override;

 private:
  // Replaces `open`'s "{" and fields at the end of `text` by the argument's text, which counts
  // as output when `outermost`. False when the call may write nothing more.
  bool Close(Common::String& text, const OpenArgument& open, size_t field0_at, bool outermost,
             const Argument* arguments, uint32_t count);

  // What the call being made has written; the ellipsis subformat pads within it.
  Detail::WriteLimit limit_;
  SimpleSubformat simple_;
  NumberSubformat number_;
  TimeSubformat date_;
  TimeSubformat time_;
  TimeSubformat date_time_;
  ChoiceSubformat choice_;
  ConcordSubformat concord_;
  SizeSubformat size_;
  EllipsisSubformat ellipsis_;
  PathEllipsisSubformat path_ellipsis_;
  ErrorSubformat error_;
  TimeSpanSubformat time_span_;
  std::map<Common::String, Subformat*> keywords_;
};

Common::String MessageFormatImpl::Format(const Common::String& pattern, const Argument* arguments, uint32_t count) {
  const Common::SafeAssertReportLimit reports(kMaxReportsPerFormat, __FILE__, __LINE__);
  if (arguments == nullptr) count = 0;
  limit_.Reset();
  Common::String text;
  // Open arguments, outermost first: a heap stack, so deep nesting costs no call frames.
  std::vector<OpenArgument> open;
  size_t field0_at = 0;  // where the literal text before the next outermost argument begins
  bool quoting = false;  // only off when an argument opens or closes, so one flag serves all
  for (size_t at = 0; at < pattern.size(); ++at) {
    const char16_t unit = pattern[at];
    if (unit == kQuote) {
      quoting = !quoting;
      if (!open.empty()) text.push_back(unit);
      continue;
    }
    // Units inside an argument are its fields, which count when its text is written.
    if (quoting || (open.empty() && unit != u'{')) {
      if (open.empty() && limit_.Take(1) == 0) break;
      text.push_back(unit);  // also a lone "}" or ","
      continue;
    }
    if (unit == u'{') {
      OpenArgument& opened = open.emplace_back();
      opened.pattern_at = at;
      opened.text_at = text.size();
      opened.starts[1] = text.size() + 1;
      opened.field = 1;
      text.push_back(unit);
      continue;
    }
    OpenArgument& current = open.back();
    if (unit == u',') {
      if (current.field < kLastField) current.starts[++current.field] = text.size();
      continue;  // commas after the pattern field's start are dropped
    }
    if (unit == u'}') {
      if (!Close(text, current, field0_at, open.size() == 1, arguments, count)) {
        open.pop_back();
        break;
      }
      open.pop_back();
      if (open.empty()) field0_at = text.size();
      continue;
    }
    text.push_back(unit);
  }
  if (limit_.Reached()) {
    DropOpenArguments(text, open);
    return text;
  }
  if (open.empty()) return text;
  // The pattern ended inside an argument: its text from the outermost "{" stands as written.
  Common::SafeAssert("false", __FILE__, __LINE__);
  text.resize(open.front().text_at);
  for (size_t at = open.front().pattern_at; at < pattern.size(); ++at) {
    if (pattern[at] == kQuote) continue;
    if (limit_.Take(1) == 0) return text;
    text.push_back(pattern[at]);
  }
  return text;
}

bool MessageFormatImpl::Close(Common::String& text, const OpenArgument& open, size_t field0_at, bool outermost,
                              const Argument* arguments, uint32_t count) {
  const auto field_end = [&](uint32_t field) { return field < open.field ? open.starts[field + 1] : text.size(); };
  const size_t index_end = field_end(1);
  uint64_t index = 0;
  if (!ReadIndex(text, open.starts[1], index_end, index) || index >= count) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    text.resize(index_end);  // "{" and field 1 stay; type, style and pattern go
    text.push_back(u'}');
    return !outermost || limit_.TakeGrowth(text, open.text_at);
  }
  ArgumentFields fields;
  if (outermost) fields[0].assign(text, field0_at, open.text_at - field0_at);
  for (uint32_t field = 1; field <= open.field; ++field) {
    fields[field].assign(text, open.starts[field], field_end(field) - open.starts[field]);
  }
  text.resize(open.text_at);
  Subformat* subformat = &simple_;
  if (open.field > 1) {
    Common::String keyword = fields[2];
    Detail::TrimBlanks(keyword);
    const auto found = keywords_.find(keyword);
    if (found == keywords_.end()) {
      Common::SafeAssert("false", __FILE__, __LINE__);
      return true;
    }
    subformat = found->second;
  }
  if (outermost) {
    const size_t from = text.size();
    subformat->Format(text, arguments[index], fields);
    return limit_.TakeGrowth(text, from) && !limit_.Reached();
  }
  // A nested argument's text is a text of its own, so an ellipsis pads only that. It is not
  // output yet: it counts against the nested allowance, as each copy of it up the nesting costs.
  Common::String nested;
  limit_.Use(Detail::WriteLimit::Allowance::kNested);
  subformat->Format(nested, arguments[index], fields);
  const bool whole = limit_.TakeGrowth(nested, 0) && !limit_.Reached();
  limit_.Use(Detail::WriteLimit::Allowance::kOutput);
  text.append(nested);
  return whole;
}

}  // namespace

std::unique_ptr<MessageFormat> CreateMessageFormat() { return std::make_unique<MessageFormatImpl>(); }

}  // namespace TextFormat
