// Tests of item keys and their key tags.
#include "enterprise/managers/vesk/qeb/common/item_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Vesk::Qeb::ItemKey;
using Vesk::Qeb::ItemKeyTagEntry;

// Builds item keys, adds GUID and value entries to them, and checks the key tag text, the entries
// read back from it, and the ordering of keys. A tag is a run of #GUID{value} parts sorted by
// GUID, whatever order they were added in. Entries go in through AddKeyTagEntry or
// AddKeyTagEntries and come back through EnumerateKeyTag, which hands them to a consumer one at a
// time. The GUIDs are in upper case because the tag is compared as text.
constexpr char kA[] = "1F2E3D4C-0000-4000-8000-00000000000A";
constexpr char kB[] = "2A3B4C5D-0000-4000-8000-00000000000B";

// A text that does not parse fails the running test but does not stop it.
Common::Guid G(const char* text) {
  Common::Guid guid;
  EXPECT_TRUE(guid.Parse(text));
  return guid;
}

// Collects the entries as "GUID=value"; stops after `limit` of them.
class Collector final : public Vesk::Qeb::ItemKeyTagConsumer {
 public:
  explicit Collector(size_t limit = 100) : limit_(limit) {}
  bool Consume(const ItemKeyTagEntry& entry) override {
    entries.push_back(entry.GetGuid().ToString() + "=" + entry.GetValue());
    // Returning true ends the enumeration. The entry is stored before the limit is tested, so a
    // limit of 1 yields one entry.
    return entries.size() >= limit_;
  }
  std::vector<std::string> entries;

 private:
  size_t limit_;
};

std::vector<std::string> Entries(const ItemKey& key) {
  Collector collector;
  key.EnumerateKeyTag(collector);
  return collector.entries;
}

TEST(ItemKey, KeyTagsOfTheWorkedExamples) {
  struct Case {
    std::vector<std::pair<const char*, std::string>> added;
    std::string tag;
  };
  const std::string a(kA), b(kB);
  // A value is copied as it is up to its first #, { or }; from that byte on every byte is doubled,
  // ordinary letters included. So x}y becomes x}}yy, while disk1 stays unchanged. The last row
  // holds a value that looks like an entry itself; doubling keeps it from being taken for the
  // entry of the second GUID.
  const Case cases[] = {
      {{}, ""},
      {{{kA, "disk1"}}, "#" + a + "{disk1}"},
      {{{kB, "x"}, {kA, "y"}}, "#" + a + "{y}#" + b + "{x}"},
      {{{kA, "y"}, {kB, "x"}}, "#" + a + "{y}#" + b + "{x}"},
      {{{kA, "a#b{c}d"}}, "#" + a + "{a##bb{{cc}}dd}"},
      {{{kA, "x}y"}}, "#" + a + "{x}}yy}"},
      {{{kA, "{"}}, "#" + a + "{{{}"},
      {{{kA, ""}}, "#" + a + "{}"},
      {{{kA, "{x"}}, "#" + a + "{{{xx}"},
      {{{kA, "#bookkeeper"}}, "#" + a + "{##bbooookkkkeeeeppeerr}"},
      {{{kA, "#" + b + "{v}"}, {kB, "v"}},
       "#" + a + "{##22AA33BB44CC55DD--00000000--44000000--88000000--0000000000000000000000BB{{vv}}}#" + b + "{v}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ItemKey key(u"C:", "disk");
    std::vector<std::string> expected;
    for (const auto& [guid, value] : c.added) {
      EXPECT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G(guid), value)));
      expected.push_back(std::string(guid) + "=" + value);
    }
    EXPECT_EQ(key.GetKeyTag(), c.tag);
    std::vector<std::string> entries = Entries(key);
    // Entries come back in GUID order, not in the order added. The GUID leads each text, so
    // sorting the texts gives the same order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
  }
}

TEST(ItemKey, ValuesWithEscapeBytesComeBackAsAdded) {
  // Values ending in } are the delicate ones: a} is stored as {a}}}, where the first two braces
  // are the doubled byte and the third closes the entry.
  const std::string values[] = {"#", "{", "}", "#{}", "}}", "a}", "{}", "#bookkeeper", "x##y", "a{{b}}c",
                                std::string("#") + kB + "{v}"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    ItemKey key;
    ASSERT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G(kA), value)));
    // A later entry is still found after it and does not run into it.
    ASSERT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G(kB), "v")));
    EXPECT_EQ(Entries(key), (std::vector<std::string>{std::string(kA) + "=" + value, std::string(kB) + "=v"}));
  }
}

