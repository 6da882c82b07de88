/*
 * Turns exceptions that leave an operation's body into Common::Error values. The runners catch
 * Common::Error alone and pass it through SafeOperationDescription, so a description that throws a
 * Common::Error while building its text cannot replace the error being reported. The descriptions
 * get their text either from fixed strings kept with a code and a location, or from localized
 * patterns filled in with the operation's name.
 */
#include "enterprise/common/async/operation_description.h"

#include <memory>
#include <string>
#include <vector>

#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/async/detail/trace_level_error.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/strings/utf8.h"

namespace Async {
namespace {

// The UTF-16 text, else the widened 8-bit one, else none.
Common::String PickText(const char16_t* wide, const char* ascii, bool& present) {
  // `present` tells a missing text from an empty one: an empty UTF-16 string still wins and counts
  // as present, while two null pointers leave it false.
  present = true;
  if (wide != nullptr) return Common::String(wide);
  if (ascii != nullptr) return Common::String(Common::WidenCopy(ascii).get());
  present = false;
  return Common::String();
}

// An error that already carries the out-of-memory code goes back as it is, with no reason
// attached.
Common::Error WithReason(Common::Error error, const Common::Error& reason) {
  if (error.GetCode() != Common::kOutOfMemoryErrorCode) error.SetReason(reason);
  return error;
}

// A key without a text gives an empty string, so a null pointer never reaches the String
// constructor and the described error keeps its code.
Common::String LocalizedOrEmpty(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  return text != nullptr ? Common::String(text) : Common::String();
}

}  // namespace

Common::Error SafeOperationDescription::DescribeException(const Common::Error& thrown) const {
  try {
    return inner_.DescribeException(thrown);
  } catch (const Common::Error&) {
    return thrown;
  }
}

Common::Error SafeOperationDescription::DescribeStdException(const std::exception& thrown) const {
  try {
    return inner_.DescribeStdException(thrown);
  } catch (const Common::Error&) {
    // A standard exception is no Common::Error that could be returned in its place, so the
    // out-of-memory record stands in.
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

Common::Error SafeOperationDescription::DescribeUnknownException() const {
  try {
    return inner_.DescribeUnknownException();
  } catch (const Common::Error&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

Common::Error TextDescription::DescribeException(const Common::Error& thrown) const {
  bool present = false;
  const Common::String text = PickText(texts_.error, texts_.error_ascii, present);
  return WithReason(Common::Error(code_, present ? text.c_str() : nullptr, location_), thrown);
}

Common::Error TextDescription::DescribeStdException(const std::exception& thrown) const {
  bool present = false;
  const Common::String pattern = PickText(texts_.std_exception, texts_.std_exception_ascii, present);
  // Without a pattern the exception's message is dropped and just the code and the location
  // remain.
  if (!present) return Common::Error(code_, location_);
  // The pattern "Failed: {0}" with the message "bad cast" gives "Failed: bad cast".
  const Common::String text = Common::SubstitutePlaceholders(pattern, {Common::MakeU16String(thrown.what())});
  return Common::Error(code_, text.c_str(), location_);
}

Common::Error TextDescription::DescribeUnknownException() const {
  bool present = false;
  const Common::String text = PickText(texts_.unknown, texts_.unknown_ascii, present);
  return Common::Error(code_, present ? text.c_str() : nullptr, location_);
}

Common::Error RunCatching(const std::function<Common::Error()>& body, const OperationDescription& description) {
  try {
    return body();
  } catch (const Common::Error& thrown) {
    return SafeOperationDescription(description).DescribeException(thrown);
  }
}

void RunAndComplete(const std::function<Common::Error()>& body, const OperationDescription& description,
                    ActionHandler& handler) {
  // The handler is called after RunCatching has left its try block, so an error thrown by
  // Completed is not described as the body's.
  handler.Completed(RunCatching(body, description));
}

Common::Error DescribeCurrentException(const OperationDescription& description) {
  try {
    // Rethrows the exception being handled to learn its type; with none in flight this ends in
    // std::terminate, so call it from a catch block only.
    throw;
  } catch (const Common::Error& thrown) {
    return SafeOperationDescription(description).DescribeException(thrown);
  }
}

namespace Detail {

Common::Error OperationExceptionDescription::DescribeException(const Common::Error& thrown) const {
  const Common::String text = Common::SubstitutePlaceholders(
      LocalizedOrEmpty(Common::Texts::kAsyncErrorInOperation), {OperationName()});
  return WithReason(MakeTraceLevelError(kErrorInOperationCode, text.c_str(), COMMON_ERROR_LOCATION()), thrown);
}

Common::Error OperationExceptionDescription::DescribeStdException(const std::exception& thrown) const {
  // The order of the values matters to the localized pattern: the operation's name comes first,
  // the exception's message second.
  const Common::String text =
      Common::SubstitutePlaceholders(LocalizedOrEmpty(Common::Texts::kAsyncStdExceptionInOperation),
                                     {OperationName(), Common::MakeU16String(thrown.what())});
  return MakeTraceLevelError(kStdExceptionInOperationCode, text.c_str(), COMMON_ERROR_LOCATION());
}

Common::Error OperationExceptionDescription::DescribeUnknownException() const {
  const Common::String text = Common::SubstitutePlaceholders(
      LocalizedOrEmpty(Common::Texts::kAsyncUnknownExceptionInOperation), {OperationName()});
  return MakeTraceLevelError(kUnknownExceptionInOperationCode, text.c_str(), COMMON_ERROR_LOCATION());
}

}  // namespace Detail
}  // namespace Async
