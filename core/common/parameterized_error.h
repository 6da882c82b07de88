// Record kinds with typed parameters: one kind per source file that raises such errors.
//
//   constexpr Common::ErrorParameterSpec kParams[] = {{"TraceLevel", Common::ErrorParameterType::kNumber}};
//   constinit const Common::ParameterizedErrorKind kKind("TraceLevel,$module", kParams);
//   Common::Error e = kKind.Make(0xfa0001, text, {uint64_t{1}}, COMMON_ERROR_LOCATION());
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>

#include "core/common/error.h"

namespace Common {

enum class ErrorParameterType : uint8_t { kNumber, kAscii, kWide };

struct ErrorParameterSpec {
  const char* name;
  ErrorParameterType type;
};

// One parameter value, of the type its spec names.
struct ErrorParameterValue {
  constexpr ErrorParameterValue(uint64_t value) : number(value) {}
  constexpr ErrorParameterValue(const char* value) : ascii(value) {}
  constexpr ErrorParameterValue(const char16_t* value) : wide(value) {}
  uint64_t number = 0;
  const char* ascii = nullptr;
  const char16_t* wide = nullptr;
};

// A record kind with a fixed list of parameters. Records of the kind hold one 64-bit slot per
// parameter after the text header (a number, or a text word with the rule of the text field),
// then their own UTF-16 text, then copies of parameter texts. Names outside the list get the
// generic answers, "$module" included.
class ParameterizedErrorKind {
 public:
  // `names_list` is the whole comma-separated list GetParameterNames answers ("...,$module");
  // `parameters` (borrowed for the kind's life, in slot order) are the names the kind answers.
  constexpr ParameterizedErrorKind(const char* names_list, std::span<const ErrorParameterSpec> parameters);

  // An error with one record of this kind; code 0 gives the empty error, an exhausted memory
  // the out-of-memory record. `values` come in the order of the parameters; missing ones are
  // 0 or none. Texts inside the loaded bundle are kept by pointer, others copied.
  Error Make(uint32_t code, const char16_t* text, std::initializer_list<ErrorParameterValue> values,
             const ErrorLocation& location) const noexcept;

  const ErrorRecordKind& Kind() const { return table_.ops; }

  struct Table {
    ErrorRecordKind ops;  // first, so a record's kind pointer leads back to the table
    const char* names_list;
    const ErrorParameterSpec* parameters;
    size_t count;
  };

 private:
  Table table_;
};

namespace Detail {
void ParameterizedDestroy(ErrorRecord* record);
ErrorRecord* ParameterizedClone(const ErrorRecord* record);
void ParameterizedText(String& out, const ErrorRecord* record);
uint64_t ParameterizedNumber(const ErrorRecord* record, const char* name);
const char* ParameterizedAscii(const ErrorRecord* record, const char* name);
const char16_t* ParameterizedWide(const ErrorRecord* record, const char* name);
const char* ParameterizedNames(const ErrorRecord* record);
}  // namespace Detail

constexpr ParameterizedErrorKind::ParameterizedErrorKind(const char* names_list,
                                                         std::span<const ErrorParameterSpec> parameters)
    : table_{{Detail::ParameterizedDestroy, Detail::ParameterizedClone, Detail::ParameterizedText,
              Detail::ParameterizedNumber, Detail::ParameterizedAscii, Detail::ParameterizedWide,
              Detail::ParameterizedNames},
             names_list,
             parameters.data(),
             parameters.size()} {}

}  // namespace Common
