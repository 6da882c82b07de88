// The reader of the XML text form, and LoadXml, which picks the text or the byte form.
//
// The reader is a loop over an explicit stack of open elements. White space follows a
// pending-space state that the writer's escaping undoes: runs collapse to one space, and
// white space next to tags disappears.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/xml/binary.h"
#include "core/xml/raw_buffer.h"
#include "core/xml/xml.h"

namespace {

constexpr uint64_t kFirstRequest = 4;
constexpr uint64_t kLaterRequest = 32768;
// The input buffer is kept between loads (one a thread) up to this size.
constexpr size_t kKeptInput = 2 << 20;

enum class Space { kNone, kPending, kSuppressed };

enum class TokenKind { kStartTag, kTagEnd, kEmptyEnd, kEndTag, kAssignment, kText, kEnd, kError };

// A text piece (kText) is not in the token: the reader appends it to the text it is given.
// The name of a start tag, end tag or attribute and an assignment's quote stay in the
// reader, so that a token fits in two registers.
struct Token {
  TokenKind kind = TokenKind::kError;
  size_t start = 0;  // offset of the token's first byte
};

// The classes of a byte, as bits of one table.
constexpr unsigned char kBlankByte = 1;
constexpr unsigned char kNameStartByte = 2;
constexpr unsigned char kNameByte = 4;
constexpr auto kByteClasses = [] {
  struct Table {
    unsigned char of[256] = {};
  } table;
  for (const unsigned char c : {'\t', '\n', '\r', ' '}) table.of[c] = kBlankByte;
  for (int c = 0; c < 256; ++c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':')
      table.of[c] = kNameStartByte | kNameByte;
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') table.of[c] = kNameByte;
  }
  return table;
}();

bool IsBlank(unsigned char c) { return (kByteClasses.of[c] & kBlankByte) != 0; }

bool IsNameStart(unsigned char c) { return (kByteClasses.of[c] & kNameStartByte) != 0; }

bool IsNameByte(unsigned char c) { return (kByteClasses.of[c] & kNameByte) != 0; }

bool IsControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Byte-wise equality of two names of `size` bytes in the input, eight bytes at a time: each
// is followed by at least seven more readable bytes (input or padding).
inline bool SameInputName(const char* a, const char* b, size_t size) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  if (i == size) return true;
  uint64_t x, y;
  std::memcpy(&x, a + i, 8);
  std::memcpy(&y, b + i, 8);
  // The bytes that belong to the names: the first ones in memory.
  const unsigned bits = static_cast<unsigned>(8 * (size - i));
  const uint64_t mask = std::endian::native == std::endian::little ? (uint64_t{1} << bits) - 1 : ~(~uint64_t{0} >> bits);
  return ((x ^ y) & mask) == 0;
}

bool SameInputName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameInputName(a.data(), b.data(), a.size());
}

// UTF-16 units being read, in room that grows without being filled first: the arena's room
// for texts, so that a finished text stays where it was written. The reader writes one text
// at a time through one of these, the only user of the arena's room for texts: the room left
// after a text is taken stays for the next.
class Units {
 public:
  void Attach(XmlDetail::TagArena& arena) { arena_ = &arena; }
  size_t size() const { return size_; }
  std::u16string_view view() const { return {data_, size_}; }
  // Forgets the units; their room stays for the next text.
  void clear() { size_ = 0; }
  // Drops units back to `size` (no more than there are).
  void resize(size_t size) { size_ = size; }
  void push_back(char16_t unit) {
    *Room(1) = unit;
    ++size_;
  }
  void append(const unsigned char* first, const unsigned char* last) {
    char16_t* o = Room(static_cast<size_t>(last - first));
    while (first != last) *o++ = *first++;
    size_ = static_cast<size_t>(o - data_);
  }
  // Room for `count` more units after the last one.
  char16_t* Room(size_t count) {
    if (room_ - size_ < count) data_ = arena_->UnitRoom(data_, size_, count, room_);
    return data_ + size_;
  }
  // Room for `count` more units without a new block, without a call; false when a block is
  // needed. End is where they go.
  bool RoomInBlock(size_t count) {
    if (room_ - size_ >= count) return true;
    char16_t* at = arena_->UnitRoomInBlock(size_, count, room_);
    if (at == nullptr) return false;
    data_ = at;
    return true;
  }
  char16_t* End() { return data_ + size_; }
  // Units that fit after the last one without new room.
  size_t RoomLeft() const { return room_ - size_; }
  // Takes the units written into the room up to `end`.
  void Advance(const char16_t* end) { size_ = static_cast<size_t>(end - data_); }
  // The units, made the arena's; valid while a tag of the arena lives.
  std::u16string_view Take() {
    const std::u16string_view units = view();
    arena_->TakeUnits(size_);
    data_ += size_;
    room_ -= size_;
    size_ = 0;
    return units;
  }

