// A step handler that calls one member function of an object.
//
//   Async::Detail::ObjectMethodHandler<Reader> next(this, &Reader::OnHeaderRead);
//   control->PerformStep(read_header, &next);
#pragma once
#include "core/common/error.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/step_control.h"

namespace Async::Detail {

// Reports that a handler with no object was reached and returns `previous` unchanged.
Common::Error PassThroughWithoutObject(const Common::Error& previous);

// Exactly one method should be set. With an object and one method, Handle calls it: the method
// with result gets the previous result; the plain method's result is success. With none or
// several set, Handle returns the undefined-result error 0xF90001. Without an object the
// handler passes the previous result on (a logic error is reported).
template <typename T>
class ObjectMethodHandler final : public StepHandler {
 public:
  using MethodWithResult = Common::Error (T::*)(const Common::Error&);
  using MethodWithoutArgument = Common::Error (T::*)();
  using PlainMethod = void (T::*)();

  ObjectMethodHandler() = default;
  ObjectMethodHandler(T* object, MethodWithResult method) : method_with_result_(method), object_(object) {}
  ObjectMethodHandler(T* object, MethodWithoutArgument method) : method_without_argument_(method), object_(object) {}
  ObjectMethodHandler(T* object, PlainMethod method) : plain_method_(method), object_(object) {}

  void Bind(T* object) { object_ = object; }
  void Set(MethodWithResult method) { method_with_result_ = method; }
  void Set(MethodWithoutArgument method) { method_without_argument_ = method; }
  void Set(PlainMethod method) { plain_method_ = method; }

  Common::Error Handle(const Common::Error& previous) override {
    if (object_ == nullptr) return PassThroughWithoutObject(previous);
    const int set = (method_with_result_ != nullptr) + (method_without_argument_ != nullptr) + (plain_method_ != nullptr);
    if (set != 1) return UndefinedResultError::Get();
    if (method_with_result_ != nullptr) return (object_->*method_with_result_)(previous);
    if (method_without_argument_ != nullptr) return (object_->*method_without_argument_)();
    (object_->*plain_method_)();
    return Common::Success;
  }
  bool AcceptsFailure() const override { return method_with_result_ != nullptr; }

 private:
  MethodWithResult method_with_result_ = nullptr;
  MethodWithoutArgument method_without_argument_ = nullptr;
  PlainMethod plain_method_ = nullptr;
  T* object_ = nullptr;
};

}  // namespace Async::Detail
