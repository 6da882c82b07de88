// Names of traits and properties: an 8-bit NUL-terminated text with a 64-bit hash.
//
//   static const Lyx::StaticName kNil("Nil");  // points at the literal, hashes "Nil\0"
//   Lyx::StaticName part = Lyx::StaticName::Owning(text);  // owns a copy, hash 0
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Lyx {

// The hash of exactly `length` bytes (none when `length` <= 0, giving 0): starting from 0,
// h = h ^ ((h << 6) + (h >> 2) + 0x9e3779b9 + byte) for each byte, read as 0 to 255.
constexpr uint64_t HashStaticName(const char* bytes, int32_t length) {
  uint64_t h = 0;
  for (int32_t i = 0; i < length; ++i) {
    const uint64_t byte = static_cast<unsigned char>(bytes[i]);
    h ^= (h << 6) + (h >> 2) + 0x9e3779b9u + byte;
  }
  return h;
}

// A name either points at text that outlives it (a literal) and owns nothing, or owns its
// text. Names are ordered, found and compared by their texts, byte by byte as unsigned values,
// a text that ends first sorting first; the hash plays no part there. Immutable once made, so
// any thread may read one.
class StaticName {
 public:
  // The empty name: text "", hash 0.
  constexpr StaticName() noexcept = default;

  // Points at `literal` (which must outlive the name) and hashes its N bytes, NUL included.
  template <size_t N>
  constexpr StaticName(const char (&literal)[N]) noexcept  // NOLINT: implicit on purpose
      : text_(literal), hash_(HashStaticName(literal, static_cast<int32_t>(N))) {
    static_assert(N >= 1, "a literal holds at least its NUL");
  }

  // A name that owns a copy of `text` (up to its first NUL) and carries `hash`.
  static StaticName Owning(std::string_view text, uint64_t hash = 0);
  // A name pointing at the NUL-terminated `text`, which must outlive it; hash 0. Never allocates.
  static StaticName Borrowing(const char* text) noexcept;

  // Copies keep the hash; an owned text is copied, an outside text is pointed at again.
  StaticName(const StaticName& other);
  StaticName(StaticName&& other) noexcept;
  StaticName& operator=(const StaticName& other);
  StaticName& operator=(StaticName&& other) noexcept;
  ~StaticName() = default;

  // The NUL-terminated text; valid while this name lives.
  constexpr const char* GetText() const noexcept { return text_; }
  std::string_view GetView() const noexcept { return std::string_view(text_); }
  constexpr uint64_t GetHash() const noexcept { return hash_; }
  // True when the text is this name's own copy.
  bool OwnsText() const noexcept { return text_ == owned_.c_str(); }

 private:
  // Points `text_` at this object's own buffer when `other` owned its text.
  void TakeTextOf(const StaticName& other) noexcept;

  std::string owned_;
  const char* text_ = "";
  uint64_t hash_ = 0;
};

// Byte order of the two texts: negative, 0 or positive.
int CompareNames(const StaticName& a, const StaticName& b) noexcept;

inline bool operator==(const StaticName& a, const StaticName& b) noexcept { return CompareNames(a, b) == 0; }
inline std::strong_ordering operator<=>(const StaticName& a, const StaticName& b) noexcept {
  return CompareNames(a, b) <=> 0;
}

}  // namespace Lyx