 private:
  XmlDetail::TagArena* arena_ = nullptr;
  char16_t* data_ = nullptr;
  size_t size_ = 0;
  size_t room_ = 0;
};

void AppendCodePoint(Units& out, uint32_t value) {
  if (value < 0x10000) {
    out.push_back(static_cast<char16_t>(value));
    return;
  }
  value -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

#if !defined(__SSE2__)
// The bytes that end a run of character data: white space and controls, '<' and '&'.
constexpr auto kRunEnds = [] {
  struct Table {
    bool ends[256] = {};
  } table;
  for (int c = 0; c < 0x21; ++c) table.ends[c] = true;
  table.ends[static_cast<unsigned char>('<')] = true;
  table.ends[static_cast<unsigned char>('&')] = true;
  return table;
}();
#endif

// Appends [begin, end) as UTF-8 to `out`, converted in one pass into room sized for the
// bytes (a byte never gives more than one UTF-16 unit) and sixteen units more. On a fault
// returns false with `bad` at the first byte of the sequence that broke; `out` then holds an
// undefined part. `data` must be readable sixteen bytes past `end`.
bool DecodeUtf8(const unsigned char* data, size_t begin, size_t end, Units& out, size_t& bad) {
  char16_t* o = out.Room(end - begin + 16);
  size_t i = begin;
  while (i < end) {
#if defined(__SSE2__)
    // Sixteen ASCII bytes at a time, also past the end: all sixteen are widened into the
    // room, and those before the end or the first other byte are kept.
    for (;;) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
      unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(bytes));
      if (end - i < 16) stops |= 1u << (end - i);
      if (stops != 0) {
        const unsigned ascii = static_cast<unsigned>(__builtin_ctz(stops));
        o += ascii;
        i += ascii;
        break;
      }
      o += 16;
      i += 16;
    }
    if (i == end) break;
#endif
    const unsigned char c = data[i];
    if (c < 0x80) {
      *o++ = c;
      ++i;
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
    if (value < 0x10000) {
      *o++ = static_cast<char16_t>(value);
    } else {
      value -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (value >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    }
    i += length;
  }
  out.Advance(o);
  return true;
}

struct OpenElement {
  XmlTag* tag;
  // The name in the input, which the end tag matches.
  std::string_view name;
  bool preserve;
  // Where the element's texts and children begin on the reader's stacks.
  size_t first_text;
  size_t first_child;
};

// Up to this many attributes a tag's names are compared one by one; beyond, through a set.
constexpr size_t kAttributesCompared = 16;

// The end marker and the bytes after it that the reader may load in blocks.
constexpr size_t kPadding = 1 + 16;
// A short name in the input is copied with the bytes after it, up to the builder's size.
static_assert(kPadding >= XmlDetail::TreeBuilder::kShortName);

class TextReader {
 public:
  // `data` holds `size` bytes followed by a NUL end marker and kPadding - 1 more zero bytes.
  TextReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  // Builds the tree in `arena`.
  bool Read(XmlTag*& root, XmlDetail::TagArena& arena);
  // Where the reader stopped: the failing construct, or the end.
  size_t StopOffset() const { return stop_; }

 private:
  bool AtEnd() const { return pos_ >= size_; }
  // Whether the input at the reading position begins with `literal`, compared without a call.
  template <size_t N>
  bool StartsWith(const char (&literal)[N]) const {
    return size_ - pos_ >= N - 1 && std::memcmp(data_ + pos_, literal, N - 1) == 0;
  }

  // The name of the last start tag, end tag or attribute read.
  std::string_view LastName() const { return {reinterpret_cast<const char*>(data_ + name_begin_), name_size_}; }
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
  // A piece begins: the pending space goes first. Returns the text's size before it, to
  // undo a piece that fails.
  size_t BeginPiece() {
    const size_t old_size = text_.size();
    if (space_ == Space::kPending) text_.push_back(u' ');
    return old_size;
  }
  Token EndPiece(size_t start) {
    space_ = Space::kNone;
    return Simple(TokenKind::kText, start);
  }
  Token Undo(size_t old_size, Token token) {
    text_.resize(old_size);
    return token;
  }
  void ReadName() {
    const size_t begin = pos_;
    // The end marker is no name byte.
    const unsigned char* at = data_ + begin;
    while (IsNameByte(*at)) ++at;
    pos_ = static_cast<size_t>(at - data_);
    name_begin_ = begin;
    name_size_ = pos_ - begin;
  }
  // Skips bytes up to a control (the end marker is one) or ']'.
  void SkipCdataRun() {
#if defined(__SSE2__)
    const __m128i control = _mm_set1_epi8(0x1F);
    const __m128i bracket = _mm_set1_epi8(']');
    for (;;) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + pos_));
      const __m128i ends =
          _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control), _mm_cmpeq_epi8(bytes, bracket));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ends));
      if (mask != 0) {
        pos_ += static_cast<size_t>(__builtin_ctz(mask));
        return;
      }
      pos_ += 16;
    }
