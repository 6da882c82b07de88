// The reader of the XML text form, and LoadXml, which picks the text or the byte form.
//
// The reader is a loop over an explicit stack of open elements. White space follows a
// pending-space state that the writer's escaping undoes: runs collapse to one space, and
// white space next to tags disappears.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/xml/binary.h"
#include "core/xml/xml.h"

namespace {

constexpr uint64_t kFirstRequest = 4;
constexpr uint64_t kLaterRequest = 32768;

enum class Space { kNone, kPending, kSuppressed };

enum class TokenKind { kStartTag, kTagEnd, kEmptyEnd, kEndTag, kAssignment, kText, kEnd, kError };

struct Token {
  TokenKind kind = TokenKind::kError;
  size_t start = 0;  // offset of the token's first byte
  std::string name;  // start tag, end tag, attribute
  Common::String text;
};

bool IsBlank(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool IsNameByte(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

void AppendCodePoint(Common::String& out, uint32_t value) {
  if (value < 0x10000) {
    out.push_back(static_cast<char16_t>(value));
    return;
  }
  value -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes [begin, end) as UTF-8 into `out`; on a fault returns false with `bad` at the first
// byte of the sequence that broke.
bool DecodeUtf8(const unsigned char* data, size_t begin, size_t end, Common::String& out, size_t& bad) {
  size_t i = begin;
  while (i < end) {
    const unsigned char c = data[i];
    if (c < 0x80) {
      size_t ascii_end = i + 1;
      while (ascii_end < end && data[ascii_end] < 0x80) ++ascii_end;
      out.append(data + i, data + ascii_end);
      i = ascii_end;
      continue;
    }
    bad = i;
    uint32_t value = 0;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      value = c & 0x0F;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;  // no encoded surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      value = c & 0x07;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end - i < length) return false;
    if (data[i + 1] < low || data[i + 1] > high) return false;
    for (size_t k = 1; k < length; ++k) {
      if (!IsContinuation(data[i + k])) return false;
      value = (value << 6) | (data[i + k] & 0x3F);
    }
    if (value == 0xFFFE || value == 0xFFFF) return false;
    AppendCodePoint(out, value);
    i += length;
  }
  return true;
}

struct OpenElement {
  XmlTag* tag;
  bool preserve;
};

class TextReader {
 public:
  // `data` holds `size` bytes followed by a NUL end marker.
  TextReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  bool Read(XmlTag*& root);
  // Where the reader stopped: the failing construct, or the end.
  size_t StopOffset() const { return stop_; }

 private:
  bool AtEnd() const { return pos_ >= size_; }
  bool StartsWith(const char* literal) const {
    const size_t length = std::strlen(literal);
    return size_ - pos_ >= length && std::memcmp(data_ + pos_, literal, length) == 0;
  }
  Token Fail(size_t at) {
    Token token;
    token.kind = TokenKind::kError;
    token.start = at;
    return token;
  }
  Token Simple(TokenKind kind, size_t start) {
    Token token;
    token.kind = kind;
    token.start = start;
    return token;
  }
  Token Piece(size_t start, Common::String text) {
    Token token;
    token.kind = TokenKind::kText;
    token.start = start;
    if (space_ == Space::kPending) token.text.push_back(u' ');
    token.text += text;
    space_ = Space::kNone;
    return token;
  }
  std::string ReadName() {
    const size_t begin = pos_;
    while (IsNameByte(data_[pos_]) && !AtEnd()) ++pos_;
    return std::string(reinterpret_cast<const char*>(data_ + begin), pos_ - begin);
  }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(data_[pos_])) ++pos_;
  }

  // Skips "<!--", "<?" or a document type declaration up to `terminator`. kEnd when it runs
  // into the end marker, kError at a bad byte, kText (meaning: skipped) otherwise.
  TokenKind SkipMarkup(const char* terminator, bool refuse_bracket, size_t& bad);
  Token NextContent(bool preserve);
  Token NextInTag();
  Token NextInValue(unsigned char quote);
  Token Reference(size_t start);
  Token Cdata(size_t start);
  Token Run(size_t start, unsigned char quote);

  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
  size_t stop_ = 0;
  Space space_ = Space::kSuppressed;
};

TokenKind TextReader::SkipMarkup(const char* terminator, bool refuse_bracket, size_t& bad) {
  const size_t length = std::strlen(terminator);
  for (;;) {
    if (AtEnd()) return TokenKind::kEnd;
    if (StartsWith(terminator)) {
      pos_ += length;
      return TokenKind::kText;
    }
    const unsigned char c = data_[pos_];
    if (IsControl(c) || (refuse_bracket && c == '[')) {
      bad = pos_;
      return TokenKind::kError;
    }
    ++pos_;
  }
}

Token TextReader::Reference(size_t start) {
  static constexpr struct {
    const char* text;
    char16_t unit;
  } kNamed[] = {{"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}, {"&quot;", u'"'}, {"&apos;", u'\''}};
  for (const auto& named : kNamed) {
    if (StartsWith(named.text)) {
      pos_ += std::strlen(named.text);
      return Piece(start, Common::String(1, named.unit));
    }
  }
  if (!StartsWith("&#")) return Fail(start);
  size_t i = pos_ + 2;
  const bool hex = data_[i] == 'x';
  if (hex) ++i;
  uint32_t value = 0;
  size_t digits = 0;
  for (;; ++i, ++digits) {
    const unsigned char c = data_[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      break;
    }
    value = value * (hex ? 16 : 10) + digit;
    if (value >= 0x110000) return Fail(start);
  }
  if (digits == 0 || data_[i] != ';' || i >= size_) return Fail(start);
  pos_ = i + 1;
  Common::String text;
  AppendCodePoint(text, value);
  return Piece(start, std::move(text));
}

Token TextReader::Cdata(size_t start) {
  pos_ += 9;  // "<![CDATA["
  Common::String text;
  for (;;) {
    if (AtEnd()) return Simple(TokenKind::kEnd, pos_);
    if (StartsWith("]]>")) {
      pos_ += 3;
      break;
    }
    const unsigned char c = data_[pos_];
    if (c == '\r') {
      ++pos_;
    } else if (c == '\t' || c == '\n' || c == ']') {
      text.push_back(c);
      ++pos_;
    } else if (c < 0x20) {
      return Fail(pos_);
    } else {
      const size_t begin = pos_;
      while (!AtEnd() && data_[pos_] >= 0x20 && data_[pos_] != ']') ++pos_;
      size_t bad = 0;
      if (!DecodeUtf8(data_, begin, pos_, text, bad)) return Fail(bad);
    }
  }
  Token token = Piece(start, std::move(text));
  space_ = Space::kNone;
  return token;
}

Token TextReader::Run(size_t start, unsigned char quote) {
  while (!AtEnd()) {
    const unsigned char c = data_[pos_];
    if (c < 0x21 || c == '&' || c == '<' || (quote != 0 && c == quote)) break;
    ++pos_;
  }
  Common::String text;
  size_t bad = 0;
  if (!DecodeUtf8(data_, start, pos_, text, bad)) return Fail(bad);
  return Piece(start, std::move(text));
}

Token TextReader::NextContent(bool preserve) {
  for (;;) {
    const size_t start = pos_;
    if (AtEnd()) return Simple(TokenKind::kEnd, start);
    const unsigned char c = data_[pos_];
    if (IsBlank(c)) {
      SkipBlanks();
      if (preserve) {
        Common::String text(reinterpret_cast<const char*>(data_ + start), reinterpret_cast<const char*>(data_ + pos_));
        return Piece(start, std::move(text));
      }
      if (space_ == Space::kNone) space_ = Space::kPending;
      continue;
    }
    if (c == '&') return Reference(start);
    if (c != '<') {
      if (IsControl(c)) return Fail(start);
      return Run(start, 0);
    }
    const unsigned char next = data_[pos_ + 1];
    if (IsNameStart(next) && pos_ + 1 < size_) {
      if (space_ == Space::kPending) return Piece(start, Common::String());
      ++pos_;
      Token token = Simple(TokenKind::kStartTag, start);
      token.name = ReadName();
      space_ = Space::kSuppressed;
      return token;
    }
    if (next == '/') {
      pos_ += 2;
      if (!IsNameStart(data_[pos_]) || AtEnd()) return Fail(start);
      Token token = Simple(TokenKind::kEndTag, start);
      token.name = ReadName();
      SkipBlanks();
      if (AtEnd()) return Simple(TokenKind::kEnd, pos_);
      if (data_[pos_] != '>') return Fail(pos_);
      ++pos_;
      if (space_ == Space::kPending) space_ = Space::kNone;
      space_ = Space::kNone;
      return token;
    }
    if (StartsWith("<![CDATA[")) {
      if (space_ == Space::kPending) return Piece(start, Common::String());
      return Cdata(start);
    }
    size_t bad = 0;
    TokenKind skipped;
    if (StartsWith("<!--")) {
      pos_ += 4;
      skipped = SkipMarkup("-->", false, bad);
    } else if (next == '?') {
      pos_ += 2;
      skipped = SkipMarkup("?>", false, bad);
    } else if (StartsWith("<!DOCTYPE") && size_ - pos_ > 9 && IsBlank(data_[pos_ + 9])) {
      pos_ += 10;
      skipped = SkipMarkup(">", true, bad);
    } else {
      return Fail(start);
    }
    if (skipped == TokenKind::kEnd) return Simple(TokenKind::kEnd, pos_);
    if (skipped == TokenKind::kError) return Fail(bad);
  }
}

Token TextReader::NextInTag() {
  SkipBlanks();
  const size_t start = pos_;
  if (AtEnd()) return Simple(TokenKind::kEnd, start);
  const unsigned char c = data_[pos_];
  if (c == '>') {
    ++pos_;
    return Simple(TokenKind::kTagEnd, start);
  }
  if (c == '/' && data_[pos_ + 1] == '>' && pos_ + 1 < size_) {
    pos_ += 2;
    space_ = Space::kNone;
    return Simple(TokenKind::kEmptyEnd, start);
  }
  if (!IsNameStart(c)) return Fail(start);
  Token token = Simple(TokenKind::kAssignment, start);
  token.name = ReadName();
  SkipBlanks();
  if (AtEnd()) return Simple(TokenKind::kEnd, pos_);
  if (data_[pos_] != '=') return Fail(pos_);
  ++pos_;
  SkipBlanks();
  if (AtEnd()) return Simple(TokenKind::kEnd, pos_);
  if (data_[pos_] != '"' && data_[pos_] != '\'') return Fail(pos_);
  token.text.push_back(data_[pos_]);  // the quote
  ++pos_;
  return token;
}

Token TextReader::NextInValue(unsigned char quote) {
  for (;;) {
    const size_t start = pos_;
    if (AtEnd()) return Simple(TokenKind::kEnd, start);
    const unsigned char c = data_[pos_];
    if (IsBlank(c)) {
      SkipBlanks();
      if (space_ == Space::kNone) space_ = Space::kPending;
      continue;
    }
    if (c == quote) {
      ++pos_;
      space_ = Space::kSuppressed;
      return Simple(TokenKind::kTagEnd, start);
    }
    if (c == '&') return Reference(start);
    if (c == '<' || IsControl(c)) return Fail(start);
    return Run(start, quote);
  }
}

bool TextReader::Read(XmlTag*& root) {
  if (size_ >= 3 && data_[0] == 0xEF && data_[1] == 0xBB && data_[2] == 0xBF) pos_ = 3;
  std::vector<OpenElement> open;
  Token token = NextContent(false);
  auto fail = [&](size_t at) {
    stop_ = at;
    return false;
  };
  if (token.kind != TokenKind::kStartTag) return fail(token.start);
  root = new XmlTag(token.name);
  open.push_back({root, false});
  bool in_tag = true;
  while (!open.empty()) {
    OpenElement& top = open.back();
    if (in_tag) {
      token = NextInTag();
      if (token.kind == TokenKind::kEmptyEnd) {
        open.pop_back();
        in_tag = false;
        continue;
      }
      if (token.kind == TokenKind::kTagEnd) {
        in_tag = false;
        continue;
      }
      if (token.kind != TokenKind::kAssignment) return fail(token.start);
      if (top.tag->Attributes.count(token.name) != 0) return fail(token.start);
      const unsigned char quote = static_cast<unsigned char>(token.text[0]);
      Common::String value;
      for (;;) {
        Token piece = NextInValue(quote);
        if (piece.kind == TokenKind::kTagEnd) break;
        if (piece.kind != TokenKind::kText) return fail(piece.start);
        value += piece.text;
      }
      if (token.name == "xml:space" && value == u"preserve") top.preserve = true;
      top.tag->Attributes.emplace(std::move(token.name), std::move(value));
      continue;
    }
    token = NextContent(top.preserve);
    switch (token.kind) {
      case TokenKind::kText:
        top.tag->Text.back() += token.text;
        break;
      case TokenKind::kStartTag: {
        if (open.size() >= kMaxXmlDepth) return fail(token.start);
        XmlTag* child = new XmlTag(token.name);
        child->Parent = top.tag;
        top.tag->Children.push_back(child);
        top.tag->Text.emplace_back();
        const bool preserve = top.preserve;
        open.push_back({child, preserve});
        in_tag = true;
        break;
      }
      case TokenKind::kEndTag:
        if (token.name != top.tag->Name) return fail(token.start);
        open.pop_back();
        break;
      case TokenKind::kTagEnd:
      case TokenKind::kEmptyEnd:
      case TokenKind::kAssignment:
      case TokenKind::kEnd:
      case TokenKind::kError:
        return fail(token.start);
    }
  }
  token = NextContent(false);
  if (token.kind != TokenKind::kEnd) return fail(token.start);
  stop_ = size_;
  return true;
}

// Line (from 1) and column (from 0) after the bytes before `offset`: the lines are counted
// in bulk, the column from the last line's start.
void PositionOf(const unsigned char* data, size_t offset, uint32_t& line, uint32_t& column) {
  line = 1 + static_cast<uint32_t>(std::count(data, data + offset, '\n'));
  size_t start = offset;
  while (start > 0 && data[start - 1] != '\n') --start;
  column = 0;
  for (size_t i = start; i < offset; ++i) column = data[i] == '\t' ? (column | 7) + 1 : column + 1;
}

// Appends what one request delivers; false when it delivered nothing.
bool ReadMore(i_file& file, std::string& buffer, uint64_t request) {
  const size_t old_size = buffer.size();
  buffer.resize(old_size + request);
  uint64_t done = 0;
  file.Read(buffer.data() + old_size, request, &done);
  if (done > request) done = 0;
  buffer.resize(old_size + done);
  return done != 0;
}

}  // namespace

bool LoadXml(XmlTag*& root, i_file* file, uint32_t& line, uint32_t& column) {
  delete root;
  root = nullptr;
  line = 1;
  column = 1;
  if (file == nullptr) return false;
  std::string buffer;
  bool more = true;
  // A byte-form document is recognised without reading past its magic.
  while (more && buffer.size() < kFirstRequest) more = ReadMore(*file, buffer, kFirstRequest - buffer.size());
  if (buffer.size() == 4 && buffer == "BXML") return ReadBinaryXml(root, *file) && !file->HasPendingFailure();
  while (more) more = ReadMore(*file, buffer, kLaterRequest);
  buffer.push_back('\0');
  const auto* data = reinterpret_cast<const unsigned char*>(buffer.data());
  TextReader reader(data, buffer.size() - 1);
  const bool read = reader.Read(root);
  PositionOf(data, reader.StopOffset(), line, column);
  column += 1;
  return read && !file->HasPendingFailure();
}
