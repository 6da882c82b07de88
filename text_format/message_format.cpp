// The pattern parser and the formatter holding the subformats.
#include "text_format/message_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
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
// Units reserved for the text beyond its pattern's length.
constexpr size_t kTextSlack = 32;
// Open arguments a formatter keeps between calls.
constexpr size_t kKeptOpen = 64;

constexpr uint32_t kDateMode = 0;
constexpr uint32_t kTimeMode = 1;
constexpr uint32_t kDateTimeMode = 2;

// A piece of a nested argument's text: a run of the call's unit store, or the text of an
// argument nested in it, which stays where it was written.
struct Piece {
  bool nested;    // `at` is the index of a nested text, else the first unit of the run
  size_t at;
  size_t length;  // the run's units; 0 for a nested text
};

// A nested argument's text as pieces, so that the argument around it can take it whole: a
// choice does where the text can neither end a case nor toggle quoting, and a linear nesting
// then costs linear work however deep.
struct NestedText {
  std::vector<Piece> pieces;
  size_t length = 0;       // its units
  char16_t first = 0;      // its first unit, when it has one
  bool has_bar = false;    // a "|" among them
  bool has_quote = false;  // a U+F800 among them
};

// A nested text standing in a field of the open argument around it, after the field's units
// before `at` in the text being written.
struct Child {
  uint32_t field;
  size_t at;
  size_t text;
};

// One open argument. Its own units are not held apart: the text being written ends with field 0
// of the outermost argument, then each open argument's "{" and the units of the fields collected
// so far; the texts of the arguments nested in it are its children.
struct OpenArgument {
  size_t pattern_at;                       // the "{" in the pattern
  size_t text_at;                          // the "{" in the text being written
  std::array<size_t, kLastField + 1> starts;  // where fields 1 to `field` begin in that text
  uint32_t field;
  std::vector<Child> children;             // in the order they stand
};