#else
    while (data_[pos_] >= 0x20 && data_[pos_] != ']') ++pos_;
#endif
  }
  void SkipBlanks() {
    // The end marker is no blank.
    const unsigned char* at = data_ + pos_;
    while (IsBlank(*at)) ++at;
    pos_ = static_cast<size_t>(at - data_);
  }

  // Skips "<!--", "<?" or a document type declaration up to `terminator`. kEnd when it runs
  // into the end marker, kError at a bad byte, kText (meaning: skipped) otherwise.
  TokenKind SkipMarkup(const char* terminator, bool refuse_bracket, size_t& bad);
  // Inline, as the reader's loop takes most tokens from here.
  [[gnu::always_inline]] inline Token NextContent(bool preserve);
  Token NextInTag();
  Token NextInValue(unsigned char quote);
  // A value whose closing quote is in its first block, with only ASCII bytes before it and
  // no white space, reference or '<': read with its quote; false (nothing read) otherwise.
  [[gnu::always_inline]] inline bool ShortValue(unsigned char quote);
  Token Reference(size_t start);
  Token Cdata(size_t start);
  // A run begins; a pending space goes first. Inline: most runs end in their first block.
  [[gnu::always_inline]] inline Token Run(size_t start, unsigned char quote);
  [[gnu::noinline]] Token RunAfterSpace(size_t start, unsigned char quote);
  // The ASCII bytes of a run from the reading position, `old_size` units of the text before
  // the piece; kMayGrow when the text's room may need to grow.
  template <bool kMayGrow>
  [[gnu::noinline]] Token RunBlocks(size_t start, size_t old_size, unsigned char quote);
  // The rest of a run from its first byte beyond ASCII; apart, so that a run of ASCII, as
  // most are, does not save the registers this part needs.
  [[gnu::noinline]] Token RunPastAscii(size_t start, size_t old_size, unsigned char quote);

  // True when the tag being read has an attribute `name` already.
  bool Duplicate(std::string_view name);
  // Gives the tag its attributes read so far.
  [[gnu::always_inline]] inline void EndStartTag(XmlDetail::TreeBuilder& builder, XmlTag& tag);
  // Gives the innermost open element its texts (the one being read last) and children, and
  // closes it.
  void EndElement(XmlDetail::TreeBuilder& builder);
  // The same for an element with children; apart, so that the common case saves no registers.
  [[gnu::noinline]] void EndParent(XmlDetail::TreeBuilder& builder);
  // Closes every open element so, as a failure leaves them.
  void CloseAll(XmlDetail::TreeBuilder& builder);
  bool ReadTree(XmlTag*& root, XmlDetail::TreeBuilder& builder);

  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
  size_t stop_ = 0;
  Space space_ = Space::kSuppressed;
  // Where the last name read lies, and the quote of the last assignment.
  size_t name_begin_ = 0;
  size_t name_size_ = 0;
  unsigned char quote_ = 0;
  // Where text pieces go: the open element's last text or the attribute value being read
  // (the element's text is empty then, as the start tag took what came before it).
  Units text_;
  // Attributes are being read: the innermost open element has no lists yet.
  bool in_tag_ = false;
  // The elements being read, their finished texts (in the arena) and children.
  std::vector<OpenElement> open_;
  std::vector<std::u16string_view> texts_;
  std::vector<XmlTag*> children_;
  // The attributes of the tag being read, and their names once there are many.
  std::vector<std::pair<std::string_view, std::u16string_view>> attributes_;
  std::unordered_set<std::string_view> names_;
};

