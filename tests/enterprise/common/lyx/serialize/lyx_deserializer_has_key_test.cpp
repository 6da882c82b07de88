// Tests of the object-model deserializer's answer whether a key is there before it is read.
#include <gtest/gtest.h>

#include <memory>

#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"

namespace {

using namespace SerializeTest;
using Serialization::Key;

TEST(LyxDeserializerHasKey, OnlyAPropertyMissingFromAComposite) {
  const UnitPtr composite = Composite({{"Count", DWord(5)}, {"Name", Str(u"n")}});
  const UnitPtr number = DWord(5);
  const struct {
    const Lyx::View::Unit* root;
    bool enter;
    const char* name;
    bool has;
  } cases[] = {
      {composite.get(), true, "Count", true},
      {composite.get(), true, "Name", true},
      {composite.get(), true, "Missing", false},
      {composite.get(), true, "count", false},
      // Names of the other steps and the empty name are left to the read.
      {composite.get(), true, "", true},
      {composite.get(), true, "vector", true},
      {composite.get(), true, "item", true},
      {composite.get(), true, "is_null", true},
      {composite.get(), true, "Object", true},
      // Before the root is entered a read takes the root itself.
      {composite.get(), false, "Missing", true},
      // A node that is no composite fails the read with its own text.
      {number.get(), true, "Missing", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(c.root, 0, Factory());
    if (c.enter) d->EnterNode(Key("Root", false));
    EXPECT_EQ(d->HasKey(Key(c.name, false)), c.has);
  }
}

TEST(LyxDeserializerHasKey, AsksTheInnermostNode) {
  const UnitPtr root = Composite({{"Outer", Composite({{"Inner", DWord(1)}})}});
  std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(root.get(), 0, Factory());
  d->EnterNode(Key("Root", false));
  EXPECT_FALSE(d->HasKey(Key("Inner", false)));
  d->EnterNode(Key("Outer", false));
  EXPECT_TRUE(d->HasKey(Key("Inner", false)));
  EXPECT_FALSE(d->HasKey(Key("Outer", false)));
  d->LeaveNode(Key("Outer", false));
  EXPECT_TRUE(d->HasKey(Key("Outer", false)));
}

}  // namespace
