// A unit tree as indented text.
#include "enterprise/common/lyx/unit_printing.h"

#include <cstdio>
#include <sstream>
#include <streambuf>
#include <string>
#include <iterator>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util {
namespace {

// What each level below a unit adds to the indentation.
constexpr std::string_view kIndentStep = "  ";
// The most steps by which an error's inner reasons are indented below its head line.
constexpr size_t kMaxErrorIndentSteps = 32;

void EndLine(std::ostream& out, bool line_end) {
  if (line_end) out << '\n' << std::flush;
}

// The letter by which the platform's run-time type information names each scalar type.
template <typename T>
constexpr const char* kTypeCode = nullptr;
template <>
constexpr const char* kTypeCode<bool> = "b";
template <>
constexpr const char* kTypeCode<unsigned char> = "h";
template <>
constexpr const char* kTypeCode<signed char> = "a";
template <>
constexpr const char* kTypeCode<unsigned short> = "t";
template <>
constexpr const char* kTypeCode<short> = "s";
template <>
constexpr const char* kTypeCode<unsigned int> = "j";
template <>
constexpr const char* kTypeCode<int> = "i";
template <>
constexpr const char* kTypeCode<unsigned long long> = "y";
template <>
constexpr const char* kTypeCode<long long> = "x";
template <>
constexpr const char* kTypeCode<double> = "d";

std::string Formatted(const char* format, auto value) {
  char buffer[40];
  const int length = std::snprintf(buffer, sizeof buffer, format, value);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// Unsigned kinds but the byte by "%llu", the signed ones and the byte by "%lli", doubles with
// 16 significant digits.
std::string ScalarText(bool value) { return value ? "1" : "0"; }
std::string ScalarText(unsigned char value) { return Formatted("%lli", static_cast<long long>(value)); }
std::string ScalarText(signed char value) { return Formatted("%lli", static_cast<long long>(value)); }
std::string ScalarText(unsigned short value) { return Formatted("%llu", static_cast<unsigned long long>(value)); }
std::string ScalarText(short value) { return Formatted("%lli", static_cast<long long>(value)); }
std::string ScalarText(unsigned int value) { return Formatted("%llu", static_cast<unsigned long long>(value)); }
std::string ScalarText(int value) { return Formatted("%lli", static_cast<long long>(value)); }
std::string ScalarText(unsigned long long value) { return Formatted("%llu", value); }
std::string ScalarText(long long value) { return Formatted("%lli", value); }
std::string ScalarText(double value) { return Formatted("%.16g", value); }

// Whether secrets are shown as "***": units marked "Obscured" and properties named "...Password".
enum class Secrets { kShown, kMasked };

// The error's head record on one line, then each inner reason with a non-zero code on a line
// of its own, one step further in; past kMaxErrorIndentSteps steps the reasons stay at that
// indentation, so the printout grows in proportion to the chain.
void PrintError(bool line_end, std::ostream& out, const std::string& title, const std::string& indentation,
                std::string_view prefix, const Common::Error& error) {
  std::string inner = indentation;
  size_t steps = 0;
  std::string_view line_title = title;
  for (Common::Error record = error;;) {
    out << inner << prefix << line_title;
    out << " Code = " << record.GetCode();
    std::ostringstream line_tag;
    line_tag << std::hex << record.GetLocation().id;
    out << " LineTag = " << line_tag.str();
    const Common::String text = record.GetText();
    if (!text.empty()) out << " Message = " << Common::MakeUtf8String(text.c_str());
    EndLine(out, line_end);
    record = record.GetReason();
    if (record.GetCode() == 0) return;
    if (steps < kMaxErrorIndentSteps) {
      inner += kIndentStep;
      ++steps;
    }
    line_title = "(SubError)";
    prefix = "";
  }
}

constexpr std::string_view kSecretNameEnd = "Password";

bool IsSecretName(std::string_view name) {
  return name.size() >= kSecretNameEnd.size() && name.substr(name.size() - kSecretNameEnd.size()) == kSecretNameEnd;
}

// A name as printed: bytes that are not UTF-8 become replacement characters.
std::string Utf8Name(const char* name) { return Common::MakeUtf8String(Common::MakeU16String(name).c_str()); }

// One step of a printout: a unit with its head line, traits and contents, or the "]" that
// closes a trait's value.
struct PrintStep {
  const View::Unit* unit = nullptr;  // null for a closing bracket
  std::string name;
  size_t depth = 0;  // indentation steps past the printout's own
  std::string_view prefix;
  bool line_end = true;
  bool secret_name = false;
  bool container = false;  // closing: the value was an array or a composite
};

// Collects a unit's traits, elements or properties as the steps that print them.
class StepCollector final : public ItemProcessor<const View::Trait>,
                            public ItemProcessor<const View::Unit>,
                            public ItemProcessor<const View::Property> {
 public:
  StepCollector(std::vector<PrintStep>& steps, const PrintStep& owner, Secrets secrets)
      : steps_(&steps), owner_(&owner), secrets_(secrets) {}

  // Each trait on one line: "[", the value's printout run on, "]".
  bool Process(const View::Trait& trait) override {
    const View::Unit& value = trait.GetValue();
    const uint32_t kind = GetValueTypeIndex(value);
    PrintStep close;
    close.depth = owner_->depth + 1;
    close.line_end = owner_->line_end;
    close.container = kind == IndexOf(ValueTypeIndex::kArray) || kind == IndexOf(ValueTypeIndex::kComposite);
    steps_->push_back(std::move(close));
    PrintStep step;
    step.unit = &value;
    step.name = Utf8Name(trait.GetName().GetText());
    step.depth = owner_->depth + 1;
    step.prefix = "[";
    step.line_end = false;
    steps_->push_back(std::move(step));
    return false;
  }
  // Array elements are named 0, 1, ...
  bool Process(const View::Unit& element) override {
    Add(&element, Formatted("%llu", static_cast<unsigned long long>(counter_)), false);
    ++counter_;
    return false;
  }
  bool Process(const View::Property& property) override {
    const char* name = property.GetName().GetText();
    Add(&property.GetValue(), Utf8Name(name), secrets_ == Secrets::kMasked && IsSecretName(name));
    return false;
  }

 private:
  void Add(const View::Unit* unit, std::string name, bool secret_name) {
    PrintStep step;
    step.unit = unit;
    step.name = std::move(name);
    step.depth = owner_->depth + 1;
    step.line_end = owner_->line_end;
    step.secret_name = secret_name;
    steps_->push_back(std::move(step));
  }

  std::vector<PrintStep>* steps_;
  const PrintStep* owner_;
  Secrets secrets_;
  uint32_t counter_ = 0;
};

// One unit's head line, by its kind; the contents of an array or a composite that is not a
// secret go to the collector.
class ValuePrinter {
 public:
  ValuePrinter(const PrintStep& step, const std::string& indentation, std::ostream& out, bool secret,
               StepCollector& contents)
      : step_(step), indentation_(indentation), out_(out), secret_(secret), contents_(contents) {}

  void Visit(const View::NilValue&) { Line(" (NIL)"); }
  template <typename T>
  void Visit(const View::ScalarValue<T>& value) {
    if (Masked(kTypeCode<T>)) return;
    Line(std::string(" (") + kTypeCode<T> + ") = " + ScalarText(value.Get()));
  }
  void Visit(const View::ComplexValue<ByteArray>& value) {
    if (Masked("Blob")) return;
    Head() << " (Blob) Size = " << value.Get().size();
    EndLine(out_, step_.line_end);
  }
  void Visit(const View::ComplexValue<Common::Guid>& value) {
    if (Masked("Common::Guid")) return;
    Line(" (Common::Guid) = " + value.Get().ToString());
  }
  void Visit(const View::ComplexValue<Common::String>& value) {
    if (Masked("Common::String")) return;
    Line(" (Common::String) = " + Common::MakeUtf8String(value.Get().c_str()));
  }
  void Visit(const View::ComplexValue<Common::Error>& value) {
    if (Masked("Common::Error")) return;
    PrintError(step_.line_end, out_, step_.name + " (Common::Error)", indentation_, step_.prefix, value.Get());
  }
  void Visit(const View::ArrayValue& value) {
    if (Masked("Array")) return;
    Line(" (Array)");
    value.ForEach(static_cast<ItemProcessor<const View::Unit>&>(contents_));
  }
  void Visit(const View::CompositeValue& value) {
    if (Masked("Composite")) return;
    Line(" (Composite)");
    value.ForEach(static_cast<ItemProcessor<const View::Property>&>(contents_));
  }

 private:
  std::ostream& Head() { return out_ << indentation_ << step_.prefix << step_.name; }
  // A secret's head line shows its kind and "***" in place of its value and contents.
  bool Masked(const char* kind) {
    if (!secret_) return false;
    Line(std::string(" (") + kind + ") = ***");
    return true;
  }
  void Line(const std::string& kind_text) {
    Head() << kind_text;
    EndLine(out_, step_.line_end);
  }

  const PrintStep& step_;
  const std::string& indentation_;
  std::ostream& out_;
  bool secret_;
  StepCollector& contents_;
};

// Prints a tree with a stack of steps in place of a call per level: each unit's head line,
// then its traits, then its elements or properties, depth first. Stops once the stream fails.
void PrintUnit(const View::Unit& unit, const Common::String& name, std::string_view indentation, bool line_end,
               std::ostream& out, Secrets secrets) {
  static const StaticName kObscured("Obscured");
  std::vector<PrintStep> steps;
  PrintStep root;
  root.unit = &unit;
  root.name = Common::MakeUtf8String(name.c_str());
  root.line_end = line_end;
  steps.push_back(std::move(root));
  std::vector<PrintStep> contents;
  std::vector<PrintStep> traits;
  std::string inner;
  while (!steps.empty() && !out.fail()) {
    const PrintStep step = std::move(steps.back());
    steps.pop_back();
    inner.assign(indentation);
    for (size_t level = 0; level < step.depth; ++level) inner += kIndentStep;
    if (step.unit == nullptr) {
      if (step.container) out << inner;
      out << "]";
      EndLine(out, step.line_end);
      continue;
    }
    const bool has_traits = HasTraits(*step.unit);
    const bool secret =
        secrets == Secrets::kMasked && (step.secret_name || (has_traits && HasTrait(*step.unit, kObscured)));
    contents.clear();
    traits.clear();
    StepCollector collect_contents(contents, step, secrets);
    ValuePrinter printer(step, inner, out, secret, collect_contents);
    View::Detail::UnitVisitorAdaptor<ValuePrinter> reader(printer);
    step.unit->Accept(reader);
    if (has_traits) {
      StepCollector collect_traits(traits, step, secrets);
      step.unit->GetTraits().ForEach(static_cast<ItemProcessor<const View::Trait>&>(collect_traits));
    }
    // The top of the stack is printed first: the traits, each value before its bracket, then
    // the contents in their order.
    steps.insert(steps.end(), std::make_move_iterator(contents.rbegin()), std::make_move_iterator(contents.rend()));
    for (size_t pair = traits.size(); pair >= 2; pair -= 2) {
      steps.push_back(std::move(traits[pair - 2]));
      steps.push_back(std::move(traits[pair - 1]));
    }
  }
}

// Keeps the first `limit` bytes written to it and fails the write of any byte past them.
class CutBuffer final : public std::streambuf {
 public:
  explicit CutBuffer(size_t limit) : text_(limit, '\0') { setp(text_.data(), text_.data() + text_.size()); }

  bool Cut() const { return cut_; }
  // The bytes kept; once cut, without a character that the cut split.
  std::string Take() {
    text_.resize(static_cast<size_t>(pptr() - pbase()));
    if (cut_) DropSplitCharacter();
    return std::move(text_);
  }

 protected:
  int_type overflow(int_type) override {
    cut_ = true;
    return traits_type::eof();
  }

 private:
  void DropSplitCharacter() {
    size_t start = text_.size();
    while (start > 0 && start + 4 > text_.size() && (static_cast<unsigned char>(text_[start - 1]) & 0xC0) == 0x80) {
      --start;
    }
    if (start == 0) return;
    const auto lead = static_cast<unsigned char>(text_[start - 1]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (start - 1 + length > text_.size()) text_.resize(start - 1);
  }

  std::string text_;
  bool cut_ = false;
};

}  // namespace

void Print(const View::Unit& unit, std::string_view indentation, std::ostream& out, bool line_end) {
  PrintUnit(unit, u"Root", indentation, line_end, out, Secrets::kShown);
}

void PrintMasked(const View::Unit& unit, std::string_view indentation, std::ostream& out, bool line_end) {
  PrintUnit(unit, u"Root", indentation, line_end, out, Secrets::kMasked);
}

Common::String ToString(const View::Unit& unit) {
  std::ostringstream out;
  Print(unit, " ", out, true);
  return Common::MakeU16String(out.str().c_str());
}

namespace {

Common::String CutPrintout(const View::Unit& unit, std::string_view indentation, size_t max_bytes, Secrets secrets) {
  CutBuffer buffer(max_bytes);
  std::ostream out(&buffer);
  PrintUnit(unit, u"Root", indentation, true, out, secrets);
  std::string text = buffer.Take();
  if (buffer.Cut()) text += "...";
  return Common::MakeU16String(text.c_str());
}

}  // namespace

Common::String ToString(const View::Unit& unit, size_t max_bytes) {
  return CutPrintout(unit, " ", max_bytes, Secrets::kShown);
}

Common::String ToMaskedString(const View::Unit& unit, size_t max_bytes) {
  return CutPrintout(unit, " ", max_bytes, Secrets::kMasked);
}

Common::String ToMaskedString(const View::Unit& unit, std::string_view indentation, size_t max_bytes) {
  return CutPrintout(unit, indentation, max_bytes, Secrets::kMasked);
}

}  // namespace Lyx::Util