TokenKind TextReader::SkipMarkup(const char* terminator, bool refuse_bracket, size_t& bad) {
  const size_t length = std::strlen(terminator);
  for (;;) {
    if (AtEnd()) return TokenKind::kEnd;
    if (size_ - pos_ >= length && std::memcmp(data_ + pos_, terminator, length) == 0) {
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
  // The named references, told apart by their second byte.
  char16_t unit = 0;
  size_t length = 0;
  auto named = [&]<size_t N>(const char(&text)[N], char16_t as) {
    if (length == 0 && StartsWith(text)) {
      unit = as;
      length = N - 1;
    }
  };
  switch (data_[pos_ + 1]) {
    case 'l':
      named("&lt;", u'<');
      break;
    case 'g':
      named("&gt;", u'>');
      break;
    case 'a':
      named("&amp;", u'&');
      named("&apos;", u'\'');
      break;
    case 'q':
      named("&quot;", u'"');
      break;
    default:
      break;
  }
  if (length != 0) {
    pos_ += length;
    BeginPiece();
    text_.push_back(unit);
    return EndPiece(start);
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
  BeginPiece();
  AppendCodePoint(text_, value);
  return EndPiece(start);
}

Token TextReader::Cdata(size_t start) {
  pos_ += 9;  // "<![CDATA["
  const size_t old_size = BeginPiece();
  for (;;) {
#if defined(__SSE2__)
    // Sixteen bytes at a time are widened into the text: ASCII bytes but controls, with tab
    // and line feed, go as they are; the others stop the block (the end marker among them).
    const __m128i control = _mm_set1_epi8(0x1F);
    const __m128i bracket = _mm_set1_epi8(']');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    for (;;) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + pos_));
      const __m128i controls = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, lf)),
                                                _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control));
      const unsigned stops = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(controls, _mm_cmpeq_epi8(bytes, bracket)), bytes)));
      char16_t* o = text_.Room(16);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
      if (stops == 0) {
        text_.Advance(o + 16);
        pos_ += 16;
        continue;
      }
      const unsigned ascii = static_cast<unsigned>(__builtin_ctz(stops));
      text_.Advance(o + ascii);
      pos_ += ascii;
      break;
    }
#endif
    if (AtEnd()) return Undo(old_size, Simple(TokenKind::kEnd, pos_));
    if (StartsWith("]]>")) {
      pos_ += 3;
      break;
    }
    const unsigned char c = data_[pos_];
    if (c == '\r') {
      ++pos_;
    } else if (c == '\t' || c == '\n' || c == ']') {
      text_.push_back(c);
      ++pos_;
    } else if (c < 0x20) {
      return Undo(old_size, Fail(pos_));
    } else {
      const size_t begin = pos_;
      SkipCdataRun();
      size_t bad = 0;
      if (!DecodeUtf8(data_, begin, pos_, text_, bad)) return Undo(old_size, Fail(bad));
    }
  }
  return EndPiece(start);
}

Token TextReader::Run(size_t start, unsigned char quote) {
#if defined(__SSE2__)
  if (space_ == Space::kPending) return RunAfterSpace(start, quote);
  // A run that ends in its first block at a byte other than a space, with no byte beyond
  // ASCII before: widened here, as RunBlocks would.
  if (text_.RoomLeft() >= 16) {
    const __m128i blank = _mm_set1_epi8(0x20);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + pos_));
    const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, blank), blank), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(quote == 0 ? '<' : quote)))))));
    const unsigned stops = ends | static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (stops != 0) {
      const unsigned ascii = static_cast<unsigned>(__builtin_ctz(stops));
      if (((ends >> ascii) & 1) != 0 && data_[pos_ + ascii] != ' ') {
        char16_t* o = text_.End();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
        text_.Advance(o + ascii);
        pos_ += ascii;
        return EndPiece(start);
      }
    }
  }
  return RunBlocks<false>(start, text_.size(), quote);
#else
  return RunPastAscii(start, BeginPiece(), quote);
#endif
}

#if defined(__SSE2__)
Token TextReader::RunAfterSpace(size_t start, unsigned char quote) {
  const size_t old_size = BeginPiece();
  return RunBlocks<true>(start, old_size, quote);
}

