// Tests of the object-model serializer: the unit form of call sequences, its errors and its
// behaviour when the factory fails.
#include "enterprise/common/lyx/serialize/lyx_serializer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/lyx_aware_serializer.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/serialize/meta_info.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace SerializeTest;
using Serialization::Key;
using Serialization::MetaInfo;
using TestSupport::HasCode;
using TestSupport::TextContains;

// Drives the serializer through sequences of calls and compares the unit left in its slot with a
// tree built by hand. A sequence goes through Serialize, which runs it on a new serializer and
// hands back the slot, and then through ExpectUnit, which compares the two trees or expects an
// empty slot. The table of sequences is run on the default factory and again on a CountingFactory.
// The later tests create the serializer themselves, because they look at it between calls, after a
// refused call, when its factory fails, or from several threads.
Key Named(const char* name) { return Key(name, false); }

// Given as the third argument of a Key, this comes out as the text trait "Is" on the unit of the
// object that the key opens or the value that it names.
const MetaInfo kTypeT = Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "Space::T"}});
const MetaInfo kTypeU = Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "Space::U"}});

// Runs `calls` on a new serializer over `factory` (the default one unless given); the slot's
// unit afterwards.
UnitPtr Serialize(const std::function<void(Serialization::Serializer&)>& calls,
                  const Lyx::Construction::UnitFactory& factory = Factory()) {
  // Declared outside the block so that it outlives the serializer, which fills it. The serializer
  // is destroyed before the slot is returned, so what the tests compare is a tree that stands
  // without it.
  UnitPtr slot;
  {
    std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(factory, slot);
    calls(*serializer);
  }
  return slot;
}

// A null `expected` asks for an empty slot, which differs from Nil(): that is a real unit and goes
// through the comparison below. The branch also keeps a null pointer from being dereferenced
// there.
void ExpectUnit(const UnitPtr& actual, const UnitPtr& expected) {
  if (expected == nullptr) {
    EXPECT_EQ(actual, nullptr) << Printed(actual.get());
    return;
  }
  // A failing ASSERT leaves just this helper, not the test that called it, so a test that
  // dereferences the unit afterwards needs a check of its own.
  ASSERT_NE(actual, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*actual, *expected)) << "got\n"
                                                         << Printed(actual.get()) << "expected\n"
                                                         << Printed(expected.get());
}

// The type T of the worked example: A (u32), B (a nested U of module 7 holding the text C), D
// (a vector of two i64), written under "Root" with Flags 1.
void WriteWorkedExample(Serialization::Serializer& s) {
  // The second argument of the key becomes the trait "Version", here QWord(1). Keys from Named
  // give no such trait, and neither does a 0 in that place.
  const Key root("Root", 1, kTypeT, nullptr, false);
  s.BeginObject(root);
  s.Write(Named("A"), uint32_t{5});
  const Key b("B", 7, kTypeU, nullptr, false);
  s.BeginObject(b);
  s.Write(Named("C"), std::string("text"));
  s.EndObject(b);
  // The field and its kind are two nested objects but make one unit: "D" names the property, and
  // "vector" survives as the value of the trait "IsContainer". The values written as "item" become
  // elements by position, so [-1, 2] carries no names.
  s.BeginObject(Named("D"));
  s.BeginObject(Named("vector"));
  s.Write(Named("item"), int64_t{-1});
  s.Write(Named("item"), int64_t{2});
  s.EndObject(Named("vector"));
  s.EndObject(Named("D"));
  s.EndObject(root);
}

// Builds a new tree on each call. The name "Root" appears nowhere in it, since the outermost
// object is the tree itself and its key leaves nothing but traits.
UnitPtr WorkedExampleUnit() {
  return With(With(Composite({{"A", DWord(5)},
                              {"B", With(With(Composite({{"C", Str(u"text")}}), "Is", Str(u"Space::U")), "Version",
                                         QWord(7))},
                              {"D", With(Array({{SQWord(-1)}, {SQWord(2)}}), "IsContainer", Str(u"vector"))}}),
                   "Is", Str(u"Space::T")),
              "Version", QWord(1));
}

TEST(LyxSerializer, WorkedExampleGivesTheDocumentedTree) { ExpectUnit(Serialize(WriteWorkedExample), WorkedExampleUnit()); }