// Whether `unit` can stand in an index as Common::StringToUInt64 reads it in base 10.
bool CanStandInIndex(char16_t unit) {
  return unit == u' ' || (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') ||
         (unit >= u'A' && unit <= u'Z');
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
  static constexpr size_t kNone = SIZE_MAX;

  // Replaces `open`'s "{" and fields at the end of `text` by the argument's text: written there
  // when `outermost`, else kept as a nested text whose index goes to `made` (kNone for none).
  // False when the call may write nothing more.
  bool Close(Common::String& text, const OpenArgument& open, size_t field0_at, bool outermost,
             const Argument* arguments, uint32_t count, size_t& made);
  // The choice's case picked over the pieces of its style; false when the call may write
  // nothing more.
  bool PickCase(const Common::String& text, const OpenArgument& open, const Argument& argument, size_t& made);

  // The units of `text[begin, end)` and the children of `open` in `field` among them, as pieces;
  // the units are copied to the unit store.
  std::vector<Piece> FieldPieces(const Common::String& text, const OpenArgument& open, uint32_t field, size_t begin,
                                 size_t end);
  // A nested text of `pieces`, its length and marks summed; its index.
  size_t MakeText(std::vector<Piece> pieces);
  size_t MakeText(const Common::String& units);
  // Calls `visit` with each unit of nested text `index` in order until it answers false; false
  // then. Every unit visited counts against the nested allowance: false when it is spent.
  template <typename Visit>
  bool VisitUnits(size_t index, Visit visit);
  // Calls `run(at, length)` with each run of units_ that nested text `index` is made of, in
  // order and without recursion, until it answers false; false then.
  template <typename Run>
  bool VisitRuns(size_t index, Run run) const;
  // The field's units, its nested texts' units among them; false when the nested allowance is
  // spent.
  bool AppendField(Common::String& out, const Common::String& text, const OpenArgument& open, uint32_t field,
                   size_t begin, size_t end);
  // Reads field 1 as Common::StringToUInt64 does in base 10, up to a NUL in it, only when all its
  // units can stand in a number: a nested text there is read only as far as its first unit that
  // cannot, so deep nesting of bad indexes costs no more than the pattern's length.
  bool ReadIndex(const Common::String& text, const OpenArgument& open, size_t end, uint64_t& index, bool& spent);
  // Appends nested text `index` to `out`, at most `most` units of it.
  void Flatten(Common::String& out, size_t index, size_t most) const;

  // What the call being made has written; the ellipsis subformat pads within it.
  Detail::WriteLimit limit_;
  // The call's nested texts and the units of their runs.
  std::vector<NestedText> texts_;
  Common::String units_;
  // The call's open arguments, kept for the next call.
  std::vector<OpenArgument> open_;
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

// Reads a choice's style as ChoiceSubformat::FormatCases does, unit by unit, and takes a nested
// text whole where its units would all go to the case's text unchanged. The picked case's text
// is kept as pieces.
class CaseReader {
 public:
  CaseReader(const Common::String& units, const Argument& argument) : units_(units), argument_(argument) {}

  bool Picked() const { return picked_; }

  // Where the case's text is read, or where its operators are and the text's first unit starts the
  // case's text, a text without U+F800 (and without "|" unless quoted) goes to the case's text as
  // it is.
  bool TakesWhole(const NestedText& nested) const {
    if (nested.length == 0) return true;
    if (nested.has_quote || (!quoting_ && nested.has_bar)) return false;
    if (field_ == CaseField::kText) return true;
    const char16_t first = nested.first;
    return field_ == CaseField::kOperators && first != u'#' && first != u'>' && first != kAtMost;
  }
  void TakeWhole(size_t index, const NestedText& nested) {
    if (nested.length == 0) return;
    field_ = CaseField::kText;
    text_.push_back({true, index, 0});
    length_ += nested.length;
    has_bar_ = has_bar_ || nested.has_bar;
  }

  // Reads the store's unit at `at`; true once a case is picked.
  bool Read(size_t at) {
    const char16_t unit = units_[at];
    if (unit == kQuote) {
      if (field_ == CaseField::kOperators) field_ = CaseField::kText;
      quoting_ = !quoting_;
      return false;
    }
    if (quoting_) {
      Append(at);
      return false;
    }
    switch (unit) {
      case u'<':
        if (field_ == CaseField::kLimit) {
          operators_.push_back(unit);
          field_ = CaseField::kOperators;
        } else {
          PushText(at);
          field_ = CaseField::kText;
        }
        return false;
      case u' ':
        if (field_ == CaseField::kLimit) return false;
        PushText(at);
        field_ = CaseField::kText;
        return false;
      case u'#':
      case u'>':
      case kAtMost:
        if (field_ == CaseField::kText) {
          PushText(at);
        } else {
          operators_.push_back(unit);
          field_ = CaseField::kOperators;
        }
        return false;
      case u'|':
        if (field_ == CaseField::kLimit) {
          limit_.push_back(unit);
          return false;
        }
        if (ChoiceSubformat::CaseMatches(argument_, limit_, operators_) && length_ != 0) {
          picked_ = true;
          return true;
        }
        limit_.clear();
        operators_.clear();
        text_.clear();
        length_ = 0;
        has_bar_ = false;
        field_ = CaseField::kLimit;
        quoting_ = false;
        return false;
      default:
        if (field_ == CaseField::kOperators) {
          PushText(at);
          field_ = CaseField::kText;
        } else {
          Append(at);
        }
        return false;
    }
  }

  // The end of the style: the last case applies.
  void Finish() {
    if (picked_) return;
    picked_ = ChoiceSubformat::CaseMatches(argument_, limit_, operators_);
    if (!picked_) text_.clear();
  }

  // The picked case's text; empty when none.
  std::vector<Piece>& Text() { return text_; }

 private:
  enum class CaseField { kLimit, kOperators, kText };
  static constexpr char16_t kAtMost = u'\u2264';

  void Append(size_t at) {
    switch (field_) {
      case CaseField::kLimit:
        limit_.push_back(units_[at]);
        return;
      case CaseField::kOperators:
        operators_.push_back(units_[at]);
        return;
      case CaseField::kText:
        PushText(at);
        return;
    }
  }
  void PushText(size_t at) {
    if (!text_.empty() && !text_.back().nested && text_.back().at + text_.back().length == at) {
      ++text_.back().length;
    } else {
      text_.push_back({false, at, 1});
    }
    ++length_;
    has_bar_ = has_bar_ || units_[at] == u'|';
  }

  const Common::String& units_;
  const Argument& argument_;
  Common::String limit_;
  Common::String operators_;
  std::vector<Piece> text_;
  size_t length_ = 0;
  bool has_bar_ = false;
  CaseField field_ = CaseField::kLimit;
  bool quoting_ = false;
  bool picked_ = false;
};

Common::String MessageFormatImpl::Format(const Common::String& pattern, const Argument* arguments, uint32_t count) {
  const Common::SafeAssertReportLimit reports(kMaxReportsPerFormat, __FILE__, __LINE__);
  if (arguments == nullptr) count = 0;
  limit_.Reset();
  texts_.clear();
  units_.clear();
  Common::String text;
  // Room for a text about as long as its pattern, so that it seldom grows unit by unit.
  text.reserve(pattern.size() + kTextSlack);
  // Open arguments, outermost first: a heap stack, so deep nesting costs no call frames.
  std::vector<OpenArgument>& open = open_;
  open.clear();
  // Kept for the next call unless there were many, once the text is made.
  struct KeepSmall {
    std::vector<OpenArgument>& open;
    ~KeepSmall() {
      if (open.capacity() > kKeptOpen) std::vector<OpenArgument>().swap(open);
    }
  } keep_small{open};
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
      size_t made = kNone;
      if (!Close(text, current, field0_at, open.size() == 1, arguments, count, made)) {
        open.pop_back();
        break;
      }
      open.pop_back();
      if (open.empty()) {
        field0_at = text.size();
      } else if (made != kNone) {
        open.back().children.push_back({open.back().field, text.size(), made});
      }
      continue;
    }
    text.push_back(unit);
  }
  // A call's store is not kept for the next one when it grew large.
  constexpr size_t kKeptStore = size_t{1} << 16;
  if (units_.capacity() > kKeptStore) Common::String().swap(units_);
  if (texts_.capacity() > kKeptStore) std::vector<NestedText>().swap(texts_);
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

std::vector<Piece> MessageFormatImpl::FieldPieces(const Common::String& text, const OpenArgument& open, uint32_t field,
                                                  size_t begin, size_t end) {
  std::vector<Piece> pieces;
  const auto add_run = [&](size_t from, size_t to) {
    if (from >= to) return;
    pieces.push_back({false, units_.size(), to - from});
    units_.append(text, from, to - from);
  };
  size_t from = begin;
  for (const Child& child : open.children) {
    if (child.field != field) continue;
    add_run(from, child.at);
    from = std::max(from, child.at);
    pieces.push_back({true, child.text, 0});
  }
  add_run(from, end);
  return pieces;
}

size_t MessageFormatImpl::MakeText(std::vector<Piece> pieces) {
  NestedText made;
  for (const Piece& piece : pieces) {
    if (piece.nested) {
      const NestedText& nested = texts_[piece.at];
      if (made.length == 0) made.first = nested.first;
      made.length += nested.length;
      made.has_bar = made.has_bar || nested.has_bar;
      made.has_quote = made.has_quote || nested.has_quote;
      continue;
    }
    if (made.length == 0 && piece.length != 0) made.first = units_[piece.at];
    made.length += piece.length;
    for (size_t at = piece.at; at < piece.at + piece.length; ++at) {
      made.has_bar = made.has_bar || units_[at] == u'|';
      made.has_quote = made.has_quote || units_[at] == kQuote;
    }
  }
  made.pieces = std::move(pieces);
  texts_.push_back(std::move(made));
  return texts_.size() - 1;
}

size_t MessageFormatImpl::MakeText(const Common::String& units) {
  std::vector<Piece> pieces;
  if (!units.empty()) pieces.push_back({false, units_.size(), units.size()});
  units_.append(units);
  return MakeText(std::move(pieces));
}

template <typename Run>
bool MessageFormatImpl::VisitRuns(size_t index, Run run) const {
  struct Frame {
    size_t text;
    size_t next;
  };
  std::vector<Frame> stack{{index, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == texts_[frame.text].pieces.size()) {
      stack.pop_back();
      continue;
    }
    const Piece piece = texts_[frame.text].pieces[frame.next++];
    if (piece.nested) {
      stack.push_back({piece.at, 0});
      continue;
    }
    if (!run(piece.at, piece.length)) return false;
  }
  return true;
}

template <typename Visit>
bool MessageFormatImpl::VisitUnits(size_t index, Visit visit) {
  return VisitRuns(index, [&](size_t from, size_t length) {
    for (size_t at = from; at < from + length; ++at) {
      if (limit_.Take(1) == 0) return false;
      if (!visit(units_[at])) return false;
    }
    return true;
  });
}

bool MessageFormatImpl::AppendField(Common::String& out, const Common::String& text, const OpenArgument& open,
                                    uint32_t field, size_t begin, size_t end) {
  size_t from = begin;
  for (const Child& child : open.children) {
    if (child.field != field) continue;
    if (from < child.at) out.append(text, from, child.at - from);
    from = std::max(from, child.at);
    const size_t length = texts_[child.text].length;
    limit_.Use(Detail::WriteLimit::Allowance::kNested);
    const bool fits = limit_.Take(length) == length;
    limit_.Use(Detail::WriteLimit::Allowance::kOutput);
    if (!fits) return false;
    Flatten(out, child.text, length);
  }
  if (from < end) out.append(text, from, end - from);
  return true;
}

bool MessageFormatImpl::ReadIndex(const Common::String& text, const OpenArgument& open, size_t end, uint64_t& index,
                                  bool& spent) {
  Common::String field;
  bool stands = true;
  const auto visit = [&](char16_t unit) {
    if (unit == 0) return false;
    if (!CanStandInIndex(unit)) {
      stands = false;
      return false;
    }
    field.push_back(unit);
    return true;
  };
  const auto visit_run = [&](size_t from, size_t to) {
    for (size_t at = from; at < to; ++at) {
      if (!visit(text[at])) return false;
    }
    return true;
  };
  size_t from = open.starts[1];
  bool going = true;  // a NUL ends the field as Common::StringToUInt64 reads it
  for (const Child& child : open.children) {
    if (child.field != 1) continue;
    going = visit_run(from, child.at);
    from = std::max(from, child.at);
    if (!going) break;
    limit_.Use(Detail::WriteLimit::Allowance::kNested);
    going = VisitUnits(child.text, visit);
    limit_.Use(Detail::WriteLimit::Allowance::kOutput);
    if (!going) break;
  }
  if (going) visit_run(from, end);
  if (limit_.Reached()) {
    spent = true;
    return false;
  }
  return stands && Common::StringToUInt64(index, field.c_str(), 10);
}

void MessageFormatImpl::Flatten(Common::String& out, size_t index, size_t most) const {
  if (most == 0) return;
  VisitRuns(index, [&](size_t at, size_t length) {
    length = std::min(length, most);
    out.append(units_, at, length);
    most -= length;
    return most != 0;
  });
}

bool MessageFormatImpl::PickCase(const Common::String& text, const OpenArgument& open, const Argument& argument,
                                 size_t& made) {
  if (!Detail::IsNumberArgument(argument) && !Detail::IsTextArgument(argument)) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    made = MakeText(std::vector<Piece>());
    return true;
  }
  std::vector<Piece> style;
  if (open.field >= 3) {
    const size_t end = open.field > 3 ? open.starts[4] : text.size();
    style = FieldPieces(text, open, 3, open.starts[3], end);
  }
  CaseReader reader(units_, argument);
  // Pieces still to read, innermost last; the style's own units are read as they stand, a
  // nested text's units count against the nested allowance.
  struct Frame {
    const std::vector<Piece>* pieces;
    size_t next;
  };
  std::vector<Frame> stack{{&style, 0}};
  while (!stack.empty() && !reader.Picked()) {
    Frame& frame = stack.back();
    if (frame.next == frame.pieces->size()) {
      stack.pop_back();
      continue;
    }
    const Piece piece = (*frame.pieces)[frame.next++];
    if (piece.nested) {
      const NestedText& nested = texts_[piece.at];
      if (reader.TakesWhole(nested)) {
        reader.TakeWhole(piece.at, nested);
      } else {
        stack.push_back({&nested.pieces, 0});
      }
      continue;
    }
    const bool inside = stack.size() > 1;
    size_t read = 0;
    for (size_t at = piece.at; at < piece.at + piece.length; ++at) {
      ++read;
      if (reader.Read(at)) break;
    }
    if (inside) {
      limit_.Use(Detail::WriteLimit::Allowance::kNested);
      const bool fits = limit_.Take(read) == read;
      limit_.Use(Detail::WriteLimit::Allowance::kOutput);
      if (!fits) return false;
    }
  }
  reader.Finish();
  std::vector<Piece>& picked = reader.Text();
  // A case that is one nested text is that text.
  made = picked.size() == 1 && picked[0].nested ? picked[0].at : MakeText(std::move(picked));
  return true;
}

