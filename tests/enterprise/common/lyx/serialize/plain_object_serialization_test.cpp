// Tests of data objects and units as serialized fields, over the object-model serializer and
// deserializer and over recording ones.
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/serialize/scopes.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/enterprise/common/lyx/serialize/serialize_checks.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/serialize/recording_serializer.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace SerializeTest;
using Serialization::Key;
using TestSupport::HasCode;

Key Named(const char* name) { return Key(name, false); }

// The exact call list is what matters: a null unit writes the flag and nothing after it, so no
// "value" entry may follow.
TEST(PlainObjectSerialization, OtherSerializerWritesEmptyUnitAsIsEmptyOnly) {
  RecordingSerializer serializer;
  Lyx::Serialization::WriteOwnedUnit(serializer, nullptr);
  EXPECT_EQ(serializer.calls, (std::vector<std::string>{"Write is_empty bool true"}));
}

TEST(PlainObjectSerialization, OtherSerializerWritesTheByteForm) {
  RecordingSerializer serializer;
  // WriteSharedUnit takes a shared pointer to a const unit, so the composite's ownership moves
  // into one here.
  const std::shared_ptr<const Lyx::View::Unit> unit(Composite({}));
  Lyx::Serialization::WriteSharedUnit(serializer, unit);
  // The same three bytes are fed to ReadOwnedUnit in the next test and must give an empty
  // composite there, so the two expectations have to change together.
  EXPECT_EQ(serializer.calls, (std::vector<std::string>{"Write is_empty bool false", "Write value blob 55 43 45"}));
}

TEST(PlainObjectSerialization, OtherDeserializerReadsBothFormsBack) {
  // The maps hold what the recording deserializer answers by name, and a name missing from them
  // leaves the caller's variable as it was. The unit flag says whether a unit must come out, and
  // calls lists the reads expected in order.
  struct Case {
    const char* name;
    std::map<std::string, bool> bools;
    std::map<std::string, std::vector<unsigned char>> blobs;
    bool unit;
    std::vector<std::string> calls;
  };
  // With no answer for is_empty the field counts as empty and "value" is not even asked for. With
  // is_empty false but no blob, "value" is read and the result is still null, without an
  // exception.
  const Case cases[] = {
      {"is_empty true", {{"is_empty", true}}, {}, false, {"Read is_empty"}},
      {"is_empty left alone", {}, {}, false, {"Read is_empty"}},
      {"an empty composite", {{"is_empty", false}}, {{"value", {0x55, 0x43, 0x45}}}, true,
       {"Read is_empty", "Read value"}},
      {"no bytes", {{"is_empty", false}}, {}, false, {"Read is_empty", "Read value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDeserializer deserializer;
    deserializer.bools = c.bools;
    deserializer.blobs = c.blobs;
    // The slot starts with a unit in it, so a null result shows that the read cleared it and did
    // not merely leave it alone.
    UnitPtr slot = DWord(1);
    Lyx::Serialization::ReadOwnedUnit(deserializer, slot);
    EXPECT_EQ(deserializer.calls, c.calls);
    if (c.unit) {
      ASSERT_NE(slot, nullptr);
      EXPECT_TRUE(Lyx::Util::UnitsEqual(*slot, *Composite({})));
    } else {
      EXPECT_EQ(slot, nullptr);
    }
  }
}

TEST(PlainObjectSerialization, ObjectModelSideHandsTheUnitOver) {
  // The "Own" attribute sits on the unit itself, to check that a unit's attributes survive next to
  // those the field adds.
  const UnitPtr field_unit = With(Composite({{"V", DWord(2)}}), "Own", Nil());
  UnitPtr tree;
  {
    // The serializer is bound to the tree variable. The enclosing block ends the root scope first
    // and the serializer after it, and only then is the tree examined.
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), tree);
    Serialization::ObjectScope root(*s, Named("Root"));
    {
      // The 1 in this key comes out as the Version attribute on "Empty" in the expected tree. Keys
      // made by Named add no such attribute.
      Serialization::ObjectScope field(*s, Key("Empty", 1, nullptr, nullptr, false));
      Lyx::Serialization::WriteOwnedUnit(*s, nullptr);
    }
    {
      Serialization::ObjectScope field(*s, Named("Full"));
      // A copy is handed over because the shared pointer must own its unit, while field_unit is
      // still needed for the comparison at the end.
      Lyx::Serialization::WriteSharedUnit(*s, std::shared_ptr<const Lyx::View::Unit>(Lyx::Util::Copy(*field_unit, Factory())));
    }
  }
  ASSERT_NE(tree, nullptr);
  // Here an empty unit is a Nil with an IsEmpty attribute, not an is_empty value, and a full unit
  // becomes the field itself, with no byte form around it.
  EXPECT_TRUE(Lyx::Util::UnitsEqual(
      *tree, *Composite({{"Empty", With(Flag(Nil(), "IsEmpty"), "Version", QWord(1))},
                         {"Full", With(Composite({{"V", DWord(2)}}), "Own", Nil())}})))
      << Printed(tree.get());

  std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(tree.get(), 0, Factory());
  Serialization::DeserializationScope root(*d, Named("Root"));
  {
    Serialization::DeserializationScope field(*d, Named("Empty"));
    UnitPtr slot = DWord(1);
    Lyx::Serialization::ReadOwnedUnit(*d, slot);
    EXPECT_EQ(slot, nullptr);
  }
  {
    Serialization::DeserializationScope field(*d, Named("Full"));
    std::shared_ptr<const Lyx::View::Unit> shared;
    Lyx::Serialization::ReadSharedUnit(*d, shared);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*shared, *field_unit));
  }
}