template <bool kMayGrow>
Token TextReader::RunBlocks(size_t start, size_t old_size, unsigned char quote) {
  // The end marker (NUL) ends every run.
  // Sixteen bytes at a time; the input is padded past its end marker for these loads. ASCII
  // bytes are widened into the text as they are scanned; from the first other byte on, the
  // end of the run is found first and the rest decoded then. A lone space between two bytes
  // of the run stays in it: ending the run there would give the same one space.
  const __m128i blank = _mm_set1_epi8(0x20);
  const __m128i less = _mm_set1_epi8('<');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i quoted = _mm_set1_epi8(static_cast<char>(quote == 0 ? '<' : quote));
  for (;;) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + pos_));
    unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, blank), blank), _mm_cmpeq_epi8(bytes, less)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, amp), _mm_cmpeq_epi8(bytes, quoted)))));
    // A run never begins with a blank, so a space here follows a byte of the run; one whose
    // next byte (in this block) goes on with the run is lone.
    const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank)));
    const unsigned lone = spaces & ~(ends >> 1) & 0x7FFFu;
    ends &= ~lone;
    const unsigned stops = ends | static_cast<unsigned>(_mm_movemask_epi8(bytes));
    const size_t size = text_.size();
    // When a new block is needed the rest goes on where room is made, so that this loop
    // makes no call but its last and saves no registers.
    if (!kMayGrow && !text_.RoomInBlock(16)) return RunBlocks<true>(start, old_size, quote);
    char16_t* o = kMayGrow ? text_.Room(16) : text_.End();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
    if (stops == 0) {
      // The piece that fails begins at the last lone space: what came before it stays.
      if (lone != 0) old_size = size + (31 - static_cast<unsigned>(__builtin_clz(lone)));
      text_.Advance(o + 16);
      pos_ += 16;
      continue;
    }
    const unsigned ascii = static_cast<unsigned>(__builtin_ctz(stops));
    text_.Advance(o + ascii);
    pos_ += ascii;
    if (((ends >> ascii) & 1) != 0) return EndPiece(start);
    const unsigned before = lone & ((1u << ascii) - 1);
    if (before != 0) old_size = size + (31 - static_cast<unsigned>(__builtin_clz(before)));
    break;
  }
  return RunPastAscii(start, old_size, quote);
}
#endif

Token TextReader::RunPastAscii(size_t start, size_t old_size, unsigned char quote) {
  const size_t begin = pos_;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(0x20);
  const __m128i less = _mm_set1_epi8('<');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i quoted = _mm_set1_epi8(static_cast<char>(quote == 0 ? '<' : quote));
  for (;;) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + pos_));
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, blank), blank), _mm_cmpeq_epi8(bytes, less)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, amp), _mm_cmpeq_epi8(bytes, quoted)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ends));
    if (mask != 0) {
      pos_ += static_cast<size_t>(__builtin_ctz(mask));
      break;
    }
    pos_ += 16;
  }
#else
  while (!kRunEnds.ends[data_[pos_]] && data_[pos_] != quote) ++pos_;
#endif
  size_t bad = 0;
  if (!DecodeUtf8(data_, begin, pos_, text_, bad)) return Undo(old_size, Fail(bad));
  return EndPiece(start);
}

