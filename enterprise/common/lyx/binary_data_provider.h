// The walker that writes the unit byte form of the events it receives to a byte sink.
//
// Items: tags "U" (a unit begins), "E" (it ends), "A" (array value), "C" (composite value),
// "P" and "T" (property and trait, each followed by its name as a string value); values are a
// kind byte (the kind index 0 to 14) and a payload, little-endian, lengths unsigned 32-bit.
#pragma once
#include <cstdint>

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/unit_walker.h"

namespace Lyx::Util {

// Takes the bytes of the form as they are written.
class BinaryDataConsumer : private ::Lyx::Detail::NonCopyable {
 public:
  BinaryDataConsumer() = default;
  virtual ~BinaryDataConsumer() = default;

  // `data` is borrowed for the call.
  virtual void Write(const uint8_t* data, uint32_t length) = 0;
};

// Each event writes its item through the consumer at once; nothing is kept between events.
// Names are written as UTF-16 string values of their UTF-8 texts. A blob, string or error
// payload of 4 GiB or more cannot be written and throws Lyx::ModuleError 0xfa0001. The consumer
// is borrowed and must outlive the provider.
class BinaryDataProvider final : public UnitWalker {
 public:
  explicit BinaryDataProvider(BinaryDataConsumer& consumer) : consumer_(consumer) {}

  void BeginUnit() override;
  void End() override;
  void Property(const StaticName& name) override;
  void Trait(const StaticName& name) override;
  void Nil() override;
  void Bool(bool value) override;
  void Byte(unsigned char value) override;
  void SByte(signed char value) override;
  void Word(unsigned short value) override;
  void SWord(short value) override;
  void DWord(unsigned int value) override;
  void SDWord(int value) override;
  void QWord(unsigned long long value) override;
  void SQWord(long long value) override;
  void Double(double value) override;
  void Blob(const ByteArray& value) override;
  void Guid(const Common::Guid& value) override;
  void String(const Common::String& value) override;
  void Error(const Common::Error& value) override;
  // The argument is not looked at.
  void Array(const View::ArrayValue& array) override;
  void Composite(const View::CompositeValue& composite) override;

 private:
  // The name as a string value.
  void Name(const StaticName& name);

  BinaryDataConsumer& consumer_;
};

}  // namespace Lyx::Util
