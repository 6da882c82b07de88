// UTF-16 and UTF-8 conversion.
#include "enterprise/common/strings/utf8.h"

#include <cstdint>
#include <cstring>

namespace Common {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Number of bytes of `bytes` to look at: `count`, or up to the NUL.
size_t BoundedLength(const char* bytes, size_t count) {
  if (count != kUpToNul) return count;
  return std::strlen(bytes);
}

}  // namespace

bool Utf16ToUtf8(std::string& out, const char16_t* units, size_t count) {
  out.clear();
  if (count == 0 || units == nullptr) return true;
  // Plain ASCII, the usual case, is copied in one go.
  size_t ascii = 0;
  while ((count == kUpToNul || ascii < count) && units[ascii] != 0 && units[ascii] < 0x80) ++ascii;
  out.resize(ascii);
  for (size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(units[i]);
  for (size_t i = ascii; count == kUpToNul || i < count; ++i) {
    const uint32_t u = units[i];
    if (u == 0) break;
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if ((u & 0xFC00) == 0xD800 && (count == kUpToNul || i + 1 < count) &&
               (units[i + 1] & 0xFC00) == 0xDC00) {
      const uint32_t c = (((u << 10) & 0xFFC00) | (units[i + 1] & 0x3FF)) + 0x10000;
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      ++i;
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return true;
}

bool Utf8ToUtf16(String& out, const char* bytes, size_t count) {
  out.clear();
  if (count == 0 || bytes == nullptr) return true;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  const size_t end = BoundedLength(bytes, count);
  bool ok = true;
  size_t i = 0;
  // Continuation bytes are checked one at a time, so a NUL inside a sequence is never passed.
  auto has = [&](size_t n) {
    for (size_t k = 1; k <= n; ++k) {
      if (i + k >= end || !IsContinuation(b[i + k])) return false;
    }
    return true;
  };
  while (i < end && b[i] != 0) {
    const uint32_t lead = b[i];
    if (lead < 0x80) {
      out.push_back(static_cast<char16_t>(lead));
      i += 1;
    } else if ((lead & 0xE0) == 0xC0 && has(1)) {
      const uint32_t v = ((lead << 6) & 0x7C0) | (b[i + 1] & 0x3F);
      out.push_back(static_cast<char16_t>(v));
      if (v < 0x80) ok = false;
      i += 2;
    } else if ((lead & 0xF0) == 0xE0 && has(2)) {
      const uint32_t v = ((lead << 12) & 0xF000) | ((b[i + 1] << 6) & 0xFC0) | (b[i + 2] & 0x3F);
      out.push_back(static_cast<char16_t>(v));
      if (v < 0x800) ok = false;
      i += 3;
    } else if ((lead & 0xF8) == 0xF0 && has(3)) {
      const uint32_t v = ((lead & 0x07) << 18) | ((b[i + 1] & 0x3F) << 12) | ((b[i + 2] & 0x3F) << 6) |
                         (b[i + 3] & 0x3F);
      if (v < 0x10000) {
        out.push_back(static_cast<char16_t>(v));
        ok = false;
      } else if (v <= 0x10FFFF) {
        out.push_back(static_cast<char16_t>(((v >> 10) - 64) | 0xD800));
        out.push_back(static_cast<char16_t>((v & 0x3FF) | 0xDC00));
      } else {
        out.push_back(kReplacement);
        ok = false;
      }
      i += 4;
    } else {
      out.push_back(kReplacement);
      ok = false;
      i += 1;
    }
  }
  return ok;
}

std::string MakeUtf8String(const char16_t* text) {
  std::string out;
  if (text) Utf16ToUtf8(out, text, kUpToNul);
  return out;
}

String MakeU16String(const char* text) {
  String out;
  if (text) Utf8ToUtf16(out, text, kUpToNul);
  return out;
}

std::unique_ptr<char16_t[]> WidenCopy(const char* bytes, size_t count) {
  size_t n = 0;
  if (bytes) {
    while ((count == kUpToNul || n < count) && bytes[n] != 0) ++n;
  }
  auto out = std::make_unique<char16_t[]>(n + 1);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  out[n] = 0;
  return out;
}

std::unique_ptr<char[]> NarrowCopy(const char16_t* units, size_t count) {
  size_t n = 0;
  if (units) {
    while ((count == kUpToNul || n < count) && units[n] != 0) ++n;
  }
  auto out = std::make_unique<char[]>(n + 1);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(units[i] & 0xFF);
  out[n] = 0;
  return out;
}

}  // namespace Common

std::string ConvertToUtf8(const Common::String& text) {
  std::string out;
  Common::Utf16ToUtf8(out, text.data(), text.size());
  return out;
}