TEST(PlainObjectSerialization, ObjectFieldRoundTripsWithTheRightFactory) {
  const Lyx::BaseObject object(Lyx::PlainObjectData(Composite({{"Q", SDWord(-1)}}), Factory()));
  const Lyx::BaseObject without_branch;
  UnitPtr tree;
  {
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), tree);
    Serialization::ObjectScope root(*s, Named("Root"));
    Lyx::Serialization::WriteObject(*s, Named("Details"), object);
    Lyx::Serialization::WriteObject(*s, Named("None"), without_branch);
  }
  ASSERT_NE(tree, nullptr);
  // An object is stored as its root unit directly under the field name. A default-constructed
  // object gives the same flagged Nil as a null unit.
  EXPECT_TRUE(Lyx::Util::UnitsEqual(
      *tree, *Composite({{"Details", Composite({{"Q", SDWord(-1)}})}, {"None", Flag(Nil(), "IsEmpty")}})))
      << Printed(tree.get());

  // This factory is a different object from the one used for writing, so the address check below
  // proves that the loader got its factory from the deserializer.
  CountingFactory factory;
  std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(tree.get(), 0, factory);
  Serialization::DeserializationScope root(*d, Named("Root"));
  Lyx::Serialization::BranchLoader loader;
  Lyx::Serialization::ReadObject(*d, Named("Details"), loader);
  Lyx::Serialization::EnsureBranchLoaderIsValid(loader);
  EXPECT_EQ(loader.Factory, &factory);
  ASSERT_NE(loader.Root, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*loader.Root, *Composite({{"Q", SDWord(-1)}})));
  // The loader is reused on purpose: its Root still holds the unit from "Details", and reading an
  // empty field has to reset it to null.
  Lyx::Serialization::ReadObject(*d, Named("None"), loader);
  EXPECT_EQ(loader.Root, nullptr);
  // Both fields were left again: "Root" is current.
  EXPECT_EQ(d->GetNextKey().Name, "Root");
}

