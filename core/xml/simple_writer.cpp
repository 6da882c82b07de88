// The writer of the XML text form, and SaveXml, which picks the text or the byte form.
//
// Texts are escaped so that the reader's white-space rules give them back: a space that the
// reader would drop or merge is written as a character reference, a text with line breaks
// as a CDATA section.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/xml/binary.h"
#include "core/xml/raw_buffer.h"
#include "core/xml/xml.h"

namespace {

// The document collects in one buffer per thread, kept between saves up to this size, and
// goes to the file in one write.
constexpr size_t kKeptOutput = 2 << 20;

// Copies `count` bytes to `o` and returns the end; names and short pieces without a call.
[[gnu::always_inline]] inline char* PutBytes(char* o, const char* bytes, size_t count) {
  if (count <= 16 && count >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, bytes, 8);
    std::memcpy(&tail, bytes + count - 8, 8);
    std::memcpy(o, &head, 8);
    std::memcpy(o + count - 8, &tail, 8);
  } else if (count < 8 && count >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, bytes, 4);
    std::memcpy(&tail, bytes + count - 4, 4);
    std::memcpy(o, &head, 4);
    std::memcpy(o + count - 4, &tail, 4);
  } else if (count < 4) {
    if (count != 0) {
      const char a = bytes[0], b = bytes[count / 2], c = bytes[count - 1];
      o[0] = a;
      o[count / 2] = b;
      o[count - 1] = c;
    }
  } else {
    std::memcpy(o, bytes, count);
  }
  return o + count;
}

[[gnu::always_inline]] inline char* PutBytes(char* o, std::string_view bytes) {
  return PutBytes(o, bytes.data(), bytes.size());
}

// Writes a literal at `o` and returns the end.
template <size_t N>
char* PutLiteral(char* o, const char (&literal)[N]) {
  std::memcpy(o, literal, N - 1);
  return o + N - 1;
}

// Room that an indentation takes beyond its tabs: a few tabs are written as two words.
constexpr size_t kTabSlack = 16;

// Writes `count` tabs at `o` and returns the end; `o` has room for kTabSlack more bytes.
char* PutTabs(char* o, size_t count) {
  if (count > kTabSlack) {
    std::memset(o, '\t', count);
  } else {
    const uint64_t word = 0x0909090909090909u;
    std::memcpy(o, &word, 8);
    std::memcpy(o + 8, &word, 8);
  }
  return o + count;
}

