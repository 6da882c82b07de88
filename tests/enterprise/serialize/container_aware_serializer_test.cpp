// The map iterator that hands a text-to-text map to a container-aware serializer.
#include "enterprise/serialize/container_aware_serializer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/enterprise/serialize/text_recording_serializer.h"

namespace {

using ::testing::ElementsAre;
using TextMap = std::map<std::u16string, std::u16string>;

TEST(MapIterator, AnEmptyMapHasNoCurrentEntryAndWritesNothing) {
  const TextMap map;
  Serialization::MapIterator entries(map.begin(), map.end());
  EXPECT_FALSE(entries.HasCurrent());
  SerializeTest::TextRecordingSerializer serializer(true);
  serializer.WriteMap(Serialization::Key("Attributes", false), entries);
  EXPECT_THAT(serializer.calls, ElementsAre("Map Attributes"));
}

TEST(MapIterator, EachEntryIsOneTextUnderItsKeyInKeyOrderWithoutFlagsOrMeta) {
  const TextMap map = {{u"b", u"2"}, {u"a", u"1"}, {u"", u"none"}, {u"k\u00e9", u"\u00e9"}};
  Serialization::MapIterator entries(map.begin(), map.end());
  SerializeTest::TextRecordingSerializer serializer(true);
  serializer.WriteMap(Serialization::Key("Properties", false), entries);
  EXPECT_THAT(serializer.calls, ElementsAre("Map Properties", "Write  u16 none", "Write a u16 1", "Write b u16 2",
                                            "Write k\xc3\xa9 u16 \xc3\xa9"));
}

TEST(MapIterator, AKeyNameEndsAtTheKeysFirstNul) {
  const TextMap map = {{std::u16string(u"k\0x", 3), u"v"}};
  Serialization::MapIterator entries(map.begin(), map.end());
  SerializeTest::TextRecordingSerializer serializer;
  entries.WriteCurrent(serializer);
  EXPECT_THAT(serializer.calls, ElementsAre("Write k u16 v"));
  // Writing leaves the position where it was.
  EXPECT_TRUE(entries.HasCurrent());
  entries.Next();
  EXPECT_FALSE(entries.HasCurrent());
}

}  // namespace