TEST(ItemKey, DuplicateGuidIsRefusedAndTheConsumerCanStop) {
  ItemKey key;
  ASSERT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G(kA), "v")));
  // A second value for a GUID is refused, not overwritten; the tag still holds v.
  EXPECT_FALSE(key.AddKeyTagEntry(ItemKeyTagEntry(G(kA), "w")));
  EXPECT_EQ(key.GetKeyTag(), std::string("#") + kA + "{v}");
  ASSERT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G(kB), "x")));
  Collector first(1);
  key.EnumerateKeyTag(first);
  EXPECT_EQ(first.entries, std::vector<std::string>{std::string(kA) + "=v"});
}

TEST(ItemKey, EntriesAddedAtOnceAsOneByOne) {
  const std::string c = "00000000-0000-4000-8000-00000000000C";
  // Three entries survive: b} for kB, a for kA and {c for the third GUID. The later ones repeat a
  // GUID and are refused, even within one batch.
  const std::vector<std::pair<std::string, std::string>> added = {
      {kB, "b}"}, {kA, "a"}, {kB, "refused"}, {c, "{c"}, {kA, "refused too"}, {c, ""}};
  for (size_t present = 0; present <= 2; ++present) {
    SCOPED_TRACE(present);
    // Both start from a key that already holds the first `present` entries.
    ItemKey one_by_one(u"C:", "disk");
    ItemKey at_once(u"C:", "disk");
    for (size_t i = 0; i < present; ++i) {
      ASSERT_TRUE(one_by_one.AddKeyTagEntry(ItemKeyTagEntry(G(added[i].first.c_str()), added[i].second)));
      ASSERT_TRUE(at_once.AddKeyTagEntry(ItemKeyTagEntry(G(added[i].first.c_str()), added[i].second)));
    }
    std::vector<ItemKeyTagEntry> rest;
    size_t accepted = 0;
    for (size_t i = present; i < added.size(); ++i) {
      accepted += one_by_one.AddKeyTagEntry(ItemKeyTagEntry(G(added[i].first.c_str()), added[i].second)) ? 1 : 0;
      rest.emplace_back(G(added[i].first.c_str()), added[i].second);
    }
    // The batch call returns how many entries were accepted: 3, 2 and 1 for 0, 1 and 2 entries
    // already present.
    EXPECT_EQ(at_once.AddKeyTagEntries(rest), accepted);
    EXPECT_EQ(at_once.GetKeyTag(), "#" + c + "{{{cc}#" + std::string(kA) + "{a}#" + std::string(kB) + "{b}}}");
    EXPECT_EQ(at_once, one_by_one);
  }
}

TEST(ItemKey, OrderAndEquality) {
  ItemKey tagged(u"C:", "disk");
  ASSERT_TRUE(tagged.AddKeyTagEntry(ItemKeyTagEntry(G(kA), "1")));
  ItemKey other_order(u"C:", "disk");
  ASSERT_TRUE(other_order.AddKeyTagEntry(ItemKeyTagEntry(G(kB), "2")));
  ASSERT_TRUE(other_order.AddKeyTagEntry(ItemKeyTagEntry(G(kA), "1")));
  ItemKey same_set(u"C:", "disk");
  ASSERT_TRUE(same_set.AddKeyTagEntry(ItemKeyTagEntry(G(kA), "1")));
  ASSERT_TRUE(same_set.AddKeyTagEntry(ItemKeyTagEntry(G(kB), "2")));
  EXPECT_EQ(other_order, same_set);
  // Each pair: the first sorts strictly before the second.
  const std::pair<ItemKey, ItemKey> ordered[] = {
      {ItemKey(u"C:", "disk"), tagged},                 // no entries first
      {ItemKey(u"Z:", "disk"), ItemKey(u"A:", "file")},  // item type decides first
      {ItemKey(u"C:", "disk"), ItemKey(u"C:\u00e9", "disk")},
      {ItemKey(u"C:", "dis"), ItemKey(u"C:", "disk")},
      {ItemKey(u"C:", "disk"), ItemKey(u"C:", "disk\xc3\xa9")},
      {tagged, same_set},
  };
  // Item type is compared before local ID, and a text or entry list that is the start of a longer
  // one sorts first. Checking both directions and equality shows the order is strict.
  for (const auto& [low, high] : ordered) {
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_FALSE(low == high);
  }
  EXPECT_TRUE(ItemKey() == ItemKey());
  EXPECT_FALSE(ItemKey() < ItemKey());
}

}  // namespace