// The document's bytes. Markup goes straight to the room that Room gives, through a cursor
// in a register; Advance takes what was written.
class Output : public XmlDetail::RawBuffer {
 public:
  void Advance(char* end) { size_ = static_cast<size_t>(end - data_); }
  void Append(const char* bytes, size_t count) { Advance(PutBytes(Room(count), bytes, count)); }
  void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }
  void Push(char c) {
    *Room(1) = c;
    ++size_;
  }
  Output& operator+=(std::string_view bytes) {
    Append(bytes);
    return *this;
  }
  Output& operator+=(char c) {
    Push(c);
    return *this;
  }
  // Forgets the bytes; a buffer that grew too large goes back to the heap.
  void Reset() { RawBuffer::Reset(kKeptOutput); }
};

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void PutUtf8(Output& out, uint32_t c) {
  if (c < 0x80) {
    out.Push(static_cast<char>(c));
  } else if (c < 0x800) {
    out.Push(static_cast<char>(0xC0 | (c >> 6)));
    out.Push(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.Push(static_cast<char>(0xE0 | (c >> 12)));
    out.Push(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.Push(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.Push(static_cast<char>(0xF0 | (c >> 18)));
    out.Push(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.Push(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.Push(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// True when the pair at `i` is a valid surrogate pair.
bool PairAt(std::u16string_view text, size_t i) {
  return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
}

uint32_t PairValue(std::u16string_view text, size_t i) {
  return 0x10000 + ((static_cast<uint32_t>(text[i]) - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
}

// Writes the two or three UTF-8 bytes of a unit from 0x80 up that is no surrogate at `o` and
// returns the end.
[[gnu::always_inline]] inline char* PutUtf8Wide(char* o, uint32_t c) {
  if (c < 0x800) {
    o[0] = static_cast<char>(0xC0 | (c >> 6));
    o[1] = static_cast<char>(0x80 | (c & 0x3F));
    return o + 2;
  }
  o[0] = static_cast<char>(0xE0 | (c >> 12));
  o[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  o[2] = static_cast<char>(0x80 | (c & 0x3F));
  return o + 3;
}

// Writes the four UTF-8 bytes of a code point past the 16-bit range at `o` and returns the end.
char* PutUtf8Pair(char* o, uint32_t v) {
  o[0] = static_cast<char>(0xF0 | (v >> 18));
  o[1] = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
  o[2] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
  o[3] = static_cast<char>(0x80 | (v & 0x3F));
  return o + 4;
}

#if defined(__SSE2__)
// Eight units from `at`.
__m128i LoadEight(const char16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
#endif

// Writes `text` as UTF-8 at `o`, each line break as CR LF, and returns the end; `o` has room
// for three bytes a unit. Every high surrogate in `text` must begin a valid pair, and no low
// surrogate stand alone.
char* PutCdataUnits(char* o, std::u16string_view text) {
  const char16_t* const units = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    size_t stop = n;
#if defined(__SSE2__)
    if (n - i >= 8) {
      // Eight ASCII units but line breaks at a time, narrowed; a block with others goes unit
      // by unit.
      const __m128i wide = LoadEight(units + i);
      const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(wide, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                            _mm_setzero_si128());
      const __m128i line_break = _mm_cmpeq_epi16(wide, _mm_set1_epi16(u'\n'));
      if (_mm_movemask_epi8(_mm_andnot_si128(line_break, ascii)) == 0xFFFF) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(wide, wide));
        o += 8;
        i += 8;
        continue;
      }
      stop = i + 8;
    }
#endif
    // A pair may end past `stop`.
    for (; i < stop; ++i) {
      const uint32_t c = units[i];
      if (c == u'\n') {
        o = PutLiteral(o, "\r\n");
      } else if (c < 0x80) {
        *o++ = static_cast<char>(c);
      } else if (!IsHighSurrogate(static_cast<char16_t>(c))) {
        o = PutUtf8Wide(o, c);
      } else {
        o = PutUtf8Pair(o, PairValue(text, i++));
      }
    }
  }
  return o;
}

// Room for the longest form of a unit: a reference "&#65535;".
constexpr size_t kMostBytesPerUnit = 8;

// Room for `units` units escaped: the longest form of each, or the CDATA form.
constexpr size_t EscapedRoom(size_t units) { return kMostBytesPerUnit * units + sizeof "<![CDATA[]]>"; }

// A text with a line break, without "]]>", controls but tabs and line breaks, lone
// surrogates or non-characters; checked in one pass.
bool FitsCdata(std::u16string_view text) {
  const char16_t* const units = text.data();
  const size_t n = text.size();
  bool line_break = false;
  size_t i = 0;
  while (i < n) {
    size_t stop = n;
#if defined(__SSE2__)
    if (n - i >= 8) {
      // Eight units at a time: a block without controls but tabs and line breaks, without ']'
      // and below the surrogates needs no closer look. Compared as signed, every unit from
      // 0x8000 up is below a space.
      const __m128i wide = LoadEight(units + i);
      const __m128i breaks = _mm_cmpeq_epi16(wide, _mm_set1_epi16(u'\n'));
      const __m128i allowed = _mm_or_si128(breaks, _mm_cmpeq_epi16(wide, _mm_set1_epi16(u'\t')));
      const __m128i look = _mm_or_si128(_mm_andnot_si128(allowed, _mm_cmplt_epi16(wide, _mm_set1_epi16(0x20))),
                                        _mm_cmpeq_epi16(wide, _mm_set1_epi16(u']')));
      if (_mm_movemask_epi8(look) == 0) {
        line_break = line_break || _mm_movemask_epi8(breaks) != 0;
        i += 8;
        continue;
      }
      stop = i + 8;
    }
#endif
    // A pair may end past `stop`.
    for (; i < stop; ++i) {
      const char16_t u = units[i];
      if (u == u'\n') {
        line_break = true;
        continue;
      }
      if (u == u'\t') continue;
      if (u == u']' && i + 2 < n && text[i + 1] == u']' && text[i + 2] == u'>') return false;
      if (u < 0x20 || u == 0xFFFE || u == 0xFFFF) return false;
      if (IsHighSurrogate(u)) {
        if (!PairAt(text, i)) return false;
        ++i;
        continue;
      }
      if (IsLowSurrogate(u)) return false;
    }
  }
  return line_break;
}

// ASCII units written as they are: not white space or a control, not markup.
struct PlainTable {
  bool text[128] = {};
  bool attribute[128] = {};
};
constexpr PlainTable kPlain = [] {
  PlainTable table;
  for (int c = 0x21; c < 0x80; ++c) table.text[c] = table.attribute[c] = c != '<' && c != '&';
  table.attribute[static_cast<unsigned char>('"')] = false;
  return table;
}();

#if defined(__SSE2__)
// Which of sixteen narrowed units need a look (bit i for byte i). Narrowing saturates, and
// every unit past ASCII becomes a byte below '!' as a signed byte, so one compare finds
// those, white space and controls.
[[gnu::always_inline]] inline unsigned Looks(__m128i bytes, bool attribute) {
  const __m128i blank = _mm_set1_epi8(0x21);
  const __m128i less = _mm_set1_epi8('<');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i quote = _mm_set1_epi8(attribute ? '"' : '<');
  const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, less)),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, amp), _mm_cmpeq_epi8(bytes, quote)));
  return static_cast<unsigned>(_mm_movemask_epi8(special));
}
#endif

// Writes a text of at most sixteen units that needs no escape at `o` as it is and returns
// the end; null, with nothing written, for a longer text or one with a unit to look at.
[[gnu::always_inline]] inline char* PutPlainShort(char* o, std::u16string_view text, bool attribute) {
  const size_t n = text.size();
  const char16_t* const units = text.data();
  if (n < 4) {
    const bool* const plain = attribute ? kPlain.attribute : kPlain.text;
    for (size_t i = 0; i < n; ++i) {
      if (units[i] >= 0x80 || !plain[units[i]]) return nullptr;
    }
    for (size_t i = 0; i < n; ++i) o[i] = static_cast<char>(units[i]);
    return o + n;
  }
#if defined(__SSE2__)
  // The first and the last four or eight units, which overlap when there are fewer than
  // twice as many.
  if (n < 8) {
    const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(units));
    const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(units + n - 4));
    const __m128i wide = _mm_unpacklo_epi64(head, tail);
    const __m128i bytes = _mm_packus_epi16(wide, wide);
    if ((Looks(bytes, attribute) & 0xFF) != 0) return nullptr;
    const uint32_t first = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    const uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4)));
    std::memcpy(o, &first, 4);
    std::memcpy(o + n - 4, &last, 4);
    return o + n;
  }
  if (n <= 16) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + n - 8));
    const __m128i bytes = _mm_packus_epi16(head, tail);
    if (Looks(bytes, attribute) != 0) return nullptr;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + n - 8), _mm_unpackhi_epi64(bytes, bytes));
    return o + n;
  }