// One call sequence with the tree it must give. Both functions run twice per case, once for each
// factory, so they have to be repeatable: `calls` may not use up anything it captures, and
// `expected` builds a fresh tree each time.
struct SequenceCase {
  const char* name;
  std::function<void(Serialization::Serializer&)> calls;
  std::function<UnitPtr()> expected;  // null: the slot stays empty
};

// Rows do not depend on each other, as each run gets a new serializer and slot. The name is the
// trace shown when a row fails.
const SequenceCase kSequences[] = {
    {"object without members is an empty composite with the key's traits",
     [](Serialization::Serializer& s) {
       // The opening key decides the traits: the object is ended with a key that holds just the
       // name, and the unit still has "Version" 1.
       s.BeginObject(Key("Root", 1, nullptr, nullptr, false));
       s.EndObject(Named("Root"));
     },
     [] { return With(Composite({}), "Version", QWord(1)); }},
    {"a member written twice keeps the second value",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       s.Write(Named("A"), uint32_t{1});
       s.Write(Named("A"), uint32_t{2});
       s.EndObject(Named("Root"));
     },
     [] { return Composite({{"A", DWord(2)}}); }},
    {"a value under an empty name first makes the object that value",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       // With the empty name as its first content, Root does not become a composite but stands for
       // the value itself, so the slot holds SDWord(-7) with no property around it.
       s.Write(Named(""), int32_t{-7});
       s.EndObject(Named("Root"));
     },
     [] { return SDWord(-7); }},
    {"a bridge's last value wins, whatever its name",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       s.Write(Named(""), int32_t{-7});
       // Root already stands for a value, so "other" is not used as a property name. The new value
       // replaces the old one together with its kind: SDWord(-7) gives way to Word(3).
       s.Write(Named("other"), uint16_t{3});
       s.EndObject(Named("Root"));
     },
     [] { return Word(3); }},
    {"an object under an empty name first makes a composite with the property \"\"",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       // Unlike a value written under an empty name, an object opened under one does not take
       // Root's place: Root becomes a composite, and the empty string is an ordinary property name
       // in it.
       s.BeginObject(Named(""));
       s.Write(Named("X"), true);
       s.EndObject(Named(""));
       s.EndObject(Named("Root"));
     },
     [] { return Composite({{"", Composite({{"X", Bool(true)}})}}); }},
    {"an empty container is an empty array with IsContainer",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       s.BeginObject(Named("L"));
       s.BeginObject(Named("list"));
       s.EndObject(Named("list"));
       s.EndObject(Named("L"));
       s.EndObject(Named("Root"));
     },
     [] { return Composite({{"L", With(Array({}), "IsContainer", Str(u"list"))}}); }},
    {"Root whose first content is a vector is an array with Root's traits",
     [](Serialization::Serializer& s) {
       s.BeginObject(Key("Root", 1, nullptr, nullptr, false));
       // No field lies between Root and the container, so the array takes Root's place and one
       // unit carries both the "IsContainer" of the vector and the "Version" of Root's key.
       s.BeginObject(Named("vector"));
       s.BeginObject(Named("item"));
       s.Write(Named("N"), uint8_t{9});
       s.EndObject(Named("item"));
       s.EndObject(Named("vector"));
       s.EndObject(Named("Root"));
     },
     [] {
       return With(With(Array({{Composite({{"N", Byte(9)}})}}), "IsContainer", Str(u"vector")), "Version", QWord(1));
     }},
    {"a map element is a composite of first and second",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       s.BeginObject(Named("map"));
       s.BeginObject(Named("item"));
       s.Write(Named("first"), std::u16string(u"k"));
       s.Write(Named("second"), double{0.5});
       s.EndObject(Named("item"));
       s.EndObject(Named("map"));
       s.EndObject(Named("Root"));
     },
     [] {
       return With(Array({{Composite({{"first", Str(u"k")}, {"second", Double(0.5)}})}}), "IsContainer", Str(u"map"));
     }},
    {"an optional without value is nil with IsOptional and is_null",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       s.BeginObject(Named("F"));
       s.BeginObject(Named("optional_type"));
       // The flag is not a member of the result but a trait on the field's unit. As no "value"
       // follows, that unit is nil, and it still tells which kind of optional it was.
       s.Write(Named("is_null"), true);
       s.EndObject(Named("optional_type"));
       s.EndObject(Named("F"));
       s.EndObject(Named("Root"));
     },
     [] {
       return Composite({{"F", With(With(Nil(), "IsOptional", Str(u"optional_type")), "is_null", Bool(true))}});
     }},
    {"a checked value carries checked_type and is_init",
     [](Serialization::Serializer& s) {
       // This kind is flagged by "is_init", where true accompanies a value, while the optional
       // above has "is_null", where true accompanies none. The trait keeps the name and the value
       // as written, with no conversion between the two.
       s.BeginObject(Named("checked_type"));
       s.Write(Named("is_init"), true);
       s.Write(Named("value"), int16_t{-2});
       s.EndObject(Named("checked_type"));
     },
     [] { return With(With(SWord(-2), "IsOptional", Str(u"checked_type")), "is_init", Bool(true)); }},
    {"an optional inside an optional is a composite {value} marked IsRecursive",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("optional_type"));
       s.Write(Named("is_null"), false);
       // The inner optional gives DWord(4) with its own "IsOptional" and "is_null". The outer
       // level has the same two traits to place, and they go on a composite around it whose one
       // property is "value"; "IsRecursive" tells this wrapper from an optional that holds an
       // ordinary composite.
       s.BeginObject(Named("value"));
       s.BeginObject(Named("optional_type"));
       s.Write(Named("is_null"), false);
       s.Write(Named("value"), uint32_t{4});
       s.EndObject(Named("optional_type"));
       s.EndObject(Named("value"));
       s.EndObject(Named("optional_type"));
     },
     [] {
       UnitPtr inner = With(With(DWord(4), "IsOptional", Str(u"optional_type")), "is_null", Bool(false));
       return With(With(Flag(Composite({{"value", std::move(inner)}}), "IsRecursive"), "IsOptional",
                        Str(u"optional_type")),
                   "is_null", Bool(false));
     }},
    {"an optional without its flag member carries no flag trait",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("optional"));
       // No flag is made up from the presence of a value: without "is_null" or "is_init" in the
       // calls, "IsOptional" is the one trait.
       s.Write(Named("value"), uint32_t{4});
       s.EndObject(Named("optional"));
     },
     [] { return With(DWord(4), "IsOptional", Str(u"optional")); }},
    {"an empty shared_ptr is nil with IsReference and no IsPolymorph",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("shared_ptr"));
       s.EndObject(Named("shared_ptr"));
     },
     [] { return With(Nil(), "IsReference", Str(u"shared_ptr")); }},
    {"an auto_ptr with a class carries IsPolymorph",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("auto_ptr"));
       // The class name does not become a property. It moves to the trait "IsPolymorph" on the
       // unit of "Object", which itself takes the place of the pointer, so neither member name is
       // left in the tree.
       s.Write(Named("ClassID"), std::u16string(u"K"));
       s.BeginObject(Named("Object"));
       s.Write(Named("Q"), uint64_t{8});
       s.EndObject(Named("Object"));
       s.EndObject(Named("auto_ptr"));
     },
     [] {
       return With(With(Composite({{"Q", QWord(8)}}), "IsReference", Str(u"auto_ptr")), "IsPolymorph", Str(u"K"));
     }},
    {"a raw_ptr is its value with IsReference and ptr_mark",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("raw_ptr"));
       // The mark becomes a trait that keeps its number kind, DWord(3), and "ptr_value" becomes
       // the unit that carries it.
       s.Write(Named("ptr_mark"), uint32_t{3});
       s.Write(Named("ptr_value"), std::u16string(u"v"));
       s.EndObject(Named("raw_ptr"));
     },
     [] { return With(With(Str(u"v"), "IsReference", Str(u"raw_ptr")), "ptr_mark", DWord(3)); }},
    {"a raw_ptr without value or mark is nil with IsReference only",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("raw_ptr"));
       s.EndObject(Named("raw_ptr"));
     },
     [] { return With(Nil(), "IsReference", Str(u"raw_ptr")); }},
    {"ClassID and a composite Object collapse into the object with IsPolymorph",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       // Root is no pointer, yet these two members alone fold into the object, without an
       // "IsReference". Whether they do depends on everything written into Root, as the next two
       // cases show.
       s.Write(Named("ClassID"), std::u16string(u"K"));
       s.BeginObject(Named("Object"));
       s.Write(Named("Z"), false);
       s.EndObject(Named("Object"));
       s.EndObject(Named("Root"));
     },
     [] { return With(Composite({{"Z", Bool(false)}}), "IsPolymorph", Str(u"K")); }},
    {"ClassID, Object and Object stay a composite (the second Object wins)",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       s.Write(Named("ClassID"), std::u16string(u"K"));
       s.BeginObject(Named("Object"));
       s.EndObject(Named("Object"));
       // Root ends with the same two properties as in the case before, but three members were
       // written, and that is enough to keep it a composite. The second "Object" replaces the
       // empty first one, so "Z" is present.
       s.BeginObject(Named("Object"));
       s.Write(Named("Z"), false);
       s.EndObject(Named("Object"));
       s.EndObject(Named("Root"));
     },
     [] { return Composite({{"ClassID", Str(u"K")}, {"Object", Composite({{"Z", Bool(false)}})}}); }},
    {"ClassID and a string Object stay a composite",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       s.Write(Named("ClassID"), std::u16string(u"K"));
       // Folding needs an "Object" that is a composite; a text there leaves both members as plain
       // properties.
       s.Write(Named("Object"), std::u16string(u"o"));
       s.EndObject(Named("Root"));
     },
     [] { return Composite({{"ClassID", Str(u"K")}, {"Object", Str(u"o")}}); }},
    {"WriteUnit with null is nil marked IsEmpty",
     [](Serialization::Serializer& s) {
       // DynamicCast takes the mangled type name and returns an untyped pointer, so the type in
       // the static_cast has to be the very one the string names. The reference points into the
       // serializer and is valid no longer than `s`.
       auto& lyx = *static_cast<Lyx::Serialization::LyxAwareSerializer*>(
           s.DynamicCast("PN3Lyx13Serialization18LyxAwareSerializerE"));
       s.BeginObject(Named("Root"));
       s.BeginObject(Named("F"));
       // The empty name hands the unit to the open field "F" itself. A null pointer still leaves a
       // unit there, so the field stays in the tree and can be told from one that was not written.
       lyx.WriteUnit(Named(""), nullptr);
       s.EndObject(Named("F"));
       s.EndObject(Named("Root"));
     },
     [] { return Composite({{"F", Flag(Nil(), "IsEmpty")}}); }},
    {"WriteUnit copies the unit and adds the field's traits to its own",
     [](Serialization::Serializer& s) {
       auto& lyx = *static_cast<Lyx::Serialization::LyxAwareSerializer*>(
           s.DynamicCast("PN3Lyx13Serialization18LyxAwareSerializerE"));
       // This unit is gone when the lambda returns, before the trees are compared, so the result
       // has to hold a copy of it.
       const UnitPtr unit = With(Composite({{"P", DWord(1)}}), "Own", Str(u"o"));
       s.BeginObject(Named("Root"));
       s.BeginObject(Key("F", 3, nullptr, nullptr, false));
       lyx.WriteUnit(Named(""), unit.get());
       s.EndObject(Named("F"));
       s.EndObject(Named("Root"));
     },
     [] { return Composite({{"F", With(With(Composite({{"P", DWord(1)}}), "Own", Str(u"o")), "Version", QWord(3))}}); }},
    {"type and field meta-information become traits",
     [](Serialization::Serializer& s) {
       // An entry of kind nil becomes a trait without a value, and one of kind string a trait
       // holding the text. The field's information is the fourth argument of the key, next to the
       // type's in third place; here both end up on a plain DWord, not on an object.
       const MetaInfo field = Serialization::MakeMetaInfo(
           {{"Obscured", Serialization::kNilValue, ""}, {"Measure", Serialization::kStringValue, "seconds"}});
       s.BeginObject(Named("Root"));
       s.Write(Key("S", 0, kTypeU, field, false), uint32_t{1});
       s.EndObject(Named("Root"));
     },
     [] {
       return Composite(
           {{"S", With(With(Flag(DWord(1), "Obscured"), "Measure", Str(u"seconds")), "Is", Str(u"Space::U"))}});
     }},
    {"a narrow text stops at its first NUL",
     [](Serialization::Serializer& s) { s.Write(Named("T"), std::string("ab\0cd", 5)); },
     [] { return Str(u"ab"); }},
    {"every typed slot makes its kind",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       s.Write(Named("b"), true);
       s.Write(Named("u8"), uint8_t{200});
       s.Write(Named("g"), Common::Guid{});
       s.Write(Named("e"), Common::Error());
       s.Write(Named("t"), std::u16string(u"w"));
       // Above 2147483647, the largest signed 32-bit value, so the expected DWord fails if the
       // number passes through a signed type. The 1 << 63 below does the same for 64 bits.
       s.Write(Named("u32"), uint32_t{4000000000u});
       s.Write(Named("d"), double{-2.5});
       s.Write(Named("u64"), uint64_t{1} << 63);
       s.Write(Named("i32"), int32_t{-5});
       s.Write(Named("i64"), int64_t{-6});
       // The bytes C3 A4 are one character in UTF-8, U+00E4, so a narrow text of three bytes
       // becomes a wide one of two characters.
       s.Write(Named("n"), std::string("n\xC3\xA4"));
       s.Write(Named("i16"), int16_t{-7});
       s.Write(Named("u16"), uint16_t{65535});
       s.Write(Named("blob"), std::vector<uint8_t>{1, 2});
       Serialization::SharedBlob shared;
       // The buffer has three bytes but Size says two: the blob must end at Size and hold {7, 8},
       // without the 9.
       shared.Data.reset(new unsigned char[3]{7, 8, 9});
       shared.Size = 2;
       s.Write(Named("shared"), shared);
       // A shared blob with no data at all is written as an empty blob, not as nil.
       s.Write(Named("none"), Serialization::SharedBlob());
       s.EndObject(Named("Root"));
     },
     [] {
       return Composite({{"b", Bool(true)},
                         {"u8", Byte(200)},
                         {"g", Guid(Common::Guid{})},
                         {"e", Err(Common::Error())},
                         {"t", Str(u"w")},
                         {"u32", DWord(4000000000u)},
                         {"d", Double(-2.5)},
                         {"u64", QWord(1ull << 63)},
                         {"i32", SDWord(-5)},
                         {"i64", SQWord(-6)},
                         {"n", Str(u"n\u00e4")},
                         {"i16", SWord(-7)},
                         {"u16", Word(65535)},
                         {"blob", Blob({1, 2})},
                         {"shared", Blob({7, 8})},
                         {"none", Blob({})}});
     }},
    {"a value with no object open goes to the slot; a second replaces it",
     [](Serialization::Serializer& s) {
       // With nothing open, a value is a whole tree by itself. Its name is dropped, and the second
       // write replaces DWord(1) in the slot.
       s.Write(Named("A"), uint32_t{1});
       s.Write(Named("B"), uint32_t{2});
     },
     [] { return DWord(2); }},
    {"EndObject with nothing open empties the slot",
     [](Serialization::Serializer& s) {
       s.Write(Named("A"), uint32_t{1});
       // The slot held DWord(1) up to here. An end without a matching begin does not throw, but
       // takes that unit out again.
       s.EndObject(Named("A"));
     },
     nullptr},
    {"a second top-level object replaces the first",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       s.Write(Named("A"), uint32_t{1});
       s.EndObject(Named("Root"));
       s.BeginObject(Named("Root"));
       s.Write(Named("B"), uint32_t{2});
       s.EndObject(Named("Root"));
     },
     [] { return Composite({{"B", DWord(2)}}); }},
    {"an object of a kind written after another of that kind holds nothing of the first",
     [](Serialization::Serializer& s) {
       s.BeginObject(Named("Root"));
       // Writes one field holding one object of the given kind. Each kind comes in pairs where the
       // first sets more than the second, so leftovers would show: a flag on "O2", the elements 1
       // and 2 in "V2", a mark on "P2", a class or value in "S2".
       const auto object = [&s](const char* field, const char* kind, const std::function<void()>& members) {
         s.BeginObject(Named(field));
         s.BeginObject(Named(kind));
         members();
         s.EndObject(Named(kind));
         s.EndObject(Named(field));
       };
       object("O1", "optional_type", [&s] {
         s.Write(Named("is_null"), false);
         s.Write(Named("value"), uint32_t{4});
       });
       object("O2", "optional", [&s] { s.Write(Named("value"), uint32_t{5}); });
       object("V1", "vector", [&s] {
         s.Write(Named("item"), int64_t{1});
         s.Write(Named("item"), int64_t{2});
       });
       object("V2", "list", [&s] { s.Write(Named("item"), int64_t{3}); });
       object("P1", "raw_ptr", [&s] {
         s.Write(Named("ptr_mark"), uint32_t{1});
         s.Write(Named("ptr_value"), uint32_t{7});
       });
       object("P2", "raw_ptr", [&s] { s.Write(Named("ptr_value"), uint32_t{8}); });
       object("S1", "shared_ptr", [&s] {
         s.Write(Named("ClassID"), std::string("K"));
         // A plain value is enough for "Object" inside a shared_ptr: DWord(9) becomes the unit
         // with "IsPolymorph", whereas Root with "ClassID" and a text stayed a composite.
         s.Write(Named("Object"), uint32_t{9});
       });
       object("S2", "shared_ptr", [] {});
       s.EndObject(Named("Root"));
     },
     [] {
       // The properties are listed by name, not in the order of the calls, which write "V1" before
       // "P1". The order of writing therefore must not matter to the comparison.
       return Composite({
           {"O1", With(With(DWord(4), "IsOptional", Str(u"optional_type")), "is_null", Bool(false))},
           {"O2", With(DWord(5), "IsOptional", Str(u"optional"))},
           {"P1", With(With(DWord(7), "IsReference", Str(u"raw_ptr")), "ptr_mark", DWord(1))},
           {"P2", With(DWord(8), "IsReference", Str(u"raw_ptr"))},
           {"S1", With(With(DWord(9), "IsReference", Str(u"shared_ptr")), "IsPolymorph", Str(u"K"))},
           {"S2", With(Nil(), "IsReference", Str(u"shared_ptr"))},
           {"V1", With(Array({{SQWord(1)}, {SQWord(2)}}), "IsContainer", Str(u"vector"))},
           {"V2", With(Array({{SQWord(3)}}), "IsContainer", Str(u"list"))},
       });
     }},
    {"without any EndObject the slot stays empty",
     [](Serialization::Serializer& s) {
       // The slot is filled when the outermost object ends. Here the serializer is destroyed with
       // Root still open, and the half-built tree goes with it.
       s.BeginObject(Named("Root"));
       s.Write(Named("A"), uint32_t{1});
     },
     nullptr},
};