Token TextReader::NextContent(bool preserve) {
  for (;;) {
    const size_t start = pos_;
    if (AtEnd()) return Simple(TokenKind::kEnd, start);
    const unsigned char c = data_[pos_];
    if (IsBlank(c)) {
      SkipBlanks();
      if (preserve) {
        BeginPiece();
        text_.append(data_ + start, data_ + pos_);
        return EndPiece(start);
      }
      if (space_ == Space::kNone) space_ = Space::kPending;
      continue;
    }
    if (c == '&') return Reference(start);
    if (c != '<') {
      if (IsControl(c)) return Fail(start);
      return Run(start, 0);
    }
    // Tags are read through a local pointer, as in NextInTag.
    const unsigned char* const data = data_;
    const unsigned char next = data[start + 1];
    if (IsNameStart(next) && start + 1 < size_) {
      // The pending space ends the text before the tag.
      if (space_ == Space::kPending) text_.push_back(u' ');
      const unsigned char* at = data + start + 2;
      while (IsNameByte(*at)) ++at;
      name_begin_ = start + 1;
      name_size_ = static_cast<size_t>(at - data) - (start + 1);
      pos_ = static_cast<size_t>(at - data);
      space_ = Space::kSuppressed;
      return Simple(TokenKind::kStartTag, start);
    }
    if (next == '/') {
      const size_t name = start + 2;
      pos_ = name;
      if (!IsNameStart(data[name]) || name >= size_) return Fail(start);
      const unsigned char* at = data + name + 1;
      while (IsNameByte(*at)) ++at;
      const size_t name_end = static_cast<size_t>(at - data);
      while (IsBlank(*at)) ++at;
      const size_t after = static_cast<size_t>(at - data);
      name_begin_ = name;
      name_size_ = name_end - name;
      pos_ = after;
      if (after >= size_) return Simple(TokenKind::kEnd, after);
      if (*at != '>') return Fail(after);
      pos_ = after + 1;
      space_ = Space::kNone;
      return Simple(TokenKind::kEndTag, start);
    }
    if (StartsWith("<![CDATA[")) {
      if (space_ == Space::kPending) {
        BeginPiece();
        return EndPiece(start);
      }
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
  // Read through a local pointer: a byte read could otherwise be a read of the position,
  // which would have to be stored before each.
  const unsigned char* const data = data_;
  const unsigned char* at = data + pos_;
  while (IsBlank(*at)) ++at;  // the end marker is no blank
  const size_t start = static_cast<size_t>(at - data);
  pos_ = start;
  if (start >= size_) return Simple(TokenKind::kEnd, start);
  const unsigned char c = *at;
  if (c == '>') {
    pos_ = start + 1;
    return Simple(TokenKind::kTagEnd, start);
  }
  if (c == '/' && at[1] == '>' && start + 1 < size_) {
    pos_ = start + 2;
    space_ = Space::kNone;
    return Simple(TokenKind::kEmptyEnd, start);
  }
  if (!IsNameStart(c)) return Fail(start);
  ++at;
  while (IsNameByte(*at)) ++at;
  const size_t name_end = static_cast<size_t>(at - data);
  while (IsBlank(*at)) ++at;
  size_t next = static_cast<size_t>(at - data);
  name_begin_ = start;
  name_size_ = name_end - start;
  pos_ = next;
  if (next >= size_) return Simple(TokenKind::kEnd, next);
  if (*at != '=') return Fail(next);
  ++at;
  while (IsBlank(*at)) ++at;
  next = static_cast<size_t>(at - data);
  pos_ = next;
  if (next >= size_) return Simple(TokenKind::kEnd, next);
  const unsigned char quote = *at;
  if (quote != '"' && quote != '\'') return Fail(next);
  quote_ = quote;
  pos_ = next + 1;
  return Simple(TokenKind::kAssignment, start);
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

bool TextReader::ShortValue(unsigned char quote) {
#if defined(__SSE2__)
  if (text_.RoomLeft() < 16) return false;
  const __m128i blank = _mm_set1_epi8(0x20);
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + pos_));
  const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, blank), blank), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))),
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')), bytes),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(quote)))))));
  if (stops == 0) return false;
  const unsigned ascii = static_cast<unsigned>(__builtin_ctz(stops));
  if (data_[pos_ + ascii] != quote) return false;
  char16_t* o = text_.End();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
  text_.Advance(o + ascii);
  pos_ += ascii + 1;
  space_ = Space::kSuppressed;
  return true;
#else
  (void)quote;
  return false;
#endif
}

bool TextReader::Duplicate(std::string_view name) {
  if (attributes_.size() < kAttributesCompared) {
    for (const auto& attribute : attributes_)
      if (SameInputName(attribute.first, name)) return true;
    return false;
  }
  if (names_.empty())
    for (const auto& attribute : attributes_) names_.insert(attribute.first);
  return names_.count(name) != 0;
}

void TextReader::EndStartTag(XmlDetail::TreeBuilder& builder, XmlTag& tag) {
  builder.SetAttributes(tag, attributes_.data(), attributes_.size());
  attributes_.clear();
  if (!names_.empty()) names_.clear();
}

void TextReader::EndElement(XmlDetail::TreeBuilder& builder) {
  // A child came with a text before it: without children, no texts are on the stack.
  OpenElement& top = open_.back();
  if (top.first_child != children_.size()) return EndParent(builder);
  // The one text, straight from the room it was read into.
  builder.SetText(*top.tag, text_.Take());
  open_.pop_back();
}

void TextReader::EndParent(XmlDetail::TreeBuilder& builder) {
  const OpenElement top = open_.back();
  open_.pop_back();
  texts_.push_back(text_.view());
  text_.Take();
  builder.SetTexts(*top.tag, texts_.data() + top.first_text, texts_.size() - top.first_text);
  texts_.resize(top.first_text);
  builder.SetChildren(*top.tag, children_.data() + top.first_child, children_.size() - top.first_child);
  children_.resize(top.first_child);
}

