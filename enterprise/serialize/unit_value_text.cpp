// The text of a scalar unit's value.
#include "enterprise/serialize/unit_value_text.h"

#include <cstdio>
#include <string>
#include <type_traits>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "enterprise/common/strings/utf8.h"

namespace Serialization {

// Writes the text of the visited value into the caller's string; kinds without one clear the
// success flag and leave the string alone.
class ValueToString {
 public:
  explicit ValueToString(Common::String& text) : text_(&text) {}

  bool Succeeded() const { return succeeded_; }

  void Visit(const Lyx::View::NilValue&) { succeeded_ = false; }
  void Visit(const Lyx::View::ScalarValue<bool>& value) { *text_ = value.Get() ? u"1" : u"0"; }

  template <typename T>
  void Visit(const Lyx::View::ScalarValue<T>& value) {
    if constexpr (std::is_same_v<T, double>) {
      Format(64, "%.16g", value.Get());
    } else if constexpr (std::is_signed_v<T>) {
      Format(30, "%lli", static_cast<long long>(value.Get()));
    } else if constexpr (std::is_same_v<T, unsigned char>) {
      // The byte is widened without sign and written as a signed number.
      Format(30, "%lli", static_cast<long long>(value.Get()));
    } else {
      Format(30, "%llu", static_cast<unsigned long long>(value.Get()));
    }
  }

  void Visit(const Lyx::View::ComplexValue<Lyx::ByteArray>& value) {
    const Lyx::ByteArray& bytes = value.Get();
    const std::string narrow(bytes.begin(), bytes.end());
    Common::String text = Common::MakeU16String(narrow.c_str());
    // An overlong form of zero decodes to a zero unit, which ends the text as a zero byte does.
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    *text_ = std::move(text);
  }
  void Visit(const Lyx::View::ComplexValue<Common::Guid>& value) {
    *text_ = Common::MakeU16String(value.Get().ToString().c_str());
  }
  void Visit(const Lyx::View::ComplexValue<Common::String>& value) { *text_ = value.Get(); }
  void Visit(const Lyx::View::ComplexValue<Common::Error>& value) {
    const Common::Error& error = value.Get();
    Format(30, "%llu", static_cast<unsigned long long>(error.GetCode()));
    *text_ += u": ";
    *text_ += error.GetText();
  }
  void Visit(const Lyx::View::ArrayValue&) { succeeded_ = false; }
  void Visit(const Lyx::View::CompositeValue&) { succeeded_ = false; }

 private:
  template <typename V>
  void Format(size_t buffer_size, const char* pattern, V number) {
    char buffer[64];
    std::snprintf(buffer, buffer_size, pattern, number);
    *text_ = Common::MakeU16String(buffer);
  }

  Common::String* text_;
  bool succeeded_ = true;
};

bool UnitValueToString(const Lyx::View::Unit& unit, Common::String& text) {
  ValueToString writer(text);
  Lyx::View::Detail::UnitVisitorAdaptor<ValueToString> reader(writer);
  unit.Accept(reader);
  return writer.Succeeded();
}

}  // namespace Serialization