// The in-memory factory's units are made in place, those of any other through its makes: the
// trees are the same.
TEST(LyxSerializer, CallSequencesGiveTheirUnitForm) {
  const CountingFactory other;
  for (const SequenceCase& c : kSequences) {
    SCOPED_TRACE(c.name);
    // An empty std::function throws when called, so a case without an expected tree has to be
    // turned into a null unit here.
    ExpectUnit(Serialize(c.calls), c.expected ? c.expected() : nullptr);
    // Adds to the trace of the case name, so a failure in the second run shows both lines and one
    // in the first run just the name.
    SCOPED_TRACE("another factory");
    ExpectUnit(Serialize(c.calls, other), c.expected ? c.expected() : nullptr);
  }
}

TEST(LyxSerializer, CreateSerializerEmptiesTheSlot) {
  // Starts with a unit in the slot, since the check is that creating the serializer clears it
  // before any call is made.
  UnitPtr slot = DWord(1);
  std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(Factory(), slot);
  EXPECT_EQ(slot, nullptr);
}

TEST(LyxSerializer, AnswersItsInterfacesAndTheSmallOperations) {
  UnitPtr slot;
  std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), slot);
  // Both sides are untyped addresses, and a class with several bases can have a different address
  // for each. The expected one is therefore reached through the concrete class and then its
  // LyxAwareSerializer base, not straight from `s`.
  EXPECT_EQ(s->DynamicCast("PN3Lyx13Serialization18LyxAwareSerializerE"),
            static_cast<void*>(static_cast<Lyx::Serialization::LyxAwareSerializer*>(
                dynamic_cast<Lyx::Serialization::LYXSerializer*>(s.get()))));
  // An interface it does not have, and a null name, are both answered with null and not with an
  // exception.
  EXPECT_EQ(s->DynamicCast("PN13Serialization24ContainerAwareSerializerE"), nullptr);
  EXPECT_EQ(s->DynamicCast(nullptr), nullptr);
  EXPECT_EQ(s->GetFlags(), 0u);
  s->SetFlags(57);
  EXPECT_EQ(s->GetFlags(), 57u);
  // Starts with two bytes so that the check shows GetData clearing the vector, not just leaving it
  // alone.
  std::vector<uint8_t> data{1, 2};
  s->GetData(data);
  EXPECT_TRUE(data.empty());
  const Serialization::SharedBlob blob = s->GetSharedData();
  EXPECT_EQ(blob.Data, nullptr);
  EXPECT_EQ(blob.Size, 0u);
  // The current key is that of the innermost open object, and empty when none is open. Writing a
  // value opens nothing, so after "A" it is still "Root".
  EXPECT_EQ(s->GetCurrentKey().Name, "");
  s->BeginObject(Named("Root"));
  EXPECT_EQ(s->GetCurrentKey().Name, "Root");
  s->Write(Named("A"), true);
  EXPECT_EQ(s->GetCurrentKey().Name, "Root");
  s->BeginObject(Named("vector"));
  EXPECT_EQ(s->GetCurrentKey().Name, "vector");
}

