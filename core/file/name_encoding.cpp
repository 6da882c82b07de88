// One ICU converter per copy of this code (ICU's default, the locale's character set) with escape
// callbacks for bytes it cannot decode, guarded by one recursive mutex.
#include "core/file/name_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/common/unix/mutex.h"
#include "core/common/unix/scoped_lock.h"

namespace {

constexpr char16_t kFirstEscape = 0xF880;
constexpr char16_t kLastEscape = 0xF8FF;

bool IsEscape(char16_t unit) { return unit >= kFirstEscape && unit <= kLastEscape; }

// The unit that stands for a byte that is not read as a character.
UChar EscapeOf(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x80 ? static_cast<UChar>(value) : static_cast<UChar>(0xF800 | value);
}

// Guards opening the converter and every conversion: an ICU converter holds state.
Common::Mutex g_converter_lock;

// Set once, under the lock, and closed as this copy of the code goes (its module unloaded, or
// the process ending). Released so that the unlocked fast path sees a fully opened converter or
// none.
std::atomic<UConverter*> g_converter{nullptr};

// After the lock and the converter, so that it goes before them.
struct ConverterCloser {
  ~ConverterCloser() {
    Common::ScopedLock<Common::Mutex> guard(g_converter_lock);
    if (UConverter* open = g_converter.exchange(nullptr, std::memory_order_acq_rel); open != nullptr) ucnv_close(open);
  }
} g_converter_closer;

// Which units of one decoding's output the to-Unicode callback wrote as escapes.
struct EscapeMarks {
  const UChar* output;
  size_t capacity;
  std::vector<uint8_t> written;
};

void ToUnicodeEscape(const void* context, UConverterToUnicodeArgs* args, const char* code_units, int32_t length,
                     UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  *status = U_ZERO_ERROR;
  auto* marks = static_cast<EscapeMarks*>(const_cast<void*>(context));
  for (int32_t i = 0; i < length && U_SUCCESS(*status); ++i) {
    const UChar unit = EscapeOf(code_units[i]);
    if (marks != nullptr && args->target >= marks->output && args->target < marks->output + marks->capacity) {
      marks->written[static_cast<size_t>(args->target - marks->output)] = 1;
    }
    // Offset index i: each escape keeps the offset of its own byte.
    ucnv_cbToUWriteUChars(args, &unit, 1, i, status);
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

// Converts `length` bytes into `units`, one source offset per unit in `offsets`, the escapes
// marked. U_BUFFER_OVERFLOW_ERROR when the output needs more than `capacity` units.
UErrorCode DecodeInto(UConverter* converter, const char* bytes, size_t length, size_t capacity,
                      std::vector<UChar>& units, std::vector<int32_t>& offsets, EscapeMarks& marks) {
  units.assign(capacity, 0);
  offsets.assign(capacity, -1);
  marks = EscapeMarks{units.data(), capacity, std::vector<uint8_t>(capacity, 0)};
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetToUnicode(converter);
  ucnv_setToUCallBack(converter, ToUnicodeEscape, &marks, nullptr, nullptr, &status);
  UChar* target = units.data();
  const char* source = bytes;
  if (U_SUCCESS(status)) {
    ucnv_toUnicode(converter, &target, units.data() + capacity, &source, bytes + length, offsets.data(), true,
                   &status);
  }
  // The marks live only for this call.
  UErrorCode reset_status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter, ToUnicodeEscape, nullptr, nullptr, nullptr, &reset_status);
  ucnv_resetToUnicode(converter);
  if (U_SUCCESS(status) && U_FAILURE(reset_status)) status = reset_status;
  if (U_SUCCESS(status)) units.resize(static_cast<size_t>(target - units.data()));
  return status;
}

// The name of `length` local bytes; false when the converter fails. The caller holds the lock.
//
// A character of the escape range read from the bytes would give the same name as the escape
// of an undecodable byte, so its bytes are escaped one by one as well: each byte string then
// has a name of its own, which turns back into exactly those bytes.
bool DecodeName(UConverter* converter, const char* bytes, size_t length, Common::String& name) {
  if (length > static_cast<size_t>(INT32_MAX)) return false;
  std::vector<UChar> units;
  std::vector<int32_t> offsets;
  EscapeMarks marks{nullptr, 0, {}};
  // One unit per byte is enough for most character sets; no character set gives more than a
  // few dozen per byte.
  const size_t most = 32 * length + 32;
  for (size_t capacity = length + 1;; capacity *= 2) {
    const UErrorCode status = DecodeInto(converter, bytes, length, capacity, units, offsets, marks);
    if (U_SUCCESS(status)) break;
    if (status != U_BUFFER_OVERFLOW_ERROR || capacity > most) return false;
  }
  name.clear();
  name.reserve(units.size());
  for (size_t k = 0; k < units.size();) {
    // The units of one character share its offset; an escape stands alone.
    size_t next = k + 1;
    bool in_range = !marks.written[k] && IsEscape(units[k]);
    if (!marks.written[k]) {
      for (; next < units.size() && !marks.written[next] && offsets[next] == offsets[k]; ++next) {
        in_range = in_range || IsEscape(units[next]);
      }
    }
    if (!in_range) {
      name.append(units.data() + k, next - k);
      k = next;
      continue;
    }
    const int32_t start = offsets[k];
    const int32_t end = next < units.size() ? offsets[next] : static_cast<int32_t>(length);
    if (start < 0 || end <= start || static_cast<size_t>(end) > length) return false;
    for (int32_t i = start; i < end; ++i) name.push_back(EscapeOf(bytes[i]));
    k = next;
  }
  return true;
}

}  // namespace

std::string ConvertUnicodeToLocal(const char16_t* name) {
  std::string out;
  if (name == nullptr) return out;
  size_t length = 0;
  bool ascii = true;
  for (; name[length] != 0; ++length) ascii = ascii && name[length] < 0x80;

  // Bytes that escapes give may read back as a character, which only the converter can tell,
  // so only ASCII names take the fast path.
  if (ascii && g_converter.load(std::memory_order_acquire) == nullptr) {
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) out.push_back(static_cast<char>(name[i]));
    return out;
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
  // Bytes that read back as another name (escapes that make a character, a character the
  // character set maps to another's bytes) belong to that name. ASCII reads back as itself.
  if (ascii) return out;
  Common::String back;
  if (!DecodeName(converter, out.data(), out.size(), back) || back != std::u16string_view(name, length)) {
    return std::string();
  }
  return out;
}

Common::String ConvertLocalToUnicode(const char* bytes) {
  if (bytes == nullptr) return Common::String();
  const size_t length = std::strlen(bytes);
  Common::ScopedLock<Common::Mutex> guard(g_converter_lock);
  Common::String name;
  if (!DecodeName(Converter(), bytes, length, name)) return Common::String();
  return name;
}

namespace Detail {
bool IsFileNameConverterOpen() noexcept { return g_converter.load(std::memory_order_acquire) != nullptr; }
}  // namespace Detail
