// The step-by-step builder of unit trees: values, property and trait names in document order,
// each unit closed by End.
//
//   builder.BeginComposite();
//   builder.Property("a"); builder.String(u"x"); builder.End();
//   builder.End();
//   std::unique_ptr<Lyx::Construction::Unit> unit = builder.Result();
#pragma once
#include <memory>

#include "core/common/string.h"
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx::Util {

// The order of calls: a value operation for the unit (BeginArray or BeginComposite for a
// container), then per element the element's calls closed by End, or per property
// Property(name), the value's calls and End; then per trait Trait(name), the value's calls and
// End; then End for the unit itself. Values are copied; nothing given is kept past the call.
// Used by one thread at a time.
class UnitBuilder : private ::Lyx::Detail::NonCopyable {
 public:
  UnitBuilder() = default;
  virtual ~UnitBuilder() = default;

  virtual void Nil() = 0;
  virtual void Bool(bool value) = 0;
  virtual void Byte(unsigned char value) = 0;
  virtual void SByte(signed char value) = 0;
  virtual void Word(unsigned short value) = 0;
  virtual void SWord(short value) = 0;
  virtual void DWord(unsigned int value) = 0;
  virtual void SDWord(int value) = 0;
  virtual void QWord(unsigned long long value) = 0;
  virtual void SQWord(long long value) = 0;
  virtual void Double(double value) = 0;
  virtual void Blob(const ByteArray& value) = 0;
  virtual void Guid(const Common::Guid& value) = 0;
  virtual void String(const Common::String& value) = 0;
  virtual void Error(const Common::Error& value) = 0;
  // An empty array or composite, which the following units fill.
  virtual void BeginArray() = 0;
  virtual void BeginComposite() = 0;
  // The next unit is the value of this property of the current composite.
  virtual void Property(const StaticName& name) = 0;
  // The next unit is the value of this trait of the current unit.
  virtual void Trait(const StaticName& name) = 0;
  // Closes the innermost open unit.
  virtual void End() = 0;
  // The last finished root unit, handed to the caller; null when no root was closed since the
  // last call.
  virtual std::unique_ptr<Construction::Unit> Result() = 0;
};

}  // namespace Lyx::Util