// The unit handed over becomes the field's unit itself, with the field's traits; null is the
// nil unit marked "IsEmpty", as WriteUnit writes it.
TEST(LyxSerializer, TakeUnitPutsTheUnitItselfIntoTheTree) {
  CountingFactory factory;
  UnitPtr slot;
  // Remembers the address before ownership moves into the serializer. It owns nothing and serves
  // just for the comparison of addresses at the end.
  const Lyx::View::Unit* handed = nullptr;
  {
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(factory, slot);
    auto& lyx = *static_cast<Lyx::Serialization::LyxAwareSerializer*>(
        s->DynamicCast("PN3Lyx13Serialization18LyxAwareSerializerE"));
    EXPECT_EQ(&lyx.GetUnitFactory(), &factory);
    UnitPtr unit = With(Composite({{"P", DWord(1)}}), "Own", Str(u"o"));
    handed = unit.get();
    s->BeginObject(Named("Root"));
    s->BeginObject(Key("F", 3, nullptr, nullptr, false));
    // Read after Root and "F" are opened, so their makes do not count. Equal numbers then mean
    // that TakeUnit itself asked the factory for nothing.
    const uint64_t before = factory.Makes();
    lyx.TakeUnit(Named(""), std::move(unit));
    // No copy is made.
    EXPECT_EQ(factory.Makes(), before);
    s->EndObject(Named("F"));
    s->BeginObject(Named("G"));
    lyx.TakeUnit(Named(""), nullptr);
    s->EndObject(Named("G"));
    s->EndObject(Named("Root"));
  }
  ExpectUnit(slot, Composite({{"F", With(With(Composite({{"P", DWord(1)}}), "Own", Str(u"o")), "Version", QWord(3))},
                              {"G", Flag(Nil(), "IsEmpty")}}));
  // ExpectUnit cannot stop this test when the slot is empty, so the dereference below needs this
  // check.
  ASSERT_NE(slot, nullptr);
  // Equal contents would also be true of a copy; the same address shows that the property holds
  // the very unit handed over.
  EXPECT_EQ(&Lyx::Util::GetProperty(*slot, Lyx::StaticName("F")).GetValue(), handed);
}

