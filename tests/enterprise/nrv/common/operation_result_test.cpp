// Tests of the command-service results and their event list.
#include "enterprise/nrv/common/operation_result.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/common/error_record.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "fuzz/data_object_rows.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/error_matchers.h"

namespace {

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

NRV::ArchiveEventInfo Event(const char16_t* uri, const char* attribute) {
  NRV::ArchiveEventInfo event;
  event.Uri = uri;
  event.ArchiveCredentials = {u"archive-user", u"archive-pw"};
  event.LocationCredentials = {u"location-user", u"location-pw"};
  event.Attributes = {{attribute, u"value"}, {"Z", u"last"}};
  return event;
}

// The texts and parameters of every record of `error`'s chain.
std::string EverythingIn(const Common::Error& error) {
  std::string all;
  for (Common::Error record = error; record.GetCode() != 0; record = record.GetReason()) {
    all += ConvertToUtf8(record.GetText()) + "\n";
    std::stringstream names(record.GetParameterNames());
    for (std::string name; std::getline(names, name, ',');) {
      if (const char16_t* wide = record.GetWideParameter(name.c_str())) all += ConvertToUtf8(wide) + "\n";
      if (const char* ascii = record.GetAsciiParameter(name.c_str())) all += std::string(ascii) + "\n";
    }
  }
  return all;
}

TEST(OperationResult, AFreshResultHasNoListAndAnEmptyOneCounts) {
  NRV::OperationResult result(Factory());
  EXPECT_FALSE(result.HasOperationResult());
  result.SetOperationResult({});
  EXPECT_TRUE(result.HasOperationResult());
  EXPECT_TRUE(result.GetOperationResult().empty());
}

TEST(OperationResult, GettingAnUnsetListRemovesItsNilMark) {
  DataObjectRows::RecordingHandler handler;
  NRV::OperationResult result(Factory(), &handler);
  EXPECT_TRUE(result.GetOperationResult().empty());
  EXPECT_TRUE(result.HasOperationResult());
  // The declared default, an empty array, reads as an empty list.
  EXPECT_EQ(handler.log, "");
}

TEST(OperationResult, ThreeEventsReadBackInOrder) {
  const NRV::ArchiveEvents events = {{u"ArchiveCreated", Event(u"file:///a", "A")},
                                     {u"SliceCreated", Event(u"file:///b", "StreamPath")},
                                     {u"SliceDeleted", Event(u"file:///c", "C")}};
  NRV::OperationResult result(Factory());
  result.SetOperationResult(events);
  EXPECT_EQ(result.GetOperationResult(), events);
  // And through a copy of the unit, as a receiver sees it.
  const NRV::OperationResult copy(Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(result.Copy()), Factory()));
  EXPECT_EQ(copy.GetOperationResult(), events);
}

TEST(OperationResult, OneEventAsAUnit) {
  NRV::ArchiveEventInfo event;
  event.Uri = u"file:///a";
  event.ArchiveCredentials = {u"u", u"p"};
  event.Attributes = {{"StreamPath", u"/s"}};
  const std::unique_ptr<Lyx::Construction::Unit> unit =
      Lyx::Serialization::SerializeToUnit(NRV::ArchiveEvents{{u"SliceCreated", event}}, Factory());
  // The object model folds "Root" { "vector" } into one array marked as a vector.
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*unit)),
            " Root (Array)\n"
            "   [IsContainer (Common::String) = vector]\n"
            "   0 (Composite)\n"
            "     first (Common::String) = SliceCreated\n"
            "     second (Composite)\n"
            "       [Is (Common::String) = NRV::ArchiveEventInfo]\n"
            "       [Version (y) = 8]\n"
            "       ArchiveCredentials (Composite)\n"
            "         [Is (Common::String) = AccessManagement::Logon]\n"
            "         [Version (y) = 1]\n"
            "         Password (Common::String) = p\n"
            "         UserName (Common::String) = u\n"
            "       Attributes (Array)\n"
            "         [IsContainer (Common::String) = map]\n"
            "         0 (Composite)\n"
            "           first (Common::String) = StreamPath\n"
            "           second (Common::String) = /s\n"
            "       LocationCredentials (Composite)\n"
            "         [Is (Common::String) = AccessManagement::Logon]\n"
            "         [Version (y) = 1]\n"
            "         Password (Common::String) = \n"
            "         UserName (Common::String) = \n"
            "       Uri (Common::String) = file:///a\n");
}

