// The data-class scheme on the item progress records.
#include "enterprise/managers/vesk/backupers/backup_command/item_progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "fuzz/data_object_rows.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/filled_objects.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;
using DataObjectRows::RecordingHandler;
using LyxTest::UnitPtr;
using Vesk::Dto::ItemProgress;
using Vesk::Dto::ItemProgressKey;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// A record over `unit`, shared, with `handler`.
ItemProgress View(UnitPtr unit, Lyx::ErrorHandler* handler = nullptr) {
  return ItemProgress(Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(std::move(unit)), Factory(), handler));
}

TEST(ItemProgress, ANewRecordPrintsEveryFieldAtItsDefaultMarkedNil) {
  const ItemProgress record(Factory());
  // Properties print in name order; the empty item key is its unit under "Root" (module 1).
  EXPECT_EQ(Printed(record.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::ItemProgress]\n"
            "   CompletionResult (Common::Error) Code = 0 LineTag = 0\n"
            "     [Nil (NIL)]\n"
            "   Key (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::ItemProgressKey]\n"
            "     [Nil (NIL)]\n"
            "     [PrimaryKey (NIL)]\n"
            "     [Type (Common::String) = Vesk::Dto::ItemProgress]\n"
            "     ActivityID (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
            "       [Nil (NIL)]\n"
            "     ItemKey (Composite)\n"
            "       [Is (Common::String) = Vesk::Qeb::ItemKey]\n"
            "       [Nil (NIL)]\n"
            "       [PrimaryKey (NIL)]\n"
            "       [Version (y) = 1]\n"
            "       ItemType (Common::String) = \n"
            "       LocalID (Common::String) = \n"
            "   Progress (j) = 0\n"
            "     [Nil (NIL)]\n");
  EXPECT_TRUE(Lyx::Util::UnitsEqual(record.Branch(), *record.DefaultValue()));
}

TEST(ItemProgress, AGetterRemovesTheMarkAndHasReadsItWithoutChange) {
  ItemProgress record(Factory());
  EXPECT_FALSE(record.HasProgress());
  EXPECT_FALSE(record.HasCompletionResult());
  EXPECT_FALSE(record.HasProgress());
  EXPECT_EQ(record.GetProgress(), 0u);
  EXPECT_TRUE(record.HasProgress());
  EXPECT_FALSE(record.HasCompletionResult());
  EXPECT_TRUE(record.GetCompletionResult().IsSuccess());
  EXPECT_TRUE(record.HasCompletionResult());
  record.SetProgress(77);
  EXPECT_EQ(record.GetProgress(), 77u);
  // The class's default unit keeps every mark.
  EXPECT_TRUE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(*record.DefaultValue(), "Progress").GetValue(), "Nil"));
}

TEST(ItemProgress, TheDefaultUnitIsOneUnitWithTheKeysTraits) {
  const ItemProgress a(Factory());
  const ItemProgress b;
  ASSERT_EQ(a.DefaultValue(), b.DefaultValue());
  const Lyx::View::Unit& key = Lyx::Util::GetProperty(*a.DefaultValue(), "Key").GetValue();
  for (const char* trait : {"Is", "Nil", "PrimaryKey", "Type"}) {
    EXPECT_TRUE(Lyx::Util::HasTrait(key, Lyx::StaticName::Owning(trait))) << trait;
  }
  for (const char* field : {"ActivityID", "ItemKey"}) {
    EXPECT_TRUE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(key, Lyx::StaticName::Owning(field)).GetValue(), "Nil"))
        << field;
  }
  EXPECT_EQ(ConvertToUtf8(ItemProgress::TypeName()), "Vesk::Dto::ItemProgress");
  EXPECT_EQ(std::string(ItemProgress::KeyName().GetText()), "Key");
  EXPECT_EQ(std::string(ItemProgressKey::ActivityIDName().GetText()), "ActivityID");
}

TEST(ItemProgress, AnEmptyObjectFailsItsAccessorsButHasItsDefault) {
  const ItemProgress record;
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)record.GetProgress(); }), HasCode(0xfa0001));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)record.HasKey(); }), HasCode(0xfa0001));
  EXPECT_NE(record.DefaultValue(), nullptr);
}

TEST(ItemProgress, AMissingKeyFailsUnderTheDefaultHandler) {
  const ItemProgress record = View(LyxTest::Composite(LyxTest::Prop("Progress", LyxTest::DWord(5))));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)record.GetKey(); }), HasCode(0xfa000d));
}

TEST(ItemProgress, AMissingKeyUnderAReturningHandlerGivesAFreshKeyApart) {
  RecordingHandler handler;
  const ItemProgress record = View(LyxTest::Composite(LyxTest::Prop("Progress", LyxTest::DWord(5))), &handler);
  ItemProgressKey key = record.GetKey();
  EXPECT_EQ(handler.log, "missing Key\n");
  EXPECT_FALSE(key.HasActivityID());
  key.SetActivityID(FilledObjects::MakeGuid("8F01AC13-F59E-4851-9204-DE1FD77E36B4"));
  EXPECT_EQ(Lyx::Util::FindProperty(record.Branch(), "Key"), nullptr);
  EXPECT_EQ(record.GetProgress(), 5u);
}

