// The type-mismatch errors.
#include "enterprise/common/lyx/types_mismatch.h"

#include <new>
#include <string>
#include <vector>

#include "core/common/backtrace.h"
#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/value_type_index.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util::Detail {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x40b7f506922567cbull;

// Trace level and depth of the call-stack logging that precedes every type mismatch.
constexpr uint32_t kStackTraceLevel = 2;
constexpr uint32_t kMaxStackFrames = 32;

bool TraceStackFrame(uint32_t index, const char* line, void*) {
  try {
    const Common::String text = Common::SubstitutePlaceholders(
        Common::String(u"Stack frame {0}: '{1}'"),
        {Common::MakeU16String(std::to_string(index).c_str()), Common::MakeU16String(line)});
    Common::Trace(kStackTraceLevel, 0, 0, text.c_str());
  } catch (...) {
    // A frame that cannot be traced is left out.
  }
  return true;
}

// Traces where a type mismatch was raised: a heading naming `function`, then each frame.
void LogCallStack(const char* function) noexcept {
  try {
    const Common::String heading =
        Common::SubstitutePlaceholders(Common::String(u"Stack logging from '{0}'"), {Common::MakeU16String(function)});
    Common::Trace(kStackTraceLevel, 0, 0, heading.c_str());
    Common::PrintBacktrace(Common::StackWalkRequest{kMaxStackFrames, &TraceStackFrame, nullptr});
  } catch (...) {
    // Tracing is best effort: the error is built all the same.
  }
}

// The localized pattern of `text_key` with "{N}" filled by argument N.
Common::Error MakeFilled(uint32_t text_key, const std::vector<Common::String>& arguments,
                         const Common::ErrorLocation& location) noexcept {
  try {
    const char16_t* pattern = Common::LookupLocalizedText(text_key);
    const Common::String text = Common::SubstitutePlaceholders(pattern ? Common::String(pattern) : Common::String(), arguments);
    return Lyx::Detail::MakeObjectModelError(kErrorTypeMismatch, text.c_str(), location);
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

}  // namespace

Common::Error MakeTypeMismatchError() noexcept {
  LogCallStack("Lyx::Util::Detail::MakeTypeMismatchError");
  return Lyx::Detail::MakeObjectModelError(kErrorTypeMismatch, Common::LookupLocalizedText(Common::Texts::kLyxTypeMismatch),
                                           COMMON_ERROR_LOCATION_AT(kFileConstant, "MakeTypeMismatchError", 50));
}

Common::Error MakeTypeMismatchError(uint32_t expected, uint32_t actual) noexcept {
  LogCallStack("Lyx::Util::Detail::MakeTypeMismatchError");
  try {
    return MakeFilled(Common::Texts::kLyxTypeMismatchKinds, {GetValueTypeName(expected), GetValueTypeName(actual)},
                      COMMON_ERROR_LOCATION_AT(kFileConstant, "MakeTypeMismatchError", 62));
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

Common::Error MakePropertyTypeMismatchError(const StaticName& property, uint32_t expected, uint32_t actual) noexcept {
  LogCallStack("Lyx::Util::Detail::MakePropertyTypeMismatchError");
  try {
    return MakeFilled(Common::Texts::kLyxPropertyTypeMismatch,
                      {Common::MakeU16String(property.GetText()), GetValueTypeName(expected), GetValueTypeName(actual)},
                      COMMON_ERROR_LOCATION_AT(kFileConstant, "MakePropertyTypeMismatchError", 69));
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

void ThrowTypeMismatch(uint32_t expected, uint32_t actual) {
  throw ModuleError(MakeTypeMismatchError(expected, actual));
}

}  // namespace Lyx::Util::Detail
