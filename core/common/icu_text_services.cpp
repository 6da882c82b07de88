// Code-page conversion through one process-wide ICU converter, case mapping, environment
// variables and the plural rule.
#include "core/common/icu_text_services.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/common/localized_text.h"
#include "core/common/unix/mutex.h"
#include "core/common/unix/scoped_lock.h"
#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

// Serialises every use of the converter.
Mutex g_conversion_lock;

// The converter named by the localized system code page, opened by the first conversion and
// closed at exit. Guarded by g_conversion_lock.
struct CodepageConverter {
  UConverter* converter = nullptr;
  bool opened = false;

  ~CodepageConverter() {
    ScopedLock<Mutex> guard(g_conversion_lock);
    if (converter != nullptr) ucnv_close(converter);
    converter = nullptr;  // a conversion after this one uses ICU's default converter
  }
};

CodepageConverter g_converter;

// The converter, opened on the first call; may be null (ICU's default converter is then
// used). The caller holds g_conversion_lock.
UConverter* GetConverter() {
  if (!g_converter.opened) {
    g_converter.opened = true;
    const char16_t* name = LookupLocalizedText(Texts::kSystemCodePage);
    UErrorCode status = U_ZERO_ERROR;
    // An absent name gives ICU's default converter; a failed open leaves it null, which ICU
    // takes for its default converter too.
    g_converter.converter = ucnv_open(name ? MakeUtf8String(name).c_str() : nullptr, &status);
  }
  return g_converter.converter;
}

bool ApplyCaseMapping(String& text, bool upper) {
  // A read-only alias of the text: the mapping copies on write.
  icu::UnicodeString mapped(false, text.data(), static_cast<int32_t>(text.size()));
  if (upper) {
    mapped.toUpper();
  } else {
    mapped.toLower();
  }
  if (mapped.isBogus()) return false;
  text.assign(mapped.getBuffer(), static_cast<size_t>(mapped.length()));
  return true;
}

}  // namespace

bool ConvertFromCodepage(String& out, const char* bytes, size_t length) {
  const size_t size = bytes == nullptr ? 0 : strnlen(bytes, length);
  if (size == 0) {
    out.clear();
    return true;
  }
  if (size > static_cast<size_t>(INT32_MAX)) {
    out.clear();
    return false;
  }
  ScopedLock<Mutex> guard(g_conversion_lock);
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString converted(bytes, static_cast<int32_t>(size), GetConverter(), status);
  if (U_FAILURE(status) || converted.isBogus()) {
    out.clear();
    return false;
  }
  out.assign(converted.getBuffer(), static_cast<size_t>(converted.length()));
  return true;
}

bool ToUpper(String& text) { return ApplyCaseMapping(text, true); }

bool ToLower(String& text) { return ApplyCaseMapping(text, false); }

String GetEnvironmentVariable(const String& name) {
  std::string utf8_name;
  Utf16ToUtf8(utf8_name, name.c_str(), kUpToNul);
  const char* value = std::getenv(utf8_name.c_str());
  if (value == nullptr) return String();
  String text;
  if (!Utf8ToUtf16(text, value, kUpToNul)) return String();
  return text;
}

int GetPluralRule() { return Detail::ReadPluralRule(LookupLocalizedText(Texts::kPluralRule)); }

namespace Detail {

int ReadPluralRule(const char16_t* text) {
  if (text == nullptr) return 0;
  while (*text == u' ' || (*text >= u'\t' && *text <= u'\r')) ++text;
  bool negative = false;
  if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
  int64_t value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    if (value <= static_cast<int64_t>(INT_MAX) + 1) value = value * 10 + (*text - u'0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace Detail
}  // namespace Common