TEST(ItemProgress, TheKeyViewSharesTheRecordsTree) {
  const ItemProgress record(Factory());
  ItemProgressKey key = record.GetKey();
  key.SetActivityID(FilledObjects::MakeGuid("8F01AC13-F59E-4851-9204-DE1FD77E36B4"));
  EXPECT_EQ(record.GetKey().GetActivityID().ToString(), "8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  const Lyx::View::Unit& stored = Lyx::Util::GetProperty(record.Branch(), "Key").GetValue();
  EXPECT_FALSE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(stored, "ActivityID").GetValue(), "Nil"));
  // The view outlives the record that gave it.
  const ItemProgressKey kept = ItemProgress(Factory()).GetKey();
  EXPECT_EQ(kept.GetActivityID(), Common::Guid());
}

TEST(ItemProgress, AScalarOfAnotherKindIsReportedAsAMismatch) {
  RecordingHandler handler;
  const ItemProgress record = View(LyxTest::Composite(LyxTest::Prop("Progress", LyxTest::Str(u"half"))), &handler);
  EXPECT_EQ(record.GetProgress(), 0u);
  EXPECT_EQ(handler.log, "mismatch Progress 6 13\n");
  const ItemProgress strict = View(LyxTest::Composite(LyxTest::Prop("Progress", LyxTest::Str(u"half"))));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)strict.GetProgress(); }), HasCode(0xfa000a));
}

TEST(ItemProgress, AnItemKeyTheReaderRefusesIsAProcessingErrorAndAnEmptyKey) {
  RecordingHandler handler;
  // "Root" holds a text where the key's unit belongs.
  const ItemProgressKey key(Lyx::PlainObjectData(
      std::shared_ptr<Lyx::Construction::Unit>(LyxTest::Composite(LyxTest::Prop("ItemKey", LyxTest::Str(u"C:")))),
      Factory(), &handler));
  EXPECT_EQ(key.GetItemKey(), Vesk::Qeb::ItemKey());
  EXPECT_THAT(handler.log, ::testing::StartsWith("failed ItemKey "));
  const ItemProgressKey strict(Lyx::PlainObjectData(
      std::shared_ptr<Lyx::Construction::Unit>(LyxTest::Composite(LyxTest::Prop("ItemKey", LyxTest::Str(u"C:")))),
      Factory()));
  const Common::Error error = ExpectThrows<Common::Error>([&] { (void)strict.GetItemKey(); });
  EXPECT_THAT(error, HasCode(0xfa0001));
  EXPECT_NE(error.GetReason().GetCode(), 0u);
}

TEST(ItemProgress, AnItemKeySetIsReadBackWithoutNil) {
  ItemProgressKey key(Factory());
  key.SetItemKey(FilledObjects::MakeKey());
  EXPECT_TRUE(key.HasItemKey());
  EXPECT_EQ(key.GetItemKey(), FilledObjects::MakeKey());
  EXPECT_FALSE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(key.Branch(), "ItemKey").GetValue(), "Nil"));
}

TEST(ItemProgress, AScalarSetterAddsAMissingFieldAndRefusesAnotherKind) {
  ItemProgress record = View(LyxTest::Composite(LyxTest::Prop("Progress", LyxTest::Str(u"half"))));
  record.SetCompletionResult(Common::Error(0x01490001, u"x", COMMON_ERROR_LOCATION()));
  EXPECT_FALSE(Lyx::Util::HasTraits(Lyx::Util::GetProperty(record.Branch(), "CompletionResult").GetValue()));
  EXPECT_EQ(record.GetCompletionResult().GetCode(), 0x01490001u);
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { record.SetProgress(3); }), HasCode(0xfa000a));
  EXPECT_EQ(Printed(Lyx::Util::GetProperty(record.Branch(), "Progress").GetValue()),
            " Root (Common::String) = half\n");
}

TEST(ItemProgress, TheKeyCopySetterDropsTheFieldsExtraTraits) {
  ItemProgress record(Factory());
  record.SetKey(FilledObjects::Key());
  const Lyx::View::Unit& key = Lyx::Util::GetProperty(record.Branch(), "Key").GetValue();
  EXPECT_FALSE(Lyx::Util::HasTrait(key, "PrimaryKey"));
  EXPECT_FALSE(Lyx::Util::HasTrait(key, "Type"));
  EXPECT_FALSE(Lyx::Util::HasTrait(key, "Nil"));
  EXPECT_TRUE(Lyx::Util::HasTrait(key, "Is"));
  EXPECT_EQ(record.GetKey().GetItemKey(), FilledObjects::MakeKey());
}

