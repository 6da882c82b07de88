// Tests of the object-model deserializer's answer whether a key is there before it is read.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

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

// The property found by the question serves the read that follows it only at the node it was
// asked at and for the same name.
TEST(LyxDeserializerHasKey, AReadAfterAQuestionTakesItsOwnNodesProperty) {
  const UnitPtr root =
      Composite({{"A", DWord(1)}, {"B", DWord(3)}, {"Inner", Composite({{"A", DWord(2)}, {"B", DWord(4)}})}});
  enum class Step { kAsk, kEnter, kLeave, kRead };
  struct Action {
    Step step;
    const char* name;
  };
  const struct {
    const char* label;
    std::vector<Action> actions;
    uint32_t read;
  } cases[] = {
      {"asked and read at the root", {{Step::kAsk, "A"}, {Step::kRead, "A"}}, 1},
      {"asked at the root, read inside", {{Step::kAsk, "A"}, {Step::kEnter, "Inner"}, {Step::kRead, "A"}}, 2},
      {"asked inside, read at the root",
       {{Step::kEnter, "Inner"}, {Step::kAsk, "A"}, {Step::kLeave, "Inner"}, {Step::kRead, "A"}},
       1},
      {"asked for another name", {{Step::kAsk, "A"}, {Step::kRead, "B"}}, 3},
      {"asked for another name inside",
       {{Step::kEnter, "Inner"}, {Step::kAsk, "A"}, {Step::kRead, "B"}},
       4},
      {"asked twice, read the first", {{Step::kAsk, "B"}, {Step::kAsk, "A"}, {Step::kRead, "B"}}, 3},
      {"read twice after one question", {{Step::kAsk, "A"}, {Step::kRead, "A"}, {Step::kRead, "A"}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(root.get(), 0, Factory());
    d->EnterNode(Key("Root", false));
    unsigned int value = 0;
    for (const Action& action : c.actions) {
      switch (action.step) {
        case Step::kAsk:
          EXPECT_TRUE(d->HasKey(Key(action.name, false)));
          break;
        case Step::kEnter:
          d->EnterNode(Key(action.name, false));
          break;
        case Step::kLeave:
          d->LeaveNode(Key(action.name, false));
          break;
        case Step::kRead:
          d->Read(Key(action.name, false), value);
          break;
      }
    }
    EXPECT_EQ(value, c.read);
  }
}

// A node entered by the name asked for is the property's own node.
TEST(LyxDeserializerHasKey, ANodeEnteredAfterTheQuestionIsTheProperty) {
  const UnitPtr root = Composite({{"Outer", Composite({{"Inner", DWord(7)}})}, {"Inner", DWord(9)}});
  std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(root.get(), 0, Factory());
  d->EnterNode(Key("Root", false));
  ASSERT_TRUE(d->HasKey(Key("Outer", false)));
  d->EnterNode(Key("Outer", false));
  unsigned int value = 0;
  ASSERT_TRUE(d->HasKey(Key("Inner", false)));
  d->Read(Key("Inner", false), value);
  EXPECT_EQ(value, 7u);
  d->LeaveNode(Key("Outer", false));
  d->Read(Key("Inner", false), value);
  EXPECT_EQ(value, 9u);
}
