// A unit tree as indented text.
#include "enterprise/common/lyx/unit_printing.h"

#include <cstdio>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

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

void PrintUnit(const View::Unit& unit, const Common::String& name, const std::string& indentation,
               std::string_view prefix, bool line_end, std::ostream& out, Secrets secrets, bool secret_name = false);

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

// Each trait on one line: "[", the value's printout run on, "]".
class TraitsPrinter final : public ItemProcessor<const View::Trait> {
 public:
  TraitsPrinter(std::string indentation, std::ostream& out, bool line_end, Secrets secrets)
      : indentation_(std::move(indentation)), out_(out), line_end_(line_end), secrets_(secrets) {}
  bool Process(const View::Trait& trait) override {
    const View::Unit& value = trait.GetValue();
    PrintUnit(value, Common::MakeU16String(trait.GetName().GetText()), indentation_, "[", false, out_, secrets_);
    const uint32_t kind = GetValueTypeIndex(value);
    if (kind == IndexOf(ValueTypeIndex::kArray) || kind == IndexOf(ValueTypeIndex::kComposite)) out_ << indentation_;
    out_ << "]";
    EndLine(out_, line_end_);
    return out_.fail();
  }

 private:
  std::string indentation_;
  std::ostream& out_;
  bool line_end_;
  Secrets secrets_;
};

void PrintTraits(const View::Traits* traits, const std::string& indentation, std::ostream& out, bool line_end,
                 Secrets secrets) {
  if (traits == nullptr) return;
  TraitsPrinter printer(indentation, out, line_end, secrets);
  traits->ForEach(printer);
}

class ArrayPrinter final : public ItemProcessor<const View::Unit> {
 public:
  ArrayPrinter(const std::string& indentation, std::ostream& out, bool line_end, Secrets secrets)
      : indentation_(indentation), out_(out), line_end_(line_end), secrets_(secrets) {}
  bool Process(const View::Unit& element) override {
    const Common::String name = Common::MakeU16String(Formatted("%llu", static_cast<unsigned long long>(counter_)).c_str());
    ++counter_;
    PrintUnit(element, name, indentation_, "", line_end_, out_, secrets_);
    return out_.fail();
  }

 private:
  const std::string& indentation_;
  uint32_t counter_ = 0;
  std::ostream& out_;
  bool line_end_;
  Secrets secrets_;
};

constexpr std::string_view kSecretNameEnd = "Password";

bool IsSecretName(std::string_view name) {
  return name.size() >= kSecretNameEnd.size() && name.substr(name.size() - kSecretNameEnd.size()) == kSecretNameEnd;
}

class CompositePrinter final : public ItemProcessor<const View::Property> {
 public:
  CompositePrinter(const std::string& indentation, std::ostream& out, bool line_end, Secrets secrets)
      : indentation_(indentation), out_(out), line_end_(line_end), secrets_(secrets) {}
  bool Process(const View::Property& property) override {
    const char* name = property.GetName().GetText();
    PrintUnit(property.GetValue(), Common::MakeU16String(name), indentation_, "", line_end_, out_, secrets_,
              secrets_ == Secrets::kMasked && IsSecretName(name));
    return out_.fail();
  }

 private:
  const std::string& indentation_;
  std::ostream& out_;
  bool line_end_;
  Secrets secrets_;
};

// One unit's printout: the head line of its kind, its traits, then its elements or properties.
class ValuePrinter {
 public:
  ValuePrinter(const View::Traits* traits, std::string name, std::string_view prefix, const std::string& indentation,
               bool line_end, std::ostream& out, Secrets secrets, bool secret)
      : traits_(traits),
        name_(std::move(name)),
        prefix_(prefix),
        indentation_(indentation),
        line_end_(line_end),
        out_(out),
        secrets_(secrets),
        secret_(secret) {}