TEST(ItemProgress, ARecordSetterKeepsOnlyTheOldTraitsTheNewUnitLacks) {
  // "ItemKey" carrying "IsEmpty", "ptr_mark", "Note" and its own "Version" 9.
  UnitPtr old_key = LyxTest::Composite();
  for (const char* trait : {"IsEmpty", "ptr_mark", "Note"}) {
    old_key = LyxTest::WithTrait(std::move(old_key), Lyx::StaticName::Owning(trait), LyxTest::Nil());
  }
  old_key = LyxTest::WithTrait(std::move(old_key), "Version", LyxTest::QWord(9));
  ItemProgressKey key(Lyx::PlainObjectData(
      std::shared_ptr<Lyx::Construction::Unit>(LyxTest::Composite(LyxTest::Prop("ItemKey", std::move(old_key)))),
      Factory()));
  key.SetItemKey(FilledObjects::MakeKey());
  const Lyx::View::Unit& unit = Lyx::Util::GetProperty(key.Branch(), "ItemKey").GetValue();
  EXPECT_TRUE(Lyx::Util::HasTrait(unit, "Note"));
  EXPECT_FALSE(Lyx::Util::HasTrait(unit, "IsEmpty"));
  EXPECT_FALSE(Lyx::Util::HasTrait(unit, "ptr_mark"));
  EXPECT_THAT(Printed(unit), ::testing::HasSubstr("[Version (y) = 1]"));
  EXPECT_THAT(Printed(unit), ::testing::Not(::testing::HasSubstr("[Version (y) = 9]")));
}

TEST(ItemProgress, AViewOfAnotherClassIsAcceptedAndReportsItsMissingFields) {
  RecordingHandler handler;
  const ItemProgress record =
      View(LyxTest::WithTrait(LyxTest::Composite(LyxTest::Prop("Comments", LyxTest::Str(u"x"))), "Is",
                              LyxTest::Str(u"Vesk::Backup::BackupCommandDescription")),
           &handler);
  EXPECT_EQ(record.GetProgress(), 0u);
  EXPECT_TRUE(record.GetCompletionResult().IsSuccess());
  EXPECT_FALSE(record.GetKey().HasActivityID());
  EXPECT_EQ(handler.log, "missing Progress\nmissing CompletionResult\nmissing Key\n");
}

// A class derived from a data class: its declaration is its base's, then its own part.
const Common::String kDerivedTag = Lyx::MakeTypeName("Test::DerivedProgress");
const Lyx::StaticName kNoteName("Note");
const Lyx::DataField<Common::String> kNote = Lyx::MakeDataField<Common::String>(kNoteName);
const Lyx::FieldDescription kDerivedFields[] = {kNote};
const Lyx::RecordDescription kDerivedDescription{&kDerivedTag, kDerivedFields, 1};

class DerivedProgress : public Lyx::DeclaredRecord<DerivedProgress, ItemProgress> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description() { return kDerivedDescription; }
  static const Lyx::Util::StaticInstance& DefaultHolder() {
    static constinit Lyx::Util::StaticInstance holder(&Lyx::CreateRecordDefault<DerivedProgress>);
    return holder;
  }
};

TEST(ItemProgress, ADerivedClassCarriesOneIsPerClassAndItsOwnDefault) {
  const DerivedProgress record(Factory());
  const std::string printed = Printed(record.Branch());
  EXPECT_THAT(printed, ::testing::StartsWith(" Root (Composite)\n"
                                             "   [Is (Common::String) = Test::DerivedProgress]\n"
                                             "   [Is (Common::String) = Vesk::Dto::ItemProgress]\n"
                                             "   CompletionResult (Common::Error) Code = 0 LineTag = 0\n"));
  EXPECT_THAT(printed, ::testing::EndsWith("   Note (Common::String) = \n"
                                           "     [Nil (NIL)]\n"
                                           "   Progress (j) = 0\n"
                                           "     [Nil (NIL)]\n"));
  EXPECT_EQ(record.GetProgress(), 0u);
  EXPECT_NE(record.DefaultValue(), ItemProgress(Factory()).DefaultValue());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*record.DefaultValue(), *DerivedProgress(Factory()).Copy()));
}

TEST(ItemProgress, BothClassesAreRegisteredWithTheirBuilders) {
  const Lyx::RegisteredTypes types = Lyx::GetRegisteredTypes();
  ASSERT_EQ(types.count(ItemProgress::TypeName()), 1u);
  EXPECT_EQ(types.at(ItemProgress::TypeName()), &ItemProgress::BuildSchema);
  ASSERT_EQ(types.count(ItemProgressKey::TypeName()), 1u);
  EXPECT_EQ(types.at(ItemProgressKey::TypeName()), &ItemProgressKey::BuildSchema);
}

TEST(ItemProgressConcurrency, SixteenThreadsFirstAskingTheDefaultGetOneUnit) {
  constexpr size_t kThreads = 16;
  std::vector<const Lyx::Construction::Unit*> progress(kThreads);
  std::vector<const Lyx::Construction::Unit*> keys(kThreads);
  {
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        progress[i] = ItemProgress().DefaultValue();
        keys[i] = ItemProgressKey().DefaultValue();
      });
    }
  }
  for (size_t i = 0; i < kThreads; ++i) {
    EXPECT_EQ(progress[i], progress[0]);
    EXPECT_EQ(keys[i], keys[0]);
  }
  EXPECT_EQ(ItemProgress().DefaultValue(), progress[0]);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*progress[0], *ItemProgress(Factory()).Copy()));
}

}  // namespace
