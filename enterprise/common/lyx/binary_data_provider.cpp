// The walker that writes the unit byte form.
#include "enterprise/common/lyx/binary_data_provider.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/detail/byte_form_encoder.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/static_name.h"

namespace Lyx::Util {
namespace {

// Turns each walker event into bytes that go to the consumer at once. Structural events write a
// one-byte tag, followed by the name for properties and traits, while values go through an encoder
// built for that one call over the same consumer. No nesting or position is tracked, so the order
// of the calls is the order of the output, and the caller must pair each BeginUnit with its End.
constexpr uint8_t kBeginTag = 'U';
constexpr uint8_t kEndTag = 'E';
constexpr uint8_t kArrayTag = 'A';
constexpr uint8_t kCompositeTag = 'C';
constexpr uint8_t kPropertyTag = 'P';
constexpr uint8_t kTraitTag = 'T';

// The 32-bit length of a payload of `size` bytes; 4 GiB or more cannot be written.
uint32_t PayloadLength(size_t size) {
  // The test comes before the cast because narrowing would wrap: 4294967295 is returned as it is,
  // while 4294967296 would become 0 and is refused instead.
  if (size <= std::numeric_limits<uint32_t>::max()) return static_cast<uint32_t>(size);
  throw ModuleError(::Lyx::Detail::MakeObjectModelError(
      kErrorMissingOrInvalid, Common::LookupLocalizedText(Common::Texts::kLyxByteFormValueTooLong),
      COMMON_ERROR_LOCATION()));
}

using Encoder = ::Lyx::Detail::ByteFormEncoder<BinaryDataConsumer>;

}  // namespace

void BinaryDataProvider::BeginUnit() { consumer_.Write(&kBeginTag, 1); }
void BinaryDataProvider::End() { consumer_.Write(&kEndTag, 1); }

// Writes only the tag and the name; the property's value has to follow through later events.
void BinaryDataProvider::Property(const StaticName& name) {
  consumer_.Write(&kPropertyTag, 1);
  Name(name);
}

void BinaryDataProvider::Trait(const StaticName& name) {
  consumer_.Write(&kTraitTag, 1);
  Name(name);
}

void BinaryDataProvider::Name(const StaticName& name) { Encoder(consumer_).Name(name); }

void BinaryDataProvider::Nil() { Encoder(consumer_).Nil(); }

// These overloads share one encoder call, so nothing but the argument's C++ type tells a Byte 1
// from a QWord 1. Converting a value before the call would change what the encoder is given.
void BinaryDataProvider::Bool(bool value) { Encoder(consumer_).Scalar(value); }
void BinaryDataProvider::Byte(unsigned char value) { Encoder(consumer_).Scalar(value); }
void BinaryDataProvider::SByte(signed char value) { Encoder(consumer_).Scalar(value); }
void BinaryDataProvider::Word(unsigned short value) { Encoder(consumer_).Scalar(value); }
void BinaryDataProvider::SWord(short value) { Encoder(consumer_).Scalar(value); }
void BinaryDataProvider::DWord(unsigned int value) { Encoder(consumer_).Scalar(value); }
void BinaryDataProvider::SDWord(int value) { Encoder(consumer_).Scalar(value); }
void BinaryDataProvider::QWord(unsigned long long value) { Encoder(consumer_).Scalar(value); }
void BinaryDataProvider::SQWord(long long value) { Encoder(consumer_).Scalar(value); }
void BinaryDataProvider::Double(double value) { Encoder(consumer_).Scalar(value); }

void BinaryDataProvider::Blob(const ByteArray& value) { Encoder(consumer_).Blob(value); }
void BinaryDataProvider::Guid(const Common::Guid& value) { Encoder(consumer_).Guid(value); }
void BinaryDataProvider::String(const Common::String& value) { Encoder(consumer_).Text(value.data(), value.size()); }
void BinaryDataProvider::Error(const Common::Error& value) { Encoder(consumer_).Error(value); }

// No element count is written, so an empty array and a full one give the same byte here, and only
// End marks where the unit stops. BeginUnit, Array, End yields the three bytes U, A, E.
void BinaryDataProvider::Array(const View::ArrayValue&) { consumer_.Write(&kArrayTag, 1); }
void BinaryDataProvider::Composite(const View::CompositeValue&) { consumer_.Write(&kCompositeTag, 1); }

}  // namespace Lyx::Util

namespace Lyx::Detail {

// PayloadLength sits in an unnamed namespace and cannot be called from other sources; this
// forwarder gives the same limit and error external linkage.
uint32_t ByteFormPayloadLength(size_t size) { return ::Lyx::Util::PayloadLength(size); }

}  // namespace Lyx::Detail