// A deserializer that is not the object-model one supplies no factory of its own, so ReadObject
// falls back to the default one. The factory is set even though the field is empty and Root stays
// null.
TEST(PlainObjectSerialization, OtherDeserializerGivesTheDefaultFactory) {
  RecordingDeserializer deserializer;
  Lyx::Serialization::BranchLoader loader;
  Lyx::Serialization::ReadObject(deserializer, Named("F"), loader);
  EXPECT_EQ(loader.Factory, &Lyx::GetDefaultUnitFactory());
  EXPECT_EQ(loader.Root, nullptr);
  EXPECT_EQ(deserializer.calls, (std::vector<std::string>{"EnterNode F", "Read is_empty", "LeaveNode F"}));
}

TEST(PlainObjectSerialization, ClosingErrorsAreTracedAndDropped) {
  // The sink registers itself on construction and unregisters on destruction, so it has to exist
  // before the first failing call and outlive the second.
  ErrorSink sink;
  RecordingSerializer serializer;
  // The error strikes at EndObject, after the content has been written. WriteObject must not let
  // it out, since an exception escaping here would fail the test.
  serializer.fail_end = Common::Error(0x0fff0006u, COMMON_ERROR_LOCATION());
  Lyx::Serialization::WriteObject(serializer, Named("F"), Lyx::BaseObject());
  EXPECT_EQ(serializer.calls,
            (std::vector<std::string>{"BeginObject F", "Write is_empty bool true", "EndObject F"}));
  RecordingDeserializer deserializer;
  deserializer.fail_leave = Common::Error(0x0fff0007u, COMMON_ERROR_LOCATION());
  Lyx::Serialization::BranchLoader loader;
  Lyx::Serialization::ReadObject(deserializer, Named("F"), loader);
  EXPECT_EQ(deserializer.calls.back(), "LeaveNode F");
  // Both errors arrive at level 4, in the order of the calls: first the one from closing the
  // write, then the one from leaving the read.
  EXPECT_EQ(sink.seen, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 0x0fff0006u}, {4, 0x0fff0007u}}));
}

TEST(PlainObjectSerialization, FailedReadStillLeavesTheField) {
  const UnitPtr tree = Composite({{"F", DWord(1)}});
  CountingFactory factory(1);
  std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(tree.get(), 0, factory);
  // The root is entered by hand, so "Root" should be the current key again once the failed read
  // has left "F".
  d->EnterNode(Named("Root"));
  Lyx::Serialization::BranchLoader loader;
  EXPECT_THROW(Lyx::Serialization::ReadObject(*d, Named("F"), loader), Common::Error);
  EXPECT_EQ(d->GetNextKey().Name, "Root");
  // The loader still has its initial null factory, so a failed read does not leave behind one that
  // would pass EnsureBranchLoaderIsValid.
  EXPECT_EQ(loader.Factory, nullptr);
}

TEST(PlainObjectSerialization, LoaderWithoutFactoryIsInvalid) {
  // Handlers are tried in order, so the more specific Lyx::ModuleError has to come before
  // Common::Error, which would otherwise take it as well if it is a base class.
  try {
    Lyx::Serialization::EnsureBranchLoaderIsValid(Lyx::Serialization::BranchLoader());
    ADD_FAILURE() << "no error";
  } catch (const Lyx::ModuleError&) {
    ADD_FAILURE() << "thrown as Lyx::ModuleError";
  } catch (const Common::Error& e) {
    EXPECT_THAT(e, HasCode(0xfa0001u));
    EXPECT_STREQ(e.GetLocation().function, "EnsureBranchLoaderIsValid");
    // The line number is part of the expectation, and the id below is a fixed base plus the same
    // 65 (0x41), ending in 4641. A change to one therefore means a change to the other.
    EXPECT_EQ(e.GetLocation().line, 65u);
    EXPECT_EQ(e.GetLocation().id, 0x7c5e30219fbd4600ull + 65);
    EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
    // The names are compared as one string, so their order counts too.
    EXPECT_STREQ(e.GetParameterNames(), "TraceLevel,$module");
    EXPECT_FALSE(e.GetText().empty());
  }
}

}  // namespace