#endif
  return nullptr;
}

// Writes `text` escaped at `o`, which has EscapedRoom(text.size()) bytes, and returns the end.
char* PutEscapedAny(char* o, std::u16string_view text, bool attribute) {
  const size_t n = text.size();
  char* const first = o;
  // A text with a line break may go as CDATA instead: decided at its first line break.
  auto put_cdata = [&] { return PutLiteral(PutCdataUnits(PutLiteral(first, "<![CDATA["), text), "]]>"); };
  const bool* const plain = attribute ? kPlain.attribute : kPlain.text;
  const char16_t* const units = text.data();
  bool cdata_decided = attribute;
  bool plain_space_before = false;
  size_t i = 0;
  while (i < n) {
    // Units that need no escape are copied as they come; the first other one stops the run.
    const size_t start = i;
#if defined(__SSE2__)
    // Eight, then four ASCII units at a time: narrowed, and copied up to the first that needs
    // a look.
    {
      auto looks = [&](__m128i bytes) { return Looks(bytes, attribute); };
      // Four units from `at` narrowed: their bytes, and which need a look (bits 0 to 3).
      auto four = [&](const char16_t* at, uint32_t& narrow) {
        const __m128i wide = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
        const __m128i bytes = _mm_packus_epi16(wide, wide);
        narrow = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
        return looks(bytes) & 0xF;
      };
      unsigned mask = 0;
      while (n - i >= 8) {
        const __m128i wide = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i bytes = _mm_packus_epi16(wide, wide);
        mask = looks(bytes) & 0xFF;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), bytes);
        if (mask != 0) break;
        o += 8;
        i += 8;
      }
      if (mask == 0 && n - i >= 4) {
        uint32_t narrow;
        mask = four(units + i, narrow);
        std::memcpy(o, &narrow, 4);
        if (mask == 0) {
          o += 4;
          i += 4;
        }
      }
      if (mask == 0 && i < n && n - start >= 4) {
        // The last four units, of which those before `i` were copied in this run already.
        const unsigned again = static_cast<unsigned>(4 - (n - i));
        uint32_t narrow;
        mask = four(units + n - 4, narrow) >> again;
        std::memcpy(o - again, &narrow, 4);
        if (mask == 0) {
          o += n - i;
          i = n;
        }
      }
      if (mask != 0) {
        const unsigned plain_count = static_cast<unsigned>(__builtin_ctz(mask));
        o += plain_count;
        i += plain_count;
      }
    }
    if (i < n)
