// In-memory values of the nil, scalar and complex kinds.
#include "enterprise/common/lyx/value_holder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/error.h"
#include "core/common/guid.h"

namespace Lyx {
namespace {

template <typename T>
void ExpectGetAndSet(T initial, T changed) {
  ScalarValueHolder<T> holder(initial);
  Modification::ScalarValue<T>& value = holder;  // reached through the interface
  EXPECT_EQ(value.Get(), initial);
  value.Set(changed);
  EXPECT_EQ(value.Get(), changed);
}

TEST(ScalarValueHolder, GetsTheValueItWasMadeWithAndSetStoresAsItIs) {
  ExpectGetAndSet<bool>(false, true);
  ExpectGetAndSet<unsigned char>(0, 255);
  ExpectGetAndSet<signed char>(-128, 127);
  ExpectGetAndSet<unsigned short>(65535, 1);
  ExpectGetAndSet<short>(-32768, 32767);
  ExpectGetAndSet<unsigned int>(4294967295u, 0);
  ExpectGetAndSet<int>(-2147483647 - 1, 7);
  ExpectGetAndSet<unsigned long long>(18446744073709551615ull, 2);
  ExpectGetAndSet<long long>(-9223372036854775807ll - 1, 3);
  ExpectGetAndSet<double>(-0.0, 1e308);
  ScalarValueHolder<double> nan(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(nan.Get()));
}

TEST(ScalarValueHolder, KeepsTheValueInsideTheHolder) {
  static_assert(sizeof(ScalarValueHolder<long long>) == sizeof(void*) + sizeof(long long));
  static_assert(sizeof(ScalarValueHolder<bool>) <= 2 * sizeof(void*));
}

TEST(ComplexValueHolder, SetCopiesAndSettingItselfChangesNothing) {
  ComplexValueHolder<Common::String> text(Common::String(u"first"));
  text.Set(text.Get());
  EXPECT_EQ(text.Get(), u"first");
  Common::String other(u"second");
  text.Set(other);
  other.assign(u"changed");
  EXPECT_EQ(text.Get(), u"second");

  ComplexValueHolder<ByteArray> blob(ByteArray{});
  EXPECT_TRUE(blob.Get().empty());
  blob.Set(ByteArray{1, 2, 3});
  blob.Set(blob.Get());
  EXPECT_EQ(blob.Get(), (ByteArray{1, 2, 3}));

  const uint8_t kBytes[16] = {0x13, 0xAC, 0x01, 0x8F, 0x9E, 0xF5, 0x51, 0x48,
                               0x92, 0x04, 0xDE, 0x1F, 0xD7, 0x7E, 0x36, 0xB4};
  Common::Guid guid = Common::Guid::FromBytes(kBytes);
  ComplexValueHolder<Common::Guid> held(Common::Guid{});
  held.Set(guid);
  guid = Common::Guid{};
  EXPECT_EQ(held.Get().Data1(), 0x8F01AC13u);
  EXPECT_EQ(held.Get().Bytes()[15], 0xB4);
}

TEST(ComplexValueHolder, ErrorIsSharedAndCanBeSetToItself) {
  Common::Error error(0x00fc0031, u"Bad value", Common::ErrorLocation{});
  const Common::ErrorRecord* head = error.GetHead();
  ComplexValueHolder<Common::Error> holder(error);
  EXPECT_EQ(holder.Get().GetHead(), head);  // shared, not copied
  error = Common::Error();
  ASSERT_EQ(head->count, 1u);  // the holder is the last owner
  holder.Set(holder.Get());
  holder.Set(Common::Error(holder.Get()));  // a copy of the held value: reference taken first
  EXPECT_EQ(holder.Get().GetHead(), head);
  EXPECT_EQ(holder.Get().GetText(), u"Bad value");
  EXPECT_EQ(head->count, 1u);
}

}  // namespace
}  // namespace Lyx
