// Names of traits and properties.
#include "enterprise/common/lyx/static_name.h"

#include <cstring>
#include <utility>

namespace Lyx {

StaticName StaticName::Owning(std::string_view text, uint64_t hash) {
  StaticName name;
  name.owned_.assign(text.substr(0, text.find('\0')));
  name.text_ = name.owned_.c_str();
  name.hash_ = hash;
  return name;
}

StaticName StaticName::Borrowing(const char* text) noexcept {
  StaticName name;
  name.text_ = text;
  return name;
}

void StaticName::TakeTextOf(const StaticName& other) noexcept {
  // Called after owned_ got the other's text, or with an outside text.
  text_ = other.OwnsText() ? owned_.c_str() : other.text_;
}

StaticName::StaticName(const StaticName& other) : hash_(other.hash_) {
  if (!other.OwnsText()) {
    text_ = other.text_;  // an outside text is pointed at again
    return;
  }
  owned_ = other.owned_;
  TakeTextOf(other);
}

StaticName::StaticName(StaticName&& other) noexcept : hash_(other.hash_) {
  const bool owned = other.OwnsText();
  owned_ = std::move(other.owned_);
  text_ = owned ? owned_.c_str() : other.text_;
  other.owned_.clear();
  other.text_ = "";
  other.hash_ = 0;
}

StaticName& StaticName::operator=(const StaticName& other) {
  if (this == &other) return *this;
  StaticName copy(other);
  return *this = std::move(copy);
}

StaticName& StaticName::operator=(StaticName&& other) noexcept {
  if (this == &other) return *this;
  const bool owned = other.OwnsText();
  owned_ = std::move(other.owned_);
  text_ = owned ? owned_.c_str() : other.text_;
  hash_ = other.hash_;
  other.owned_.clear();
  other.text_ = "";
  other.hash_ = 0;
  return *this;
}

int CompareNames(const StaticName& a, const StaticName& b) noexcept {
  const char* a_text = a.GetText();
  const char* b_text = b.GetText();
  // Most names differ in their first byte; strcmp compares the bytes as unsigned char, a
  // shorter text first.
  const int first = static_cast<unsigned char>(a_text[0]) - static_cast<unsigned char>(b_text[0]);
  if (first != 0 || a_text[0] == '\0') return first;
  return std::strcmp(a_text + 1, b_text + 1);
}

}  // namespace Lyx