#endif
    for (;;) {
      const uint32_t c = units[i];
      if (c < 0x80) {
        if (!plain[c]) break;
        *o++ = static_cast<char>(c);
      } else if ((c < 0xD800 || c > 0xDFFF) && c < 0xFFFE) {
        o = PutUtf8Wide(o, c);
      } else {
        break;
      }
      if (++i == n) break;
    }
    if (i != start) {
      plain_space_before = false;
      if (i == n) break;
    }
    const char16_t u = units[i];
    if (u == u'\n' && !cdata_decided) {
      cdata_decided = true;
      if (FitsCdata(text)) return put_cdata();
    }
    const bool was_plain_space = plain_space_before;
    plain_space_before = false;
    if (u == u' ') {
      if (i != 0 && i + 1 != n && !was_plain_space) {
        *o++ = ' ';
        plain_space_before = true;
      } else {
        o = PutLiteral(o, "&#32;");
      }
    } else if (u == u'<') {
      o = PutLiteral(o, "&lt;");
    } else if (u == u'&') {
      o = PutLiteral(o, "&amp;");
    } else if (u == u'"') {
      o = PutLiteral(o, "&quot;");
    } else if (PairAt(text, i)) {
      o = PutUtf8Pair(o, PairValue(text, i));
      ++i;
    } else {
      // A control or white space, a lone surrogate or a non-character.
      o += std::snprintf(o, kMostBytesPerUnit + 1, "&#%u;", static_cast<unsigned>(u));
    }
    ++i;
  }
  return o;
}

// Writes `text` escaped at `o`, which has EscapedRoom(text.size()) bytes, and returns the end.
[[gnu::always_inline]] inline char* PutEscaped(char* o, std::u16string_view text, bool attribute) {
  // Most names and numbers are short and plain.
  if (char* end = PutPlainShort(o, text, attribute)) return end;
  return PutEscapedAny(o, text, attribute);
}

void PutComment(Output& out, std::u16string_view text) {
  out += "<!-- ";
  bool after_dash = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u == u'-' && after_dash) PutUtf8(out, 0x200B);
    after_dash = u == u'-';
    if (u == u'\n') {
      out += "\r\n";
    } else if (PairAt(text, i)) {
      PutUtf8(out, PairValue(text, i));
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u) || u == 0xFFFE || u == 0xFFFF) {
      PutUtf8(out, 0xFFFD);
    } else {
      PutUtf8(out, u);
    }
  }
  out += " -->";
}

constexpr int kNoLevel = -1;

class TextWriter {
 public:
  explicit TextWriter(Output& out) : out_(out) {}

  // False, with part of the tree written, when the tree nests deeper than kMaxXmlDepth.
  bool Write(const XmlTag& root, int level);
  void Put(const char* bytes) { out_ += bytes; }

