// The receiver of a unit as a flat sequence of events.
//
// One unit is: BeginUnit; its value (one value event; or Array, then each element as a unit;
// or Composite, then per property Property(name) and the value as a unit); its traits, each as
// Trait(name) and the value as a unit; End. Whether the traits come before or after the value
// is up to the source of the events.
#pragma once
#include "core/common/string.h"
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx::Util {

// Arguments are borrowed for the call. A source without an array or composite in memory (the
// byte-form reader) hands Array and Composite an empty stand-in: walkers must not rely on it.
class UnitWalker : private ::Lyx::Detail::NonCopyable {
 public:
  UnitWalker() = default;
  virtual ~UnitWalker() = default;

  virtual void BeginUnit() = 0;
  // The innermost unit ends.
  virtual void End() = 0;
  // The next unit is the value of this property of the current composite.
  virtual void Property(const StaticName& name) = 0;
  // The next unit is the value of this trait of the current unit.
  virtual void Trait(const StaticName& name) = 0;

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
  // The current unit's value is this array; its elements follow as units.
  virtual void Array(const View::ArrayValue& array) = 0;
  // The current unit's value is this composite; its properties follow.
  virtual void Composite(const View::CompositeValue& composite) = 0;
};

}  // namespace Lyx::Util