// Opens "optional_type" under "Root" and writes "ptr_value" into it as an object holding a
// value under an empty name: the object's hand-over is refused.
TEST(LyxSerializer, OptionalRefusesOtherMembersAndTheObjectStaysOpenWithoutUnit) {
  UnitPtr slot;
  std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), slot);
  s->BeginObject(Named("Root"));
  s->BeginObject(Named("optional_type"));
  s->BeginObject(Named("ptr_value"));
  // Accepted, because "ptr_value" is at this point just an open object that takes a value. The
  // optional sees the name when the finished unit is handed to it, so the refusal comes from
  // EndObject.
  s->Write(Named(""), uint32_t{1});
  const Common::Error refused = TestSupport::ExpectThrows<Common::Error>([&] { s->EndObject(Named("ptr_value")); });
  EXPECT_THAT(refused, HasCode(0xfa0019u));
  EXPECT_STREQ(refused.GetLocation().function, "Process");
  // The expected line and the id below go together: the id is a fixed base plus the line, here
  // 521. If the place of the throw moves, both have to change.
  EXPECT_EQ(refused.GetLocation().line, 521u);
  EXPECT_EQ(refused.GetLocation().id, 0x5a3c1e0f7d9b2400ull + 521);
  EXPECT_THAT(refused, TextContains("\"optional_type\""));
  EXPECT_THAT(refused, TextContains("\"ptr_value\""));
  EXPECT_EQ(refused.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(refused.GetParameterNames(), "TraceLevel,$module");
  try {
    // The key names "optional_type", but the object that is ended is the innermost one, still
    // "ptr_value". Its unit went with the refused hand-over, so this second end fails in Finalize,
    // and the text names "ptr_value".
    s->EndObject(Named("optional_type"));
    ADD_FAILURE() << "the node left without unit ended";
  } catch (const Lyx::ModuleError&) {
    // Handlers are tried in order, so this one stands before that for Common::Error to report the
    // type by itself.
    ADD_FAILURE() << "thrown as Lyx::ModuleError";
  } catch (const Common::Error& again) {
    EXPECT_THAT(again, HasCode(0xfa0019u));
    EXPECT_STREQ(again.GetLocation().function, "Finalize");
    EXPECT_EQ(again.GetLocation().line, 214u);
    EXPECT_EQ(again.GetLocation().id, 0x5a3c1e0f7d9b2400ull + 214);
    EXPECT_THAT(again, TextContains("\"ptr_value\""));
  }
}