 private:
  // One element's progress: the next text index, and the level.
  struct Frame {
    const XmlTag* tag;
    int level;
    size_t next;
  };

  // Writes the start tag; true when the element needs the long form.
  bool Open(const XmlTag& tag, int level);
  // Writes text i of the frame's element and what precedes child i.
  void WriteText(const Frame& frame, size_t i);
  void Close(const Frame& frame) {
    const std::string_view name = frame.tag->Name;
    const size_t tabs = frame.level > 0 ? static_cast<size_t>(frame.level) : 0;
    char* o = out_.Room(tabs + kTabSlack + name.size() + sizeof "</>");
    if (tabs != 0) o = PutTabs(o, tabs);
    o = PutBytes(PutLiteral(o, "</"), name);
    *o++ = '>';
    out_.Advance(o);
  }
  Output& out_;
};

bool TextWriter::Open(const XmlTag& tag, int level) {
  const std::string_view name = tag.Name;
  if (name == std::string_view(kXmlCommentTagName) && !tag.Text.empty()) {
    PutComment(out_, tag.Text[0]);
    return false;
  }
  const bool leaf = level != 0 && tag.Children.empty();
  const std::u16string_view text = leaf && !tag.Text.empty() ? tag.Text[0].view() : std::u16string_view();
  // Room for the start tag, and for a leaf's text and end tag, taken once.
  size_t room = 2 * name.size() + sizeof "< /></>" + EscapedRoom(text.size());
  for (const auto& [attribute, value] : tag.Attributes)
    room += attribute.size() + sizeof " =\"\"" + EscapedRoom(value.size());
  char* o = out_.Room(room);
  *o++ = '<';
  o = PutBytes(o, name);
  for (const auto& [attribute, value] : tag.Attributes) {
    *o++ = ' ';
    o = PutLiteral(PutBytes(o, attribute), "=\"");
    o = PutEscaped(o, value, true);
    *o++ = '"';
  }
  if (!leaf) {
    *o++ = '>';
    out_.Advance(o);
    return true;
  }
  if (text.empty()) {
    out_.Advance(level != kNoLevel ? PutLiteral(o, " />") : PutLiteral(o, "/>"));
    return false;
  }
  *o++ = '>';
  o = PutBytes(PutLiteral(PutEscaped(o, text, false), "</"), name);
  *o++ = '>';
  out_.Advance(o);
  return false;
}

void TextWriter::WriteText(const Frame& frame, size_t i) {
  const XmlTag& tag = *frame.tag;
  const int level = frame.level;
  const bool numbered = level != kNoLevel;
  const size_t n = tag.Children.size();
  const bool child_follows = i < n;
  // A view: the layout rules drop a space at either end without copying the text.
  std::u16string_view t = i < tag.Text.size() ? std::u16string_view(tag.Text[i]) : std::u16string_view();
  const size_t tabs = numbered ? static_cast<size_t>(level) + 1 : 0;
  // Room for the text with a line break and indentation on either side, taken once.
  char* o = out_.Room(EscapedRoom(t.size()) + 2 * (sizeof "\r\n" + tabs + kTabSlack));
  auto newline_and_indent = [&] {
    o = PutLiteral(o, "\r\n");
    if (numbered) o = PutTabs(o, tabs);
  };
  bool trailing_removed = false;
  if (child_follows && !t.empty() && t.back() == u' ') {
    t.remove_suffix(1);
    trailing_removed = true;
    if (t.empty()) {
      // The reader drops white space right after a start tag, so there the space is a
      // reference; laid out with indentation, texts do not read back exactly anyway.
      if (i == 0 && !numbered) {
        o = PutLiteral(o, "&#32;");
      } else {
        newline_and_indent();
      }
      out_.Advance(o);
      return;
    }
  }
  if (t.empty()) {
    if (numbered) {
      o = PutLiteral(o, "\r\n");
      if (child_follows) o = PutTabs(o, tabs);
    }
    out_.Advance(o);
    return;
  }
  if (i == 0 || t.size() == 1) {
    if (numbered) newline_and_indent();
  } else if (t.front() == u' ') {
    t.remove_prefix(1);
    newline_and_indent();
  } else if (numbered) {
    newline_and_indent();
  }
  o = PutEscaped(o, t, false);
  const bool due = child_follows ? (numbered || trailing_removed) : numbered;
  if (due) {
    o = PutLiteral(o, "\r\n");
    if (child_follows && numbered) o = PutTabs(o, tabs);
  }
  out_.Advance(o);
}

