// The property the error byte-form fuzz target checks, shared with the test that replays its
// inputs: what the reader accepts, written and read again, gives the same chain.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/common/error.h"

namespace ErrorByteFormFuzz {

inline bool SameText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

inline bool SameText(const char16_t* a, const char16_t* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::u16string_view(a) == std::u16string_view(b);
}

// The non-empty names of a comma-separated list, each followed by a comma.
inline std::string NonEmptyNames(std::string_view list) {
  std::string names;
  size_t from = 0;
  while (from <= list.size()) {
    const size_t comma = std::min(list.find(',', from), list.size());
    if (comma > from) names.append(list.substr(from, comma - from)).push_back(',');
    from = comma + 1;
  }
  return names;
}

// Empty when both records look the same through their kinds (code, text, location and every
// named parameter), else what differs.
inline std::string RecordDifference(const Common::Error& a, const Common::Error& b) {
  const Common::ErrorLocation la = a.GetLocation();
  const Common::ErrorLocation lb = b.GetLocation();
  if (a.GetCode() != b.GetCode()) return "code";
  if (a.GetText() != b.GetText()) return "text";
  if (la.id != lb.id) return "location id";
  if (la.line != lb.line) return "line";
  if (!SameText(la.file, lb.file)) return "file";
  if (!SameText(la.function, lb.function)) return "function";
  // The writer leaves empty names out, so only the non-empty ones must agree.
  const std::string names = NonEmptyNames(a.GetParameterNames());
  if (names != NonEmptyNames(b.GetParameterNames())) return "parameter names";
  for (size_t from = 0; from < names.size();) {
    const size_t comma = names.find(',', from);
    const std::string name = names.substr(from, comma - from);
    from = comma + 1;
    if (!SameText(a.GetAsciiParameter(name.c_str()), b.GetAsciiParameter(name.c_str())) ||
        !SameText(a.GetWideParameter(name.c_str()), b.GetWideParameter(name.c_str())) ||
        a.GetNumberParameter(name.c_str()) != b.GetNumberParameter(name.c_str())) {
      return "parameter " + name;
    }
  }
  return {};
}

inline bool SameChain(const Common::Error& a, const Common::Error& b, std::string& why) {
  Common::Error ra = a;
  Common::Error rb = b;
  for (size_t depth = 0; ra.GetHead() != nullptr || rb.GetHead() != nullptr; ++depth) {
    if (ra.GetHead() == nullptr || rb.GetHead() == nullptr) {
      why = "chain length differs at record " + std::to_string(depth);
      return false;
    }
    const std::string difference = RecordDifference(ra, rb);
    if (!difference.empty()) {
      why = difference + " differs at record " + std::to_string(depth);
      return false;
    }
    ra = ra.GetReason();
    rb = rb.GetReason();
  }
  return true;
}

// Reads `data`, writes the chain, reads that and writes it again: both chains and both byte
// forms must be equal. False with the reason in `why` otherwise.
inline bool ReadWriteReadAgrees(const uint8_t* data, uint32_t size, std::string& why) {
  const Common::Error first = Common::Error::Deserialize(data, size);
  uint32_t first_size = 0;
  const std::unique_ptr<uint8_t[]> first_form = first.Serialize(first_size);
  const Common::Error second = Common::Error::Deserialize(first_form.get(), first_size);
  if (!SameChain(first, second, why)) return false;
  uint32_t second_size = 0;
  const std::unique_ptr<uint8_t[]> second_form = second.Serialize(second_size);
  if (first_size != second_size || std::memcmp(first_form.get(), second_form.get(), first_size) != 0) {
    why = "the second byte form differs from the first";
    return false;
  }
  return true;
}

}  // namespace ErrorByteFormFuzz