TEST(LyxSerializer, RawPointerRefusesOtherMembers) {
  UnitPtr slot;
  std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), slot);
  s->BeginObject(Named("raw_ptr"));
  // Unlike the optional above, the refused member is a plain value, so the exception comes from
  // Write at once. The raw_ptr cases in the table use "ptr_mark" and "ptr_value"; "value" belongs
  // to the optionals.
  const Common::Error refused =
      TestSupport::ExpectThrows<Common::Error>([&] { s->Write(Named("value"), uint32_t{1}); });
  EXPECT_THAT(refused, HasCode(0xfa0019u));
  EXPECT_STREQ(refused.GetLocation().function, "Process");
  EXPECT_EQ(refused.GetLocation().line, 414u);
  EXPECT_THAT(refused, TextContains("\"raw_ptr\""));
  EXPECT_THAT(refused, TextContains("\"value\""));
  // The pointer itself still ends.
  s->EndObject(Named("raw_ptr"));
  ExpectUnit(slot, With(Nil(), "IsReference", Str(u"raw_ptr")));
}

TEST(LyxSerializerDeathTest, UnknownMetaKindIsAssertedAndAddsNoTrait) {
  // In this style the child process starts the test program anew and runs this test in it, instead
  // of going on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                const MetaInfo odd = Serialization::MakeMetaInfo({{"Odd", "Bogus", "x"}});
                const UnitPtr unit = Serialize([&](Serialization::Serializer& s) {
                  s.Write(Key("A", 0, odd, nullptr, false), uint32_t{1});
                });
                // The comparison has to happen in the child, as the parent sees just its exit code
                // and error output. Equality with a bare DWord(1) shows that the value was written
                // and that "Odd" left no trait on it.
                return unit != nullptr && Lyx::Util::UnitsEqual(*unit, *DWord(1));
              }),
              ::testing::ExitedWithCode(0),
              "Assertion failed: false && \"Unknown trait value type!\", file "
              "enterprise/common/lyx/serialize/lyx_serializer.cpp, line 151");
}

