// The URI lexer's input over bytes held by the caller: no stream, no copy, no queue.
//
//   UriLexerInput input;
//   URIParser lexer(input);
//   lexer.UseInput(input);
//   input.Assign(bytes);   // `bytes` outlives the scan
#pragma once
#include <antlr/InputBuffer.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// Groups of the bytes that the grammar's rules match one at a time without an action, for
// the lexer to take runs of them at once.
namespace UriByteGroups {

inline constexpr uint8_t kName = 0x01;      // UNRESERVED and SUB_DELIMS
inline constexpr uint8_t kColon = 0x02;
inline constexpr uint8_t kAt = 0x04;
inline constexpr uint8_t kSlash = 0x08;     // '/' and '\'
inline constexpr uint8_t kQuestion = 0x10;
inline constexpr uint8_t kDigit = 0x20;
inline constexpr uint8_t kScheme = 0x40;    // LETTER, DIGIT, '+', '-', '.', '_'
inline constexpr uint8_t kPchar = kName | kColon | kAt;
inline constexpr uint8_t kPath = kPchar | kSlash;              // SEGMENT and the slashes between
inline constexpr uint8_t kQuery = kPchar | kSlash | kQuestion;  // QUERY and FRAGMENT
inline constexpr uint8_t kPassword = kName | kColon;

constexpr std::array<uint8_t, 256> MakeTable() {
  std::array<uint8_t, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = kName | kScheme;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = kName | kScheme;
  for (int c = 0x80; c <= 0xFF; ++c) table[c] = kName | kScheme;
  for (int c = '0'; c <= '9'; ++c) table[c] = kName | kScheme | kDigit;
  for (const char c : {'-', '.', ' ', '_', '~', '!', '$', '&', '\'', '(', ')', '*', '+', ',', ';', '=', '|'}) {
    table[static_cast<unsigned char>(c)] |= kName;
  }
  for (const char c : {'+', '-', '.', '_'}) table[static_cast<unsigned char>(c)] |= kScheme;
  table[':'] = kColon;
  table['@'] = kAt;
  table['/'] = kSlash;
  table['\\'] = kSlash;
  table['?'] = kQuestion;
  return table;
}

inline constexpr std::array<uint8_t, 256> kTable = MakeTable();

constexpr bool IsHexDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace UriByteGroups

// LA gives each byte as 0-255 and EOF past the end, as the runtime's stream buffer does.
// One scan at a time; the bytes are borrowed until Assign is called again.
class UriLexerInput : public antlr::InputBuffer {
 public:
  UriLexerInput() = default;
  UriLexerInput(const UriLexerInput&) = delete;
  UriLexerInput& operator=(const UriLexerInput&) = delete;

  // Starts over at the first of `bytes`.
  void Assign(std::string_view bytes) {
    bytes_ = bytes;
    position_ = 0;
  }

  int At(unsigned int i) const {
    const size_t at = position_ + i - 1;
    return at < bytes_.size() ? static_cast<unsigned char>(bytes_[at]) : EOF;
  }
  void Advance() { ++position_; }

  // The place of the next byte, counted from the first.
  size_t Offset() const { return position_; }
  // The bytes from the place `from` up to the next byte.
  std::string_view Since(size_t from) const { return bytes_.substr(from, position_ - from); }
  // Up to `count` bytes from the next one on.
  std::string_view Ahead(size_t count) const { return bytes_.substr(position_, count); }
  // The number of bytes from the next one on that are in `groups` or, with `escapes`, form an
  // escape ('%' and two hexadecimal digits); a '%' without its two digits ends the run.
  size_t RunLength(uint8_t groups, bool escapes) const { return RunLengthFrom(position_, groups, escapes); }
  // As RunLength, from the place `from` on.
  size_t RunLengthFrom(size_t from, uint8_t groups, bool escapes) const {
    const size_t size = bytes_.size();
    size_t at = from;
    while (at < size) {
      const auto c = static_cast<unsigned char>(bytes_[at]);
      if ((UriByteGroups::kTable[c] & groups) != 0) {
        ++at;
      } else if (escapes && c == '%' && at + 2 < size && UriByteGroups::IsHexDigit(bytes_[at + 1]) &&
                 UriByteGroups::IsHexDigit(bytes_[at + 2])) {
        at += 3;
      } else {
        break;
      }
    }
    return at - from;
  }
  void Skip(size_t count) { position_ += count; }

  void reset() override { position_ = 0; }
  void consume() override { Advance(); }
  void fill(unsigned int) override {}
  int getChar() override { return At(1); }
  int LA(unsigned int i) override { return At(i); }
  unsigned int mark() override { return static_cast<unsigned int>(position_); }
  void rewind(unsigned int mark) override { position_ = mark; }
  unsigned int entries() const override {
    return position_ < bytes_.size() ? static_cast<unsigned int>(bytes_.size() - position_) : 0;
  }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};