void TextReader::CloseAll(XmlDetail::TreeBuilder& builder) {
  // In a tag the units are the value being read: the element's text is empty.
  if (in_tag_) text_.clear();
  if (in_tag_ && !open_.empty()) EndStartTag(builder, *open_.back().tag);
  in_tag_ = false;
  while (!open_.empty()) {
    EndElement(builder);
    if (!open_.empty()) text_.clear();
  }
}

bool TextReader::Read(XmlTag*& root, XmlDetail::TagArena& arena) {
  XmlDetail::TreeBuilder builder(arena);
  text_.Attach(arena);
  try {
    return ReadTree(root, builder);
  } catch (...) {
    // What was built stays a tree the caller can delete, as after a failure.
    try {
      CloseAll(builder);
    } catch (...) {
    }
    throw;
  }
}

bool TextReader::ReadTree(XmlTag*& root, XmlDetail::TreeBuilder& builder) {
  if (size_ >= 3 && data_[0] == 0xEF && data_[1] == 0xBB && data_[2] == 0xBF) pos_ = 3;
  // Text outside the root is refused, so what lands here is never kept.
  Token token = NextContent(false);
  bool& in_tag = in_tag_;
  in_tag = true;
  // A failure leaves every open element with what was read of it, its texts one more than
  // its children: the element being read has its text so far, the others an empty last one.
  auto fail = [&](size_t at) {
    stop_ = at;
    CloseAll(builder);
    return false;
  };
  if (token.kind != TokenKind::kStartTag) return fail(token.start);
  text_.clear();
  root = builder.NewTag(LastName());
  open_.push_back({root, LastName(), false, 0, 0});
  while (!open_.empty()) {
    OpenElement& top = open_.back();
    if (in_tag) {
      const Token tag_token = NextInTag();
      if (tag_token.kind == TokenKind::kEmptyEnd) {
        EndStartTag(builder, *top.tag);
        in_tag = false;
        EndElement(builder);
        continue;
      }
      if (tag_token.kind == TokenKind::kTagEnd) {
        EndStartTag(builder, *top.tag);
        in_tag = false;
        continue;
      }
      if (tag_token.kind != TokenKind::kAssignment) return fail(tag_token.start);
      const std::string_view name = LastName();
      if (Duplicate(name)) return fail(tag_token.start);
      // A value that fails leaves no attribute behind.
      text_.clear();
      if (!ShortValue(quote_)) {
        for (;;) {
          const Token piece = NextInValue(quote_);
          if (piece.kind == TokenKind::kTagEnd) break;
          if (piece.kind != TokenKind::kText) return fail(piece.start);
        }
      }
      attributes_.emplace_back(name, text_.view());
      const std::u16string_view value = text_.Take();
      if (!names_.empty()) names_.insert(name);
      if (name == "xml:space" && value == u"preserve") top.preserve = true;
      continue;
    }
    const Token next = NextContent(top.preserve);
    switch (next.kind) {
      case TokenKind::kText:
        break;
      case TokenKind::kStartTag: {
        if (open_.size() >= kMaxXmlDepth) return fail(next.start);
        XmlTag* child = builder.NewTag(LastName());
        child->Parent = top.tag;
        const bool preserve = top.preserve;
        texts_.push_back(text_.view());
        text_.Take();
        children_.push_back(child);
        // Made in place, member by member.
        OpenElement& open = open_.emplace_back();
        open.tag = child;
        open.name = LastName();
        open.preserve = preserve;
        open.first_text = texts_.size();
        open.first_child = children_.size();
        in_tag = true;
        break;
      }
      case TokenKind::kEndTag:
        if (!SameInputName(LastName(), top.name)) return fail(next.start);
        EndElement(builder);
        break;
      case TokenKind::kTagEnd:
      case TokenKind::kEmptyEnd:
      case TokenKind::kAssignment:
      case TokenKind::kEnd:
      case TokenKind::kError:
        return fail(next.start);
    }
  }
  token = NextContent(false);
  if (token.kind != TokenKind::kEnd) return fail(token.start);
  stop_ = size_;
  return true;
}