TEST(LyxSerializer, FactoryFailingAtEachMakeLeavesNothingBehind) {
  // Has no end condition of its own: with n makes in the worked example, the turns 1 to n each
  // fail at a later make, and turn n + 1 runs through and breaks out.
  for (uint64_t fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    // New in each turn so that its count starts again, and declared before the slot so that it
    // outlives the units made with it.
    CountingFactory factory(fail_at);
    UnitPtr slot;
    bool failed = false;
    {
      std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(factory, slot);
      // The try block lies inside the serializer's scope, so the serializer survives the exception
      // and is destroyed at the end of the block along with its unfinished tree. The slot is
      // checked after that.
      try {
        WriteWorkedExample(*s);
      } catch (const Common::Error& e) {
        EXPECT_THAT(e, HasCode(0x0fff0001u));
        failed = true;
      }
    }
    if (!failed) {
      ExpectUnit(slot, WorkedExampleUnit());
      break;
    }
    EXPECT_EQ(slot, nullptr);
    // Keeps the loop from running forever if no turn ever completes.
    ASSERT_LT(fail_at, 1000u);
  }
}

TEST(LyxSerializerConcurrency, FirstUseOfTheTableBySixteenThreads) {
  std::vector<std::thread> threads;
  // Sized before any thread starts and not resized later, so each thread writes to an element of
  // its own and needs no lock.
  std::vector<UnitPtr> results(16);
  for (size_t i = 0; i < results.size(); ++i) {
    // The index is captured by value, because the loop changes `i` while the threads run.
    threads.emplace_back([&results, i] { results[i] = Serialize(WriteWorkedExample); });
  }
  // Every thread has to be joined before its result is read. The comparisons then run on the main
  // thread, all against one expected tree.
  for (std::thread& t : threads) t.join();
  const UnitPtr expected = WorkedExampleUnit();
  for (const UnitPtr& result : results) ExpectUnit(result, expected);
}

}  // namespace