TEST(OperationResult, SettingKeepsTheOldUnitsTraitsButTheEmptyAndPointerMarks) {
  NRV::OperationResult result(Factory());
  Lyx::Construction::Property* property =
      Lyx::Util::FindProperty(result.Branch(), Lyx::StaticName("OperationResult"));
  ASSERT_NE(property, nullptr);
  Lyx::Util::AddTrait(property->GetValue(), Lyx::StaticName("Custom"), Factory().CreateDWord(7), Factory());
  Lyx::Util::AddTrait(property->GetValue(), Lyx::StaticName("IsEmpty"), Factory().CreateBoolean(true), Factory());
  Lyx::Util::AddTrait(property->GetValue(), Lyx::StaticName("ptr_mark"), Factory().CreateDWord(1), Factory());
  result.SetOperationResult({{u"ArchiveDeleted", Event(u"file:///a", "A")}});
  property = Lyx::Util::FindProperty(result.Branch(), Lyx::StaticName("OperationResult"));
  ASSERT_NE(property, nullptr);
  const Lyx::View::Unit& unit = property->GetValue();
  EXPECT_TRUE(Lyx::Util::HasTrait(unit, Lyx::StaticName("Custom")));
  EXPECT_TRUE(Lyx::Util::HasTrait(unit, Lyx::StaticName("IsContainer")) ||
              Lyx::Util::HasTraitAnywhere(unit, Lyx::StaticName("IsContainer")));
  EXPECT_FALSE(Lyx::Util::HasTrait(unit, Lyx::StaticName("IsEmpty")));
  EXPECT_FALSE(Lyx::Util::HasTrait(unit, Lyx::StaticName("ptr_mark")));
  EXPECT_FALSE(Lyx::Util::HasTrait(unit, Lyx::StaticName("Nil")));
}

TEST(BackupOperationResult, AViewOverAnOperationResultReadsItsListAndTakesAStreamPath) {
  NRV::OperationResult result(Factory());
  const NRV::ArchiveEvents events = {{u"SliceCreated", Event(u"file:///b", "StreamPath")}};
  result.SetOperationResult(events);
  DataObjectRows::RecordingHandler handler;
  NRV::BackupOperationResult backup(
      Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(result.Copy()), Factory(), &handler));
  EXPECT_EQ(backup.GetOperationResult(), events);
  EXPECT_EQ(backup.GetStreamPath(), u"");
  EXPECT_EQ(handler.log, "missing StreamPath\n");
  backup.SetStreamPath(u"/stream");
  EXPECT_EQ(backup.GetStreamPath(), u"/stream");
  EXPECT_EQ(handler.log, "missing StreamPath\n");
}

TEST(OperationResult, AnUnreadableElementThrowsAndLeavesNoSecretInTheError) {
  // "item" without "first", its "second" holding a password.
  NRV::OperationResult result(Factory());
  NRV::ArchiveEvents events = {{u"ArchiveCreated", Event(u"file:///a", "A")}};
  events[0].second.ArchiveCredentials.Password = u"s3cret";
  result.SetOperationResult(events);
  Lyx::Construction::Unit& root =
      Lyx::Util::FindProperty(result.Branch(), Lyx::StaticName("OperationResult"))->GetValue();
  // "Root" is the array of the items.
  Lyx::Construction::Unit* item = Lyx::GetArrayElement(root, 0);
  ASSERT_NE(item, nullptr);
  Lyx::Util::RemoveProperty(*item, Lyx::StaticName("first"));
  const Common::Error error = TestSupport::ExpectThrows<Common::Error>([&] { (void)result.GetOperationResult(); });
  EXPECT_EQ(error.GetCode(), 0xfa0001u);
  EXPECT_THAT(EverythingIn(error), ::testing::Not(::testing::HasSubstr("s3cret")));
}

}  // namespace

namespace {

TEST(OperationResult, DerivedClassesDeclareTheirBasesFieldsFirst) {
  const NRV::ExportOperationResult exported(Factory());
  const NRV::MspOptions options(Factory());
  // Printed in name order; every field unset.
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*exported.Copy())),
            " Root (Composite)\n"
            "   [Is (Common::String) = NRV::ExportOperationResult]\n"
            "   [Is (Common::String) = NRV::OperationResult]\n"
            "   KeyArchiveUri (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   OperationResult (Array)\n"
            "     [Nil (NIL)]\n");
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*options.Copy())),
            " Root (Composite)\n"
            "   [Is (Common::String) = NRV::MspOptions]\n"
            "   OwnerID (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   SequencedID (y) = 0\n"
            "     [Nil (NIL)]\n");
}

}  // namespace