  void Visit(const View::NilValue&) { Line(" (NIL)"); }
  template <typename T>
  void Visit(const View::ScalarValue<T>& value) {
    if (Masked(kTypeCode<T>)) return;
    Line(std::string(" (") + kTypeCode<T> + ") = " + ScalarText(value.Get()));
  }
  void Visit(const View::ComplexValue<ByteArray>& value) {
    if (Masked("Blob")) return;
    Head() << " (Blob) Size = " << value.Get().size();
    EndHead();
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
    PrintError(line_end_, out_, name_ + " (Common::Error)", indentation_, prefix_, value.Get());
    PrintTraits(traits_, Inner(), out_, line_end_, secrets_);
  }
  void Visit(const View::ArrayValue& value) {
    if (Masked("Array")) return;
    Line(" (Array)");
    ArrayPrinter printer(Inner(), out_, line_end_, secrets_);
    value.ForEach(printer);
  }
  void Visit(const View::CompositeValue& value) {
    if (Masked("Composite")) return;
    Line(" (Composite)");
    CompositePrinter printer(Inner(), out_, line_end_, secrets_);
    value.ForEach(printer);
  }

 private:
  std::ostream& Head() { return out_ << indentation_ << prefix_ << name_; }
  // Ends the head line and prints the traits below it.
  void EndHead() {
    EndLine(out_, line_end_);
    PrintTraits(traits_, Inner(), out_, line_end_, secrets_);
  }
  // A secret's head line shows its kind and "***" in place of its value and contents.
  bool Masked(const char* kind) {
    if (!secret_) return false;
    Line(std::string(" (") + kind + ") = ***");
    return true;
  }
  void Line(const std::string& kind_text) {
    Head() << kind_text;
    EndHead();
  }
  const std::string& Inner() {
    if (inner_.empty()) inner_ = indentation_ + std::string(kIndentStep);
    return inner_;
  }

  const View::Traits* traits_;
  std::string name_;
  std::string_view prefix_;
  const std::string& indentation_;
  bool line_end_;
  std::ostream& out_;
  Secrets secrets_;
  bool secret_;
  std::string inner_;
};

void PrintUnit(const View::Unit& unit, const Common::String& name, const std::string& indentation,
               std::string_view prefix, bool line_end, std::ostream& out, Secrets secrets, bool secret_name) {
  if (out.fail()) return;  // nothing more would be written
  static const StaticName kObscured("Obscured");
  const bool has_traits = HasTraits(unit);
  const bool secret = secrets == Secrets::kMasked && (secret_name || (has_traits && HasTrait(unit, kObscured)));
  ValuePrinter printer(has_traits ? &unit.GetTraits() : nullptr, Common::MakeUtf8String(name.c_str()), prefix,
                       indentation, line_end, out, secrets, secret);
  View::Detail::UnitVisitorAdaptor<ValuePrinter> reader(printer);
  unit.Accept(reader);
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
  PrintUnit(unit, u"Root", std::string(indentation), "", line_end, out, Secrets::kShown);
}

void PrintMasked(const View::Unit& unit, std::string_view indentation, std::ostream& out, bool line_end) {
  PrintUnit(unit, u"Root", std::string(indentation), "", line_end, out, Secrets::kMasked);
}

Common::String ToString(const View::Unit& unit) {
  std::ostringstream out;
  Print(unit, " ", out, true);
  return Common::MakeU16String(out.str().c_str());
}

namespace {

Common::String CutPrintout(const View::Unit& unit, size_t max_bytes, Secrets secrets) {
  CutBuffer buffer(max_bytes);
  std::ostream out(&buffer);
  PrintUnit(unit, u"Root", " ", "", true, out, secrets);
  std::string text = buffer.Take();
  if (buffer.Cut()) text += "...";
  return Common::MakeU16String(text.c_str());
}

}  // namespace

Common::String ToString(const View::Unit& unit, size_t max_bytes) { return CutPrintout(unit, max_bytes, Secrets::kShown); }

Common::String ToMaskedString(const View::Unit& unit, size_t max_bytes) {
  return CutPrintout(unit, max_bytes, Secrets::kMasked);
}

}  // namespace Lyx::Util