bool MessageFormatImpl::Close(Common::String& text, const OpenArgument& open, size_t field0_at, bool outermost,
                              const Argument* arguments, uint32_t count, size_t& made) {
  const auto field_end = [&](uint32_t field) { return field < open.field ? open.starts[field + 1] : text.size(); };
  const size_t index_end = field_end(1);
  uint64_t index = 0;
  bool spent = false;
  const bool read = ReadIndex(text, open, index_end, index, spent);
  if (spent) return false;
  if (!read || index >= count) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    // "{" and field 1 stay; type, style and pattern go.
    std::vector<Piece> pieces = FieldPieces(text, open, 1, open.text_at, index_end);
    pieces.push_back({false, units_.size(), 1});
    units_.push_back(u'}');
    const size_t bad = MakeText(std::move(pieces));
    text.resize(open.text_at);
    if (!outermost) {
      made = bad;
      return true;
    }
    Flatten(text, bad, limit_.Room() + 1);
    return limit_.TakeGrowth(text, open.text_at);
  }
  Subformat* subformat = &simple_;
  ArgumentFields fields;
  if (open.field > 1) {
    if (!AppendField(fields[2], text, open, 2, open.starts[2], field_end(2))) return false;
    Common::String keyword = fields[2];
    Detail::TrimBlanks(keyword);
    const auto found = keywords_.find(keyword);
    if (found == keywords_.end()) {
      Common::SafeAssert("false", __FILE__, __LINE__);
      text.resize(open.text_at);
      return true;
    }
    subformat = found->second;
  }
  if (subformat == &choice_) {
    size_t picked = kNone;
    if (!PickCase(text, open, arguments[index], picked)) return false;
    text.resize(open.text_at);
    if (!outermost) {
      made = picked;
      return true;
    }
    Flatten(text, picked, limit_.Room() + 1);
    return limit_.TakeGrowth(text, open.text_at) && !limit_.Reached();
  }
  if (outermost) fields[0].assign(text, field0_at, open.text_at - field0_at);
  for (uint32_t field = 1; field <= open.field; ++field) {
    if (field == 2) continue;
    if (!AppendField(fields[field], text, open, field, open.starts[field], field_end(field))) return false;
  }
  text.resize(open.text_at);
  if (outermost) {
    const size_t from = text.size();
    subformat->Format(text, arguments[index], fields);
    return limit_.TakeGrowth(text, from) && !limit_.Reached();
  }
  // A nested argument's text is a text of its own, so an ellipsis pads only that. It is not
  // output yet: it counts against the nested allowance.
  Common::String nested;
  limit_.Use(Detail::WriteLimit::Allowance::kNested);
  subformat->Format(nested, arguments[index], fields);
  const bool whole = limit_.TakeGrowth(nested, 0) && !limit_.Reached();
  limit_.Use(Detail::WriteLimit::Allowance::kOutput);
  made = MakeText(nested);
  return whole;
}

}  // namespace

std::unique_ptr<MessageFormat> CreateMessageFormat() { return std::make_unique<MessageFormatImpl>(); }

}  // namespace TextFormat