// The deepest nesting below and including `root`, counted without recursion; stops counting
// past `limit`.
uint32_t DepthUpTo(const XmlTag& root, uint32_t limit);

bool TextWriter::Write(const XmlTag& root, int level) {
  std::vector<Frame> stack;
  // Only a comment tag is written without its children; they count all the same.
  if (!Open(root, level)) return root.Children.empty() || DepthUpTo(root, kMaxXmlDepth) <= kMaxXmlDepth;
  stack.push_back({&root, level, 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const size_t n = frame.tag->Children.size();
    if (frame.next > n) {
      Close(frame);
      stack.pop_back();
      continue;
    }
    const size_t i = frame.next++;
    WriteText(frame, i);
    if (i == n) continue;
    // The child nests one deeper than the elements on the stack.
    if (stack.size() >= kMaxXmlDepth) return false;
    const XmlTag& child = *frame.tag->Children[i];
    // The next child is fetched while this one is written.
    if (i + 1 < n) __builtin_prefetch(frame.tag->Children[i + 1]);
    const int child_level = frame.level == kNoLevel ? kNoLevel : frame.level + 1;
    if (Open(child, child_level)) {
      stack.push_back({&child, child_level, 0});
    } else if (!child.Children.empty() && stack.size() + DepthUpTo(child, kMaxXmlDepth) > kMaxXmlDepth) {
      return false;
    }
  }
  return true;
}

// The deepest nesting below and including `root`, counted without recursion; stops counting
// past `limit`.
uint32_t DepthUpTo(const XmlTag& root, uint32_t limit) {
  struct Item {
    const XmlTag* tag;
    uint32_t depth;
  };
  std::vector<Item> pending{{&root, 1}};
  uint32_t deepest = 0;
  while (!pending.empty()) {
    const Item item = pending.back();
    pending.pop_back();
    if (item.depth > deepest) deepest = item.depth;
    if (deepest > limit) return deepest;
    for (const XmlTag* child : item.tag->Children) pending.push_back({child, item.depth + 1});
  }
  return deepest;
}

}  // namespace

namespace XmlDetail {

bool TreeFitsLimits(const XmlTag& root, bool binary) {
  if (DepthUpTo(root, kMaxXmlDepth) > kMaxXmlDepth) return false;
  if (!binary) return true;
  std::vector<const XmlTag*> pending{&root};
  while (!pending.empty()) {
    const XmlTag* tag = pending.back();
    pending.pop_back();
    if (tag->Attributes.size() > kMaxBinaryAttributes) return false;
    pending.insert(pending.end(), tag->Children.begin(), tag->Children.end());
  }
  return true;
}

}  // namespace XmlDetail

void SaveXml(XmlTag* const& root, o_file* file, int flags) {
  if (root == nullptr || file == nullptr) return;
  if ((flags & kXmlBinary) != 0) {
    WriteBinaryXml(*root, *file);
    file->Flush();
    return;
  }
  // One buffer a thread, kept between saves; a save within a save (from the file) gets its own.
  thread_local Output kept;
  thread_local bool kept_in_use = false;
  Output own;
  Output& out = kept_in_use ? own : kept;
  struct Use {
    Output& out;
    bool& in_use;
    bool was;
    ~Use() {
      out.Reset();
      in_use = was;
    }
  } use{out, kept_in_use, kept_in_use};
  kept_in_use = true;
  TextWriter writer(out);
  if ((flags & kXmlByteOrderMark) != 0) writer.Put("\xEF\xBB\xBF");
  if ((flags & kXmlNoDeclaration) == 0) writer.Put("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");
  if (!writer.Write(*root, (flags & kXmlIndent) != 0 ? 0 : kNoLevel)) {
    // Too deep: nothing is written.
    if (!file->HasPendingFailure()) file->error = FileError::Make(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
    return;
  }
  writer.Put("\r\n");
  ::Write(*file, out.data(), out.size());
  file->Flush();
}
