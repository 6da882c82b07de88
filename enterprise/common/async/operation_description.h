// Descriptions that turn an exception caught inside an operation into an error, and the runners
// that catch it.
//
//   Common::Error e = Async::RunCatching([&] { return Step(); }, description);
#pragma once
#include <cstdint>
#include <exception>
#include <functional>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"

namespace Async {

class OperationDescription {
 public:
  OperationDescription() = default;
  OperationDescription(const OperationDescription&) = delete;
  OperationDescription& operator=(const OperationDescription&) = delete;
  virtual ~OperationDescription() = default;

  virtual Common::Error DescribeException(const Common::Error& thrown) const = 0;
  virtual Common::Error DescribeStdException(const std::exception& thrown) const = 0;
  virtual Common::Error DescribeUnknownException() const = 0;
};

// Forwards to another description. When that throws a Common::Error itself, the error being
// described comes back unchanged, and the other two forms give the out-of-memory error.
class SafeOperationDescription final : public OperationDescription {
 public:
  explicit SafeOperationDescription(const OperationDescription& inner) : inner_(inner) {}
  Common::Error DescribeException(const Common::Error& thrown) const override;
  Common::Error DescribeStdException(const std::exception& thrown) const override;
  Common::Error DescribeUnknownException() const override;

 private:
  const OperationDescription& inner_;
};

// A description by fixed texts. A UTF-16 text wins over its 8-bit twin; either may be null.
// The standard-exception text is a pattern whose "{0}" becomes the exception's message.
class TextDescription : public OperationDescription {
 public:
  struct Texts {
    const char16_t* error = nullptr;
    const char16_t* std_exception = nullptr;
    const char16_t* unknown = nullptr;
    const char* error_ascii = nullptr;
    const char* std_exception_ascii = nullptr;
    const char* unknown_ascii = nullptr;
  };
  TextDescription(const Common::ErrorLocation& location, uint32_t code, const Texts& texts)
      : location_(location), code_(code), texts_(texts) {}

  // The code, the error text and the location, with `thrown` as the inner reason.
  Common::Error DescribeException(const Common::Error& thrown) const override;
  Common::Error DescribeStdException(const std::exception& thrown) const override;
  Common::Error DescribeUnknownException() const override;

 private:
  Common::ErrorLocation location_;
  uint32_t code_;
  Texts texts_;
};

// The body's result; a thrown Common::Error becomes DescribeException of the safe wrapper
// around `description`. Other exceptions, and std::bad_function_call for an empty body, pass.
Common::Error RunCatching(const std::function<Common::Error()>& body, const OperationDescription& description);

// Reports RunCatching's result to `handler`.
void RunAndComplete(const std::function<Common::Error()>& body, const OperationDescription& description,
                    ActionHandler& handler);

// Inside a catch block: a Common::Error in flight becomes DescribeException of the safe wrapper;
// any other exception propagates.
Common::Error DescribeCurrentException(const OperationDescription& description);

namespace Detail {

// The framework's exception descriptions: 0xF90006 (the thrown error as reason), 0xF90007 and
// 0xF90008 with a localized pattern naming the operation, at the describing function.
class OperationExceptionDescription : public OperationDescription {
 public:
  Common::Error DescribeException(const Common::Error& thrown) const override;
  Common::Error DescribeStdException(const std::exception& thrown) const override;
  Common::Error DescribeUnknownException() const override;

 protected:
  // The operation's name ("{0}" of the patterns).
  virtual Common::String OperationName() const = 0;
};

}  // namespace Detail
}  // namespace Async
