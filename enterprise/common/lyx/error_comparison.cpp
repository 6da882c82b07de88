// Three-way comparison of error values.
#include "enterprise/common/lyx/error_comparison.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/common/error_record.h"
#include "enterprise/common/lyx/value_interfaces.h"

namespace Lyx::Util {
namespace {

template <typename T>
int Sign(const T& a, const T& b) {
  if (a < b) return -1;
  return b < a ? 1 : 0;
}

// Bytewise as unsigned numbers, a proper prefix first.
int CompareBytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  if (c < 0) return -1;
  return c > 0 ? 1 : 0;
}

// The head's parameter names, or null when its kind gives none.
const char* ParameterNames(const Common::ErrorRecord& record) { return record.kind->GetParameterNames(&record); }

// Fewer code units first; at equal length the little-endian bytes in order, so the low byte of
// a code unit decides before its high byte.
int CompareWideTexts(const char16_t* a, const char16_t* b) {
  const std::u16string_view left(a);
  const std::u16string_view right(b);
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  for (size_t i = 0; i < left.size(); ++i) {
    const uint16_t l = left[i];
    const uint16_t r = right[i];
    if (l == r) continue;
    if ((l & 0xff) != (r & 0xff)) return (l & 0xff) < (r & 0xff) ? -1 : 1;
    return (l >> 8) < (r >> 8) ? -1 : 1;
  }
  return 0;
}

int CompareParameter(const char* name, const Common::ErrorRecord* a, const Common::ErrorRecord* b) {
  const char16_t* wide_a = a != nullptr ? a->kind->GetWideParameter(a, name) : nullptr;
  const char16_t* wide_b = b != nullptr ? b->kind->GetWideParameter(b, name) : nullptr;
  if (wide_a != nullptr && wide_b != nullptr) return CompareWideTexts(wide_a, wide_b);
  if (wide_a != nullptr) return 1;
  if (wide_b != nullptr) return -1;

  const char* text_a = a != nullptr ? a->kind->GetAsciiParameter(a, name) : nullptr;
  const char* text_b = b != nullptr ? b->kind->GetAsciiParameter(b, name) : nullptr;
  if (text_a != nullptr && text_b != nullptr) return CompareBytes(text_a, text_b);
  if (text_a != nullptr) return 1;
  if (text_b != nullptr) return -1;

  const int64_t number_a = a != nullptr ? static_cast<int64_t>(a->kind->GetNumberParameter(a, name)) : 0;
  const int64_t number_b = b != nullptr ? static_cast<int64_t>(b->kind->GetNumberParameter(b, name)) : 0;
  return Sign(number_a, number_b);
}

// CompareParameter with `name` cut from a list: copied to a NUL-terminated buffer first.
int CompareNamedParameter(std::string_view name, const Common::ErrorRecord* a, const Common::ErrorRecord* b) {
  char buffer[64];
  if (name.size() < sizeof(buffer)) {
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    return CompareParameter(buffer, a, b);
  }
  const std::string owned(name);
  return CompareParameter(owned.c_str(), a, b);
}

int CompareParameters(const Common::ErrorRecord* a, const Common::ErrorRecord* b) {
  if (a == nullptr) return b != nullptr && ParameterNames(*b) != nullptr ? -1 : 0;
  if (b == nullptr) return ParameterNames(*a) != nullptr ? 1 : 0;
  const char* names_a = ParameterNames(*a);
  const char* names_b = ParameterNames(*b);
  if (names_a == nullptr || names_b == nullptr) {
    if (names_a == names_b) return 0;
    return names_b == nullptr ? 1 : -1;
  }
  std::string_view rest_a(names_a);
  std::string_view rest_b(names_b);
  while (true) {
    // Only names followed by a comma are compared; the text after the last one never is.
    const size_t comma_a = rest_a.find(',');
    const size_t comma_b = rest_b.find(',');
    if (comma_a == std::string_view::npos || comma_b == std::string_view::npos) {
      if (comma_a != std::string_view::npos) return 1;
      if (comma_b != std::string_view::npos) return -1;
      return 0;
    }
    const std::string_view name_a = rest_a.substr(0, comma_a);
    const std::string_view name_b = rest_b.substr(0, comma_b);
    if (name_a != name_b) return CompareBytes(name_a, name_b);
    const int r = CompareNamedParameter(name_a, a, b);
    if (r != 0) return r;
    rest_a.remove_prefix(comma_a + 1);
    rest_b.remove_prefix(comma_b + 1);
  }
}

// The chains from `a` and `b` on (either may be null, an error without records). The codes
// decide first, from the heads inwards; under equal codes the deepest pair of records whose
// parameters differ decides. Walked in loops, so a chain of any length takes no stack.
int CompareChains(const Common::ErrorRecord* a, const Common::ErrorRecord* b) {
  const Common::ErrorRecord* x = a;
  const Common::ErrorRecord* y = b;
  while (x != nullptr && y != nullptr && x->code == y->code && x->code != 0) {
    x = x->reason;
    y = y->reason;
  }
  if (x == nullptr && y != nullptr && y->code != 0) return -1;
  if (y == nullptr && x != nullptr && x->code != 0) return 1;
  if (x != nullptr && y != nullptr && x->code != y->code) return x->code < y->code ? -1 : 1;
  int result = 0;
  for (; a != x; a = a->reason, b = b->reason) {
    const int r = CompareParameters(a, b);
    if (r != 0) result = r;
  }
  return result;
}

}  // namespace

int CompareErrors(const Common::Error& a, const Common::Error& b) { return CompareChains(a.GetHead(), b.GetHead()); }

int CompareErrorValues(const View::ComplexValue<Common::Error>& a, const View::ComplexValue<Common::Error>& b) {
  return CompareErrors(a.Get(), b.Get());
}

int CompareErrorParameters(const Common::Error& a, const Common::Error& b) {
  return CompareParameters(a.GetHead(), b.GetHead());
}

int CompareErrorParameter(const char* name, const Common::Error& a, const Common::Error& b) {
  return CompareParameter(name, a.GetHead(), b.GetHead());
}

}  // namespace Lyx::Util
