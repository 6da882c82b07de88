// One ICU converter per process (ICU's default, the locale's character set) with escape
// callbacks for bytes it cannot decode, guarded by one recursive mutex.
#include "core/file/name_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/common/unix/mutex.h"
#include "core/common/unix/scoped_lock.h"

namespace {

constexpr char16_t kFirstEscape = 0xF880;
constexpr char16_t kLastEscape = 0xF8FF;

bool IsEscape(char16_t unit) { return unit >= kFirstEscape && unit <= kLastEscape; }

// Guards opening the converter and every conversion: an ICU converter holds state.
Common::Mutex g_converter_lock;

// Set once, under the lock, and never closed. Released so that the unlocked fast path sees a
// fully opened converter or none.
std::atomic<UConverter*> g_converter{nullptr};

void ToUnicodeEscape(const void*, UConverterToUnicodeArgs* args, const char* code_units, int32_t length,
                     UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  *status = U_ZERO_ERROR;
  for (int32_t i = 0; i < length && U_SUCCESS(*status); ++i) {
    const auto byte = static_cast<unsigned char>(code_units[i]);
    const UChar unit = byte < 0x80 ? static_cast<UChar>(byte) : static_cast<UChar>(0xF800 | byte);
    ucnv_cbToUWriteUChars(args, &unit, 1, 0, status);
  }
}

void FromUnicodeEscape(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32 code_point,
                       UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED || code_point < kFirstEscape || code_point > kLastEscape) return;
  *status = U_ZERO_ERROR;
  const char byte = static_cast<char>(code_point & 0xFF);
  ucnv_cbFromUWriteBytes(args, &byte, 1, 0, status);
}

// The converter; the caller holds the lock. A file layer without it cannot work, so a failure
// to open it ends the process.
UConverter* Converter() {
  if (UConverter* open = g_converter.load(std::memory_order_acquire); open != nullptr) return open;
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(nullptr, &status);
  if (U_SUCCESS(status)) {
    ucnv_setToUCallBack(converter, ToUnicodeEscape, nullptr, nullptr, nullptr, &status);
  }
  if (U_SUCCESS(status)) {
    ucnv_setFromUCallBack(converter, FromUnicodeEscape, nullptr, nullptr, nullptr, &status);
  }
  if (U_FAILURE(status) || converter == nullptr) std::abort();
  g_converter.store(converter, std::memory_order_release);
  return converter;
}

// Appends the local form of `length` units; false when they cannot be converted.
bool AppendSegment(UConverter* converter, const char16_t* units, size_t length, std::string& out) {
  if (length > static_cast<size_t>(INT32_MAX)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t needed = ucnv_fromUChars(converter, nullptr, 0, units, static_cast<int32_t>(length), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && status != U_STRING_NOT_TERMINATED_WARNING && U_FAILURE(status)) {
    return false;
  }
  if (needed < 0 || needed == INT32_MAX) return false;
  std::vector<char> bytes(static_cast<size_t>(needed) + 1, 0);
  status = U_ZERO_ERROR;
  ucnv_fromUChars(converter, bytes.data(), needed + 1, units, static_cast<int32_t>(length), &status);
  if (U_FAILURE(status)) return false;
  out.append(bytes.data(), strnlen(bytes.data(), bytes.size()));
  return true;
}

}  // namespace

std::string ConvertUnicodeToLocal(const char16_t* name) {
  std::string out;
  if (name == nullptr) return out;
  size_t length = 0;
  while (name[length] != 0) ++length;

  if (g_converter.load(std::memory_order_acquire) == nullptr) {
    bool plain = true;
    for (size_t i = 0; i < length && plain; ++i) plain = name[i] < 0x80 || IsEscape(name[i]);
    if (plain) {
      out.reserve(length);
      for (size_t i = 0; i < length; ++i) out.push_back(static_cast<char>(name[i] & 0xFF));
      return out;
    }
  }

  Common::ScopedLock<Common::Mutex> guard(g_converter_lock);
  UConverter* converter = Converter();
  size_t segment_start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && !IsEscape(name[i])) continue;
    if (i > segment_start && !AppendSegment(converter, name + segment_start, i - segment_start, out)) {
      return std::string();
    }
    if (i < length) out.push_back(static_cast<char>(name[i] & 0xFF));
    segment_start = i + 1;
  }
  return out;
}

Common::String ConvertLocalToUnicode(const char* bytes) {
  if (bytes == nullptr) return Common::String();
  const size_t length = std::strlen(bytes);
  if (length > static_cast<size_t>(INT32_MAX)) return Common::String();
  Common::ScopedLock<Common::Mutex> guard(g_converter_lock);
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text(bytes, static_cast<int32_t>(length), Converter(), status);
  if (U_FAILURE(status) || text.isBogus()) return Common::String();
  return Common::String(text.getBuffer(), static_cast<size_t>(text.length()));
}

namespace Detail {
bool IsFileNameConverterOpen() noexcept { return g_converter.load(std::memory_order_acquire) != nullptr; }
}  // namespace Detail