// The LF bytes in [data, data + size), counted many at a time.
size_t CountLineFeeds(const unsigned char* data, size_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  size_t count = 0, i = 0;
#if defined(__SSE2__)
  // Sixteen at a time: the byte counts of up to 255 rounds are summed in one register.
  const __m128i lf = _mm_set1_epi8('\n');
  auto count_block = [&](__m128i& sums, size_t at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(bytes, lf));
  };
  while (size - i >= 16) {
    __m128i sums = _mm_setzero_si128();
    // Four blocks a round, up to 63 rounds, and at most three blocks more: at most 255.
    for (size_t round = 0; round < 63 && size - i >= 64; ++round, i += 64) {
      count_block(sums, i);
      count_block(sums, i + 16);
      count_block(sums, i + 32);
      count_block(sums, i + 48);
    }
    if (size - i < 64)
      for (; size - i >= 16; i += 16) count_block(sums, i);
    const __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
    count += static_cast<size_t>(_mm_cvtsi128_si32(total)) + static_cast<size_t>(_mm_extract_epi16(total, 4));
  }
#endif
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    const uint64_t x = word ^ (kOnes * '\n');
    // The top bit of each byte of `zero` is set where x has a zero byte; the multiplication
    // sums those bits in the top byte.
    const uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
    count += static_cast<size_t>(((zero >> 7) * kOnes) >> 56);
  }
  for (; i < size; ++i) count += data[i] == '\n';
  return count;
}

// Line (from 1) and column (from 0) after the bytes before `offset`: the lines are counted
// in bulk, the column from the last line's start.
void PositionOf(const unsigned char* data, size_t offset, uint32_t& line, uint32_t& column) {
  line = 1 + static_cast<uint32_t>(CountLineFeeds(data, offset));
  size_t start = offset;
  while (start > 0 && data[start - 1] != '\n') --start;
  column = 0;
  for (size_t i = start; i < offset; ++i) column = data[i] == '\t' ? (column | 7) + 1 : column + 1;
}

// Bytes read, in room that is not cleared before it is read into.
class InputBuffer : public XmlDetail::RawBuffer {
 public:
  void Append(const char* bytes, size_t count) {
    if (count != 0) std::memcpy(Room(count), bytes, count);
    Add(count);
  }
};

// Appends what one request (at most kLaterRequest) delivers; false when it delivered nothing.
bool ReadMore(i_file& file, InputBuffer& buffer, uint64_t request) {
  uint64_t done = 0;
  if (buffer.capacity() - buffer.size() < request + kPadding) {
    // Read aside, so that a kept buffer is not grown only to learn that the input ended.
    char aside[kLaterRequest];
    file.Read(aside, request, &done);
    if (done > request) done = 0;
    buffer.Append(aside, done);
    return done != 0;
  }
  file.Read(buffer.Room(request), request, &done);
  if (done > request) done = 0;
  buffer.Add(done);
  return done != 0;
}

}  // namespace

bool LoadXml(XmlTag*& root, i_file* file, uint32_t& line, uint32_t& column) {
  delete root;
  root = nullptr;
  line = 1;
  column = 1;
  if (file == nullptr) return false;
  // One input buffer a thread, kept between loads; a load within a load (from the file) gets
  // its own.
  thread_local InputBuffer kept;
  thread_local bool kept_in_use = false;
  InputBuffer own;
  InputBuffer& buffer = kept_in_use ? own : kept;
  struct Use {
    InputBuffer& buffer;
    bool& in_use;
    bool was;
    ~Use() {
      buffer.Reset(kKeptInput);
      in_use = was;
    }
  } use{buffer, kept_in_use, kept_in_use};
  kept_in_use = true;
  bool more = true;
  // A byte-form document is recognised without reading past its magic.
  while (more && buffer.size() < kFirstRequest) more = ReadMore(*file, buffer, kFirstRequest - buffer.size());
  if (buffer.size() == 4 && std::memcmp(buffer.data(), "BXML", 4) == 0)
    return ReadBinaryXml(root, *file) && !file->HasPendingFailure();
  while (more) more = ReadMore(*file, buffer, kLaterRequest);
  const size_t size = buffer.size();
  // The end marker, and zero bytes past it that the reader may load but never reads as input.
  std::memset(buffer.Room(kPadding), 0, kPadding);
  const auto* data = reinterpret_cast<const unsigned char*>(buffer.data());
  TextReader reader(data, size);
  // The tags hold the arena; the reader's own hold ends here, also when reading throws.
  struct Hold {
    XmlDetail::TagArena* arena;
    ~Hold() { arena->Release(); }
  } hold{new XmlDetail::TagArena};
  const bool read = reader.Read(root, *hold.arena);
  PositionOf(data, reader.StopOffset(), line, column);
  column += 1;
  return read && !file->HasPendingFailure();
}
