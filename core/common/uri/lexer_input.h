// The URI lexer's input over bytes held by the caller: no stream, no copy, no queue.
//
//   UriLexerInput input;
//   URIParser lexer(input);
//   lexer.UseInput(input);
//   input.Assign(bytes);   // `bytes` outlives the scan
#pragma once
#include <antlr/InputBuffer.hpp>

#include <cstddef>
#include <cstdio>
#include <string_view>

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
