// Walkers that turn walk events back into building calls: on a unit builder, or on a builder
// handle.
//
//   Lyx::Util::UnitAccumulator accumulator(factory);
//   Lyx::Util::UnitBuildingWalker walker(accumulator);
//   Lyx::Util::WalkValueFirstGuide guide;
//   Lyx::Util::WalkHierarchy(source, guide, walker);
//   std::unique_ptr<Lyx::Construction::Unit> copy = accumulator.Result();
#pragma once
#include "enterprise/common/lyx/unit_builder.h"
#include "enterprise/common/lyx/unit_builder_ref.h"
#include "enterprise/common/lyx/unit_walker.h"

namespace Lyx::Util {

// BeginUnit does nothing; Array and Composite become BeginArray and BeginComposite (their
// argument is not looked at); every other event calls the builder's operation of that name.
// The builder is borrowed and must outlive the walker.
class UnitBuildingWalker : public UnitWalker {
 public:
  explicit UnitBuildingWalker(UnitBuilder& builder) : builder_(builder) {}

  void BeginUnit() override {}
  void End() override { builder_.End(); }
  void Property(const StaticName& name) override { builder_.Property(name); }
  void Trait(const StaticName& name) override { builder_.Trait(name); }
  void Nil() override { builder_.Nil(); }
  void Bool(bool value) override { builder_.Bool(value); }
  void Byte(unsigned char value) override { builder_.Byte(value); }
  void SByte(signed char value) override { builder_.SByte(value); }
  void Word(unsigned short value) override { builder_.Word(value); }
  void SWord(short value) override { builder_.SWord(value); }
  void DWord(unsigned int value) override { builder_.DWord(value); }
  void SDWord(int value) override { builder_.SDWord(value); }
  void QWord(unsigned long long value) override { builder_.QWord(value); }
  void SQWord(long long value) override { builder_.SQWord(value); }
  void Double(double value) override { builder_.Double(value); }
  void Blob(const ByteArray& value) override { builder_.Blob(value); }
  void Guid(const Common::Guid& value) override { builder_.Guid(value); }
  void String(const Common::String& value) override { builder_.String(value); }
  void Error(const Common::Error& value) override { builder_.Error(value); }
  void Array(const View::ArrayValue&) override { builder_.BeginArray(); }
  void Composite(const View::CompositeValue&) override { builder_.BeginComposite(); }

 private:
  UnitBuilder& builder_;
};

// The same mapping onto a builder handle: each event calls the handle operation of that name
// and stores the handle it returns in `handle`, which is borrowed and must outlive the walker.
class UnitConstructingWalker final : public UnitWalker {
 public:
  explicit UnitConstructingWalker(UnitBuilderRef& handle) : handle_(handle) {}

  void BeginUnit() override {}
  void End() override { handle_ = handle_.End(); }
  void Property(const StaticName& name) override { handle_ = handle_.Property(name); }
  void Trait(const StaticName& name) override { handle_ = handle_.Trait(name); }
  void Nil() override { handle_ = handle_.Nil(); }
  void Bool(bool value) override { handle_ = handle_.Bool(value); }
  void Byte(unsigned char value) override { handle_ = handle_.Byte(value); }
  void SByte(signed char value) override { handle_ = handle_.SByte(value); }
  void Word(unsigned short value) override { handle_ = handle_.Word(value); }
  void SWord(short value) override { handle_ = handle_.SWord(value); }
  void DWord(unsigned int value) override { handle_ = handle_.DWord(value); }
  void SDWord(int value) override { handle_ = handle_.SDWord(value); }
  void QWord(unsigned long long value) override { handle_ = handle_.QWord(value); }
  void SQWord(long long value) override { handle_ = handle_.SQWord(value); }
  void Double(double value) override { handle_ = handle_.Double(value); }
  void Blob(const ByteArray& value) override { handle_ = handle_.Blob(value); }
  void Guid(const Common::Guid& value) override { handle_ = handle_.Guid(value); }
  void String(const Common::String& value) override { handle_ = handle_.String(value); }
  void Error(const Common::Error& value) override { handle_ = handle_.Error(value); }
  void Array(const View::ArrayValue&) override { handle_ = handle_.BeginArray(); }
  void Composite(const View::CompositeValue&) override { handle_ = handle_.BeginComposite(); }

 private:
  UnitBuilderRef& handle_;
};

}  // namespace Lyx::Util
