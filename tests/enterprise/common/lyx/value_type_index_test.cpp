// Kind names.
#include "enterprise/common/lyx/value_type_index.h"

#include <gtest/gtest.h>

namespace Lyx {
namespace {

TEST(ValueTypeIndex, NamesEveryKindInOrder) {
  const char16_t* const kNames[] = {u"nil",   u"boolean", u"byte",   u"sbyte", u"word",   u"sword",
                                    u"dword", u"sdword",  u"qword",  u"sqword", u"double", u"blob",
                                    u"guid",  u"string",  u"error",  u"array", u"composite"};
  static_assert(std::size(kNames) == kValueTypeCount);
  for (uint32_t i = 0; i < kValueTypeCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Util::GetValueTypeName(i), kNames[i]);
  }
  EXPECT_EQ(IndexOf(ValueTypeIndex::kComposite), 16u);
}

TEST(ValueTypeIndex, IndexesPastTheKindsAreNamedByTheirDigits) {
  EXPECT_EQ(Util::GetValueTypeName(17), u"17");
  EXPECT_EQ(Util::GetValueTypeName(4294967295u), u"4294967295");
}

}  // namespace
}  // namespace Lyx
