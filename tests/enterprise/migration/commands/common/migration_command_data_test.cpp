// The data classes of the last-slice conversion commands: declared units, accessors and the
// class test of the conversion action.
#include "enterprise/migration/commands/common/migration_command_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "fuzz/data_object_rows.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/support/declared_unit_table.h"
#include "tests/support/error_matchers.h"

namespace {

namespace MC = MigrationManagement::Commands;
using TestSupport::Declared;
using TestSupport::DeclaredUnit;
using TestSupport::HasCode;
using TestSupport::PrintedUnit;

// The units of the cases are made with this default factory, apart from the case that needs a
// write to fail.
const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// Gives the unit of one named property instead of its typed value, so a test can see the traits,
// which the typed accessors do not return. The reference points into the object's own unit and is
// good only while the object keeps that unit; a setter may put another in its place.
const Lyx::Construction::Unit& Field(const Lyx::BaseObject& object, const char* name) {
  return Lyx::Util::GetProperty(object.Branch(), Lyx::StaticName::Owning(name)).GetValue();
}
// The same lookup for tests that change the unit. The object may be const, because its constness
// does not reach the unit behind Branch(). The cases use this to put traits on a field before they
// call a setter on it.
Lyx::Construction::Unit& MutableField(const Lyx::BaseObject& object, const char* name) {
  return Lyx::Util::GetProperty(object.Branch(), Lyx::StaticName::Owning(name)).GetValue();
}

// An absent optional's unit at the depth of a record field's own fields (the name goes before).
constexpr char kNull5[] =
    " (NIL)\n"
    "       [IsOptional (Common::String) = optional_type]\n"
    "       [is_null (b) = 1]\n";

// A logon record as a field at depth 2. The printout starts Root one space in and adds two for
// each level, so such a field has five spaces, and its traits and its own fields have seven. The
// name is a parameter because several classes hold such a record under different names.
std::string Logon5(const char* name) {
  return std::string("     ") + name +
         " (Composite)\n"
         "       [Is (Common::String) = AccessManagement::Logon]\n"
         "       [Version (y) = 1]\n"
         "       Password (Common::String) = \n"
         "       UserName (Common::String) = \n";
}

// The fields of a default VM configuration, at depth 2.
std::string VmConfiguration5() {
  // Fields are printed in byte order of their names, and a new field must be put in at its place:
  // ProcessorCores stands before Processors because a capital C sorts before a small s. The first
  // piece is made a std::string because two character arrays cannot be added. A name directly
  // before kNull5 has no blank after it, as kNull5 brings its own.
  return std::string("     CoreThreads") + kNull5 +
         "     Disks (Array)\n"
         "       [IsContainer (Common::String) = vector]\n"
         "     ExtraConfiguration (Array)\n"
         "       [IsContainer (Common::String) = map]\n"
         "     Firmware (t) = 0\n"
         "     FlavorID" +
         kNull5 + "     Host" + kNull5 + "     InventoryPath" + kNull5 + "     Memory" + kNull5 +
         "     Name (Common::String) = \n"
         "     Network (Composite)\n"
         "       [Is (Common::String) = MigrationManagement::NetworkSettings]\n"
         "       [Version (y) = 17]\n"
         "       IsTemplate (b) = 0\n"
         "       NetworkAdapters (Array)\n"
         "         [IsContainer (Common::String) = vector]\n"
         "     ProcessorCores" +
         kNull5 + "     Processors" + kNull5 + "     ProcessorsMax" + kNull5 + "     ProjectID" + kNull5 +
         "     ResourcePoolID" + kNull5 +
         "     Storage (Common::String) = \n"
         "     TargetUri (Common::String) = \n"
         "     Type (t) = 23\n"
         "     Version (Common::String) = \n";
}

// `text` with two spaces less at the start of every line: a field's fields as the field's own
// unit prints them.
std::string Dedented(const std::string& text) {
  // Every line must have at least two characters and end with a line feed, the last one included.
  // The helpers that build the expected text keep to this; without the final line feed, find would
  // give npos and the loop would not move on.
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // Skips two characters and keeps the line feed. For "     Name\n" the line feed is at 9, so 9
    // - 0 - 2 + 1 = 8 characters are taken from position 2: three blanks, the name and the line
    // feed.
    out += text.substr(start + 2, end - start - 2 + 1);
    start = end + 1;
  }
  return out;
}

// The VM field at depth 1 as it stands in a new object: a full default configuration that also
// carries the Nil trait. The trait marks a field that has not been set; setters take it off while
// the declared fields stay. Three classes of the table hold this same field, so a change in the
// configuration is made in one place.
std::string VmField() {
  return "   VM (Composite)\n"
         "     [Is (Common::String) = MigrationManagement::VMConfiguration]\n"
         "     [Nil (NIL)]\n"
         "     [Version (y) = 17]\n" +
         VmConfiguration5();
}

// The fields of default conversion settings, at depth 2.
std::string ConversionInfo5() {
  // Two kinds of default stand side by side here. An optional without a value prints as NIL with
  // is_null = 1, while a plain field prints its initial value even where that is not zero, such as
  // MaxDelayPeriod = -1 or PreventFromSleeping = 1. Traits that belong to a field, such as
  // TemplateInstantiation on VirtualMachineName, print right under it, one level deeper.
  return std::string(
             "     AgentIDs (Array)\n"
             "       [IsContainer (Common::String) = list]\n"
             "     CpuCount") +
         kNull5 + "     DiskAllocationType (t) = 0\n" + "     DiskStoragePolicyID" + kNull5 +
         "     DiskStoragePolicyName" + kNull5 + "     DisplayedName" + kNull5 +
         "     Enabled (b) = 0\n"
         "     ExactMemorySize (b) = 0\n"
         "     FlavorID" +
         kNull5 + "     InfrastructureType (Common::String) = \n" + "     MemorySize" + kNull5 +
         "     NetworkAdapters (Array)\n"
         "       [IsContainer (Common::String) = vector]\n"
         "     ProjectID" +
         kNull5 + "     ResourcePoolID" + kNull5 +
         "     Schedule (Composite)\n"
         "       [Is (Common::String) = PolicyManagement::StartupEvents]\n"
         "       [Version (y) = 11]\n"
         "       AfterApplyingRetentionRules (b) = 0\n"
         "       AfterBackups (Array)\n"
         "         [IsContainer (Common::String) = vector]\n"
         "       AfterDifferentialBackup (b) = 0\n"
         "       AfterFullBackup (b) = 0\n"
         "       AfterIncrementalBackup (b) = 0\n"
         "       AfterTransactionLogsBackup (b) = 0\n"
         "       OnSchedule (b) = 0\n"
         "       Schedule (Composite)\n"
         "         [Is (Common::String) = ScheduleManagement::Schedule]\n"
         "         [Version (y) = 7]\n"
         "         Alarms (Array)\n"
         "           [IsContainer (Common::String) = list]\n"
         "         Conditions (Array)\n"
         "           [IsContainer (Common::String) = list]\n"
         "         MaxDelayPeriod (x) = -1\n"
         "         MaxRetries (j) = 0\n"
         "         PreventFromSleeping (b) = 1\n"
         "         RetryPeriod (x) = 0\n"
         "         Type (j) = 0\n"
         "         Unique (b) = 0\n"
         "         WaitActionType (j) = 2\n"
         "     TargetHost (Common::String) = \n" +
         Logon5("TargetHostAccount") + "     TargetHostCertificate" + kNull5 + "     UseBackupAgent (b) = 0\n" +
         "     VCenterFolder" + kNull5 +
         "     VirtualMachineName (Common::String) = \n"
         "       [TemplateInstantiation (NIL)]\n"
         "     VirtualServerHost" +
         kNull5 +
         "     VirtualServerHostKey (Composite)\n"
         "       [Is (Common::String) = Vesk::Qeb::ItemKey]\n"
         "       [PrimaryKey (NIL)]\n"
         "       [Version (y) = 1]\n"
         "       ItemType (Common::String) = \n"
         "       LocalID (Common::String) = \n"
         "     VirtualServerStorage (Common::String) = \n"
         "     VirtualServerStorageCreds" +
         kNull5 +
         "     VirtualServerStorageType (j) = 0\n"
         "     VirtualServerType (t) = 0\n";
}

// The fields of ArchiveDescription at depth 2, as they stand inside ConvertLastSliceParameters.
// The first entry of kUnits has the same fields at depth 1 in a text of its own, so a new field or
// trait must be added in both. Each field has its own Nil mark, apart from the mark on the Archive
// field that holds them.
const char kArchiveDescriptionFields[] =
    "     ArchiveName (Common::String) = \n"
    "       [Nil (NIL)]\n"
    "     ArchivePassword (Common::String) = \n"
    "       [Nil (NIL)]\n"
    "       [Obscured (NIL)]\n"
    "     LocationCredentials (Composite)\n"
    "       [Is (Common::String) = AccessManagement::Logon]\n"
    "       [Nil (NIL)]\n"
    "       [Version (y) = 1]\n"
    "       Password (Common::String) = \n"
    "       UserName (Common::String) = \n"
    "     LocationUri (Common::String) = \n"
    "       [Nil (NIL)]\n";

// The Archive field shared by the restore, convert and last-slice details. It is an ArchiveDetails
// with a name and a location only; the Archive field of ConvertLastSliceParameters has the same
// name but another type, which also holds a password and credentials.
const char kArchiveDetailsField[] =
    "   Archive (Composite)\n"
    "     [Is (Common::String) = MigrationManagement::Commands::ArchiveDetails]\n"
    "     [Nil (NIL)]\n"
    "     ArchiveName (Common::String) = \n"
    "       [Nil (NIL)]\n"
    "     LocationUri (Common::String) = \n"
    "       [Nil (NIL)]\n";

// The fields of a default stage, at depth 2.
std::string Stage5();

// For each class, its registered name and the complete printout of its default unit: field names,
// types, traits and initial values. Adding, renaming or retyping a field therefore means changing
// the text here. The table is built during static initialization; the larger pieces come from
// functions, which can be called at that point wherever they are defined, and from constant
// arrays, which need no initialization at run time.
const DeclaredUnit kUnits[] = {
    Declared<MC::ArchiveDescription>("MigrationManagement::Commands::ArchiveDescription",
                                     " Root (Composite)\n"
                                     "   [Is (Common::String) = MigrationManagement::Commands::ArchiveDescription]\n"
                                     "   ArchiveName (Common::String) = \n"
                                     "     [Nil (NIL)]\n"
                                     "   ArchivePassword (Common::String) = \n"
                                     "     [Nil (NIL)]\n"
                                     "     [Obscured (NIL)]\n"
                                     "   LocationCredentials (Composite)\n"
                                     "     [Is (Common::String) = AccessManagement::Logon]\n"
                                     "     [Nil (NIL)]\n"
                                     "     [Version (y) = 1]\n"
                                     "     Password (Common::String) = \n"
                                     "     UserName (Common::String) = \n"
                                     "   LocationUri (Common::String) = \n"
                                     "     [Nil (NIL)]\n"),
    // Two "Is" traits and the single property Parameters.
    Declared<MC::ConversionToVMAction>("MigrationManagement::Commands::ConversionToVMAction",
                                       " Root (Composite)\n"
                                       "   [Is (Common::String) = MigrationManagement::Commands::ConversionToVMAction]\n"
                                       "   [Is (Common::String) = Vesk::Dto::Action]\n"
                                       "   Parameters (Composite)\n"
                                       "     [Is (Common::String) = PolicyManagement::ConversionToVMInfo]\n"
                                       "     [Nil (NIL)]\n"
                                       "     [Version (y) = 11]\n" +
                                           ConversionInfo5()),
    // The optional credentials are an empty composite: no "Is", no property, only "Nil".
    Declared<MC::ConvertLastSliceParameters>(
        "MigrationManagement::Commands::ConvertLastSliceParameters",
        std::string(" Root (Composite)\n"
                    "   [Is (Common::String) = MigrationManagement::Commands::ConvertLastSliceParameters]\n"
                    "   Archive (Composite)\n"
                    "     [Is (Common::String) = MigrationManagement::Commands::ArchiveDescription]\n"
                    "     [Nil (NIL)]\n") +
            kArchiveDescriptionFields +
            "   Flags (j) = 0\n"
            "     [Nil (NIL)]\n" +
            VmField() +
            "   VMAccessCredentials (Composite)\n"
            "     [Nil (NIL)]\n"),
    Declared<MC::RemoteConvertLastSliceParameters>(
        "MigrationManagement::Commands::RemoteConvertLastSliceParameters",
        " Root (Composite)\n"
        "   [Is (Common::String) = MigrationManagement::Commands::RemoteConvertLastSliceParameters]\n"
        "   ArchiveProtection (Composite)\n"
        "     [Is (Common::String) = ConfigurationManagement::ArchiveProtectionConfiguration]\n"
        "     [Nil (NIL)]\n"
        "     [Version (y) = 57]\n"
        "     Algorithm (j) = 3\n" +
            Logon5("CentralizedPasswordID") + Logon5("PasswordUrl") + "     PreviousPasswordUrl" + kNull5 +
            "     UsePassword (b) = 0\n"
            "   Stage (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::Stage]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n" +
            Stage5()),
    Declared<MC::ArchiveDetails>("MigrationManagement::Commands::ArchiveDetails",
                                 " Root (Composite)\n"
                                 "   [Is (Common::String) = MigrationManagement::Commands::ArchiveDetails]\n"
                                 "   ArchiveName (Common::String) = \n"
                                 "     [Nil (NIL)]\n"
                                 "   LocationUri (Common::String) = \n"
                                 "     [Nil (NIL)]\n"),
    // DataType, Flags, Archive, SourceArchiveUri, SourceObjects and VM under two "Is" traits.
    Declared<MC::RestoreDetails>("MigrationManagement::Commands::RestoreDetails",
                                 std::string(" Root (Composite)\n"
                                             "   [Is (Common::String) = MigrationManagement::Commands::RestoreDetails]\n"
                                             "   [Is (Common::String) = Vesk::DiskPerformActivityDetails]\n") +
                                     kArchiveDetailsField +
                                     "   DataType (Common::String) = \n"
                                     "     [Nil (NIL)]\n"
                                     "   Flags (j) = 0\n"
                                     "     [Nil (NIL)]\n"
                                     "   SourceArchiveUri (Common::String) = \n"
                                     "     [Nil (NIL)]\n"
                                     "   SourceObjects (Array)\n"
                                     "     [Nil (NIL)]\n" +
                                     VmField()),
    Declared<MC::ConvertDetails>("MigrationManagement::Commands::ConvertDetails",
                                 std::string(" Root (Composite)\n"
                                             "   [Is (Common::String) = MigrationManagement::Commands::ConvertDetails]\n") +
                                     kArchiveDetailsField +
                                     "   Flags (j) = 0\n"
                                     "     [Nil (NIL)]\n"
                                     "   SourceArchiveUri (Common::String) = \n"
                                     "     [Nil (NIL)]\n" +
                                     VmField()),
    Declared<MC::ConvertLastSliceDetails>(
        "MigrationManagement::Commands::ConvertLastSliceDetails",
        std::string(" Root (Composite)\n"
                    "   [Is (Common::String) = MigrationManagement::Commands::ConvertLastSliceDetails]\n") +
            kArchiveDetailsField),
    Declared<MC::BackupDetails>("MigrationManagement::Commands::BackupDetails",
                                " Root (Composite)\n"
                                "   [Is (Common::String) = MigrationManagement::Commands::BackupDetails]\n"
                                "   VMName (Common::String) = \n"
                                "     [Nil (NIL)]\n"),
};

TEST(MigrationCommandData, DeclaredUnitsRegisteredAndHandedToThePlainTypesAddon) {
  TestSupport::ExpectDeclaredUnits(kUnits);
}

// Works on the same table, so a class added to kUnits is covered here without further code.
TEST(MigrationCommandDataConcurrency, FirstUsersOnSixteenThreadsShareOneDefaultPerClass) {
  TestSupport::ExpectOneDefaultUnderFirstUse(kUnits);
}

// One accessor case: what it does and the printout it must leave, or the error it must throw.
struct AccessorCase {
  const char* name;
  // Returns text in every case, be it a printout, an error or a few words, so one string
  // comparison serves all of them.
  std::function<std::string()> run;
  std::string expected;
};

// The code is written in decimal, so the expected texts hold decimal numbers: 16384010 is 0xFA000A
// and 268369921 is 0x0FFF0001.
std::string ErrorText(const Common::Error& error) { return "threw " + std::to_string(error.GetCode()); }

// Turns a thrown Common::Error into text. A body that returns normally gives "no error", so an
// error that fails to come shows up as a difference in the compared text. Exceptions of other
// types are not caught and reach the test.
template <typename F>
std::string Caught(F&& body) {
  try {
    body();
  } catch (const Common::Error& error) {
    return ErrorText(error);
  }
  return "no error";
}

std::string NamesBranch(const Common::Error& error) {
  // The function name in an error's location may be null, and a null pointer must not be added to
  // a std::string, so an empty text takes its place.
  const char* function = error.GetLocation().function;
  return ErrorText(error) + " " + (function != nullptr ? function : "");
}

// Each case builds its own objects inside its lambda and captures nothing, so the cases do not
// depend on their order and nothing runs until the test calls them. A field printed by itself
// appears as Root, whatever its name in the object, and starts again at the first level of
// indentation.
std::vector<AccessorCase> AccessorCases() {
  return {
      {"the password setter keeps the declared Obscured trait",
       [] {
         MC::ArchiveDescription archive(Factory());
         // The declared field has the traits Nil and Obscured. Setting a value takes off Nil
         // alone; if Obscured went with it, the unit would no longer be marked as holding
         // something to hide.
         archive.SetArchivePassword(u"pw-1");
         return PrintedUnit(Field(archive, "ArchivePassword"));
       },
       " Root (Common::String) = pw-1\n"
       "   [Obscured (NIL)]\n"},
      {"a typed setter on a unit lacking the field adds it without traits",
       [] {
         // Wraps a composite with no fields, so the setter finds no Flags to write into and has to
         // add it. The new field has neither Nil nor any other declared trait, since those come
         // from the default unit, which plays no part here.
         MC::ConvertLastSliceParameters parameters(
             Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(Factory().CreateComposite()), Factory()));
         parameters.SetFlags(7);
         return PrintedUnit(parameters.Branch());
       },
       " Root (Composite)\n"
       "   Flags (j) = 7\n"},
      {"a text setter on a dword unit throws the mismatch, stores nothing, and Nil is gone",
       [] {
         MC::ArchiveDescription archive(Factory());
         // Puts a dword where the class declares a string. The Nil trait is then added to it, so
         // that the case can show whether a failing setter still removes the mark.
         Lyx::Util::AddProperty(archive.Branch(), Lyx::StaticName("LocationUri"), Factory().CreateDWord(5), Factory());
         Lyx::Util::AddTrait(MutableField(archive, "LocationUri"), Lyx::StaticName("Nil"), Factory().CreateNil(),
                             Factory());
         // The expected text shows the order inside the setter: the mark goes first, then the
         // write fails on the type. The error therefore leaves the number 5 as it was but without
         // Nil.
         const std::string error = Caught([&] { archive.SetLocationUri(u"file:///x"); });
         return error + "\n" + PrintedUnit(Field(archive, "LocationUri"));
       },
       "threw 16384010\n"
       " Root (j) = 5\n"},
      {"a data-object setter stores the whole other unit, and a second call leaves nothing of it",
       [] {
         MC::ConvertLastSliceParameters parameters(Factory());
         const MC::RestoreDetails details(Factory());
         // The object is made as a view of RestoreDetails data, and its type is not checked
         // against that data. The setter gets a unit with fields that ArchiveDescription does not
         // declare, and SourceObjects serves as the sign that the whole unit was stored and not
         // just the known fields.
         parameters.SetArchive(MC::ArchiveDescription(Lyx::PlainObjectData(details)));
         // "Nil" would be put in front if the Archive field still had its mark; the expected first
         // line is "SourceObjects" alone, so the mark must be gone.
         std::string first = Lyx::Util::HasTrait(Field(parameters, "Archive"), Lyx::StaticName("Nil")) ? "Nil" : "";
         first += Lyx::Util::FindProperty(Field(parameters, "Archive"), Lyx::StaticName("SourceObjects")) != nullptr
                      ? "SourceObjects\n"
                      : "\n";
         MC::ArchiveDescription second(Factory());
         second.SetArchiveName(u"A");
         // The second value replaces the first and is not merged into it: SourceObjects is gone
         // from the printout. Only ArchiveName was set in this value, so the other fields still
         // show their own Nil marks.
         parameters.SetArchive(second);
         return first + PrintedUnit(Field(parameters, "Archive"));
       },
       // The first value's own "Nil" marks come with it; the field's own mark is gone.
       "SourceObjects\n"
       " Root (Composite)\n"
       "   [Is (Common::String) = MigrationManagement::Commands::ArchiveDescription]\n"
       "   ArchiveName (Common::String) = A\n"
       "   ArchivePassword (Common::String) = \n"
       "     [Nil (NIL)]\n"
       "     [Obscured (NIL)]\n"
       "   LocationCredentials (Composite)\n"
       "     [Is (Common::String) = AccessManagement::Logon]\n"
       "     [Nil (NIL)]\n"
       "     [Version (y) = 1]\n"
       "     Password (Common::String) = \n"
       "     UserName (Common::String) = \n"
       "   LocationUri (Common::String) = \n"
       "     [Nil (NIL)]\n"},
      {"a record setter carries a trait over unless the new unit has one, never IsEmpty or ptr_mark",
       [] {
         MC::ArchiveDescription archive(Factory());
         // The reference is to the unit the field has before the call and is not used after the
         // setter, which may put a new unit in its place.
         Lyx::Construction::Unit& old = MutableField(archive, "LocationCredentials");
         Lyx::Util::AddTrait(old, Lyx::StaticName("X"), Factory().CreateDWord(7), Factory());
         Lyx::Util::AddTrait(old, Lyx::StaticName("IsEmpty"), Factory().CreateNil(), Factory());
         Lyx::Util::AddTrait(old, Lyx::StaticName("ptr_mark"), Factory().CreateNil(), Factory());
         // Removed before it is added again, because a unit can hold two traits of one name, as
         // the two "Is" traits of ConversionToVMAction show. The old Version is now a qword of 9,
         // so the printout tells which one was kept.
         Lyx::Util::RemoveTrait(old, Lyx::StaticName("Version"));
         Lyx::Util::AddTrait(old, Lyx::StaticName("Version"), Factory().CreateQWord(9), Factory());
         // Of the old traits only X comes over. Version is already on the new unit, so its value 1
         // stays and the 9 is dropped; IsEmpty and ptr_mark are left behind, as is Nil, since the
         // field now has a value.
         archive.SetLocationCredentials({u"carol", u"pw-c"});
         return PrintedUnit(Field(archive, "LocationCredentials"));
       },
       " Root (Composite)\n"
       "   [Is (Common::String) = AccessManagement::Logon]\n"
       "   [Version (y) = 1]\n"
       "   [X (j) = 7]\n"
       "   Password (Common::String) = pw-c\n"
       "   UserName (Common::String) = carol\n"},
      {"an empty optional replaces the empty composite by the optional's unit",
       [] {
         MC::ConvertLastSliceParameters parameters(Factory());
         // An optional without a value is still something that was set. The field changes from an
         // empty composite marked Nil to a NIL unit with the traits of an optional, so the two
         // states can be told apart: never set, and set to nothing.
         parameters.SetVMAccessCredentials(Core::Optional<Common::Credentials>());
         return PrintedUnit(Field(parameters, "VMAccessCredentials"));
       },
       " Root (NIL)\n"
       "   [IsOptional (Common::String) = optional_type]\n"
       "   [is_null (b) = 1]\n"},
      {"present optional credentials are a logon-typed value with module 1",
       [] {
         MC::ConvertLastSliceParameters parameters(Factory());
         Core::Optional<Common::Credentials> credentials;
         // With a value present, the traits of the record and those of the optional sit on the
         // same unit: Is and Version beside IsOptional and is_null, now 0. There is no extra level
         // between the optional and its fields.
         credentials.Set({u"root", u"pw-r"});
         parameters.SetVMAccessCredentials(credentials);
         return PrintedUnit(Field(parameters, "VMAccessCredentials"));
       },
       " Root (Composite)\n"
       "   [Is (Common::String) = AccessManagement::Logon]\n"
       "   [IsOptional (Common::String) = optional_type]\n"
       "   [Version (y) = 1]\n"
       "   [is_null (b) = 0]\n"
       "   Password (Common::String) = pw-r\n"
       "   UserName (Common::String) = root\n"},
      {"HasParameters is false on a new action and true after GetParameters, which gives the default",
       [] {
         const MC::ConversionToVMAction action(Factory());
         std::string out = action.HasParameters() ? "has\n" : "has not\n";
         // The read changes the answer of HasParameters, even though the action is const. Code
         // that must know whether parameters were given has to ask before it reads them;
         // afterwards the default looks like a value that was set.
         const PolicyManagement::ConversionToVMInfo read = action.GetParameters();
         out += read == PolicyManagement::ConversionToVMInfo{} ? "default\n" : "other\n";
         return out + (action.HasParameters() ? "has\n" : "has not\n");
       },
       "has not\n"
       "default\n"
       "has\n"},
      {"GetParameters of a missing field under a returning handler reports it and gives the default",
       [] {
         // The handler is passed by address and so must outlive the action, which is why it is
         // declared first. It notes the missing field and returns, and the read then goes on and
         // ends with a default value.
         DataObjectRows::RecordingHandler handler;
         const MC::ConversionToVMAction action(Lyx::PlainObjectData(
             std::shared_ptr<Lyx::Construction::Unit>(Factory().CreateComposite()), Factory(), &handler));
         const bool is_default = action.GetParameters() == PolicyManagement::ConversionToVMInfo{};
         return std::string(is_default ? "default\n" : "other\n") + handler.log;
       },
       "default\n"
       "missing Parameters\n"},
      {"GetParameters of a text unit reads no field, so it gives the default and reports nothing",
       [] {
         DataObjectRows::RecordingHandler handler;
         const MC::ConversionToVMAction action(Lyx::PlainObjectData(
             std::shared_ptr<Lyx::Construction::Unit>(Factory().CreateComposite()), Factory(), &handler));
         // The field now exists, so nothing is reported as missing, but a text has no fields to
         // read from. A default result together with an empty log therefore does not prove that
         // the parameters were valid.
         Lyx::Util::AddProperty(action.Branch(), Lyx::StaticName("Parameters"), Factory().CreateString(u"x"),
                                Factory());
         const bool is_default = action.GetParameters() == PolicyManagement::ConversionToVMInfo{};
         return std::string(is_default ? "default\n" : "other\n") + handler.log;
       },
       "default\n"},
      {"GetParameters of a missing field under the default handler throws the not-found error",
       [] {
         // The same empty composite as two cases above, but with no handler given. Here the absent
         // field ends in an exception instead of a default value.
         const MC::ConversionToVMAction action(
             Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(Factory().CreateComposite()), Factory()));
         return Caught([&] { (void)action.GetParameters(); });
       },
       "threw 16384013"},
      {"a setter of an object without data names the missing branch",
       [] {
         // An object made without a factory has no unit behind it, so the setter fails as soon as
         // it asks for the branch.
         MC::ArchiveDescription archive;
         // Caught is not used here because it keeps only the code, and this case also wants the
         // name of the function that raised the error.
         try {
           archive.SetLocationUri(u"x");
         } catch (const Common::Error& error) {
           return NamesBranch(error);
         }
         return std::string("no error");
       },
       "threw 16384001 Branch"},
      {"a writer's error passes out and the field keeps its old unit less Nil",
       [] {
         // The complete unit is built and copied with the ordinary factory. Only the second object
         // uses the failing one, so the error comes from writing the new value and not from making
         // the object.
         const MC::ConvertLastSliceParameters built(Factory());
         const std::shared_ptr<Lyx::Construction::Unit> root(built.Copy());
         const SerializeTest::CountingFactory failing(1);
         MC::ConvertLastSliceParameters parameters(Lyx::PlainObjectData(root, failing));
         // The name would show up in the printout if any part of the new configuration had reached
         // the field. The expected text has the default empty name, so a failed write leaves the
         // old fields whole and takes only the Nil mark.
         MigrationManagement::VMConfiguration vm;
         vm.Name = u"replica";
         const std::string error = Caught([&] { parameters.SetVM(vm); });
         return error + "\n" + PrintedUnit(Field(parameters, "VM"));
       },
       "threw 268369921\n"
       " Root (Composite)\n"
       "   [Is (Common::String) = MigrationManagement::VMConfiguration]\n"
       "   [Version (y) = 17]\n" +
           Dedented(VmConfiguration5())},
  };
}

TEST(MigrationCommandData, AccessorCases) {
  for (const AccessorCase& c : AccessorCases()) {
    // Names the case in a failure message, as all of them share the one comparison below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), c.expected);
  }
}

// A conversion is recognised by its traits: each trait of the class's default unit must be found
// on the unit under test. A plain action has only the "Is" of Vesk::Dto::Action, so it fails for
// want of the second one, while a conversion has both.
TEST(MigrationCommandData, AnActionIsAConversionOnlyWithBothIsTraits) {
  const Vesk::Dto::Action plain(Factory());
  const MC::ConversionToVMAction conversion(Factory());
  const Lyx::Construction::Unit& conversion_default = *MC::ConversionToVMAction::DefaultUnit();
  EXPECT_FALSE(Lyx::Util::TraitsIncluded(conversion_default, plain.Branch()));
  EXPECT_TRUE(Lyx::Util::TraitsIncluded(conversion_default, conversion.Branch()));
  // A conversion viewed through the plain action's unit reads its parameters back.
  PolicyManagement::ConversionToVMInfo info;
  info.TargetHost = u"esx1";
  info.CpuCount.Set(4);
  MC::ConversionToVMAction filled(Factory());
  filled.SetParameters(info);
  // The detour goes from a conversion to a plain action and back, each made from the root of the
  // one before. It shows that the narrower type does not strip what it does not know: the
  // parameters and the second "Is" are still there.
  const Vesk::Dto::Action as_action(Lyx::PlainObjectData(filled.Root(), Factory()));
  const MC::ConversionToVMAction viewed(Lyx::PlainObjectData(as_action.Root(), Factory()));
  EXPECT_TRUE(viewed.HasParameters());
  // TargetHost and CpuCount were changed from their defaults before, so a read that fell back on
  // default parameters would not compare equal.
  EXPECT_EQ(viewed.GetParameters(), info);
}

// Sets both records of the remote parameters and looks at the units behind them. The stage is read
// back into a record and two of its fields are compared; the protection settings are compared as a
// complete printout, which also shows the fields that were not touched.
TEST(MigrationCommandData, RemoteParametersHoldTheStageAndProtectionAsWritten) {
  MC::RemoteConvertLastSliceParameters parameters(Factory());
  Vesk::Dto::Stage stage;
  stage.LocationUri = u"file:///backups";
  stage.ArchiveName = u"Archive 1";
  parameters.SetStage(stage);
  ConfigurationManagement::ArchiveProtectionConfiguration protection;
  protection.UsePassword = true;
  // The first member is the user name and the second the password, as the printout shows. The name
  // is left empty on purpose of the value, not by default: only the password differs from a new
  // record.
  protection.PasswordUrl = {u"", u"pw-a"};
  parameters.SetArchiveProtection(protection);
  // Both fields start with the Nil mark, as the table shows; the setters must have removed it.
  EXPECT_FALSE(Lyx::Util::HasTrait(Field(parameters, "Stage"), Lyx::StaticName("Nil")));
  EXPECT_FALSE(Lyx::Util::HasTrait(Field(parameters, "ArchiveProtection"), Lyx::StaticName("Nil")));
  Vesk::Dto::Stage read;
  Lyx::Serialization::DeserializeFromUnit(Field(parameters, "Stage"), read, Factory());
  EXPECT_EQ(read.LocationUri, u"file:///backups");
  EXPECT_EQ(read.ArchiveName, u"Archive 1");
  // Algorithm = 3 and the NIL PreviousPasswordUrl are defaults that were written along with the
  // two changed fields, so a setter stores the complete record and not only the differences.
  EXPECT_EQ(PrintedUnit(Field(parameters, "ArchiveProtection")),
            " Root (Composite)\n"
            "   [Is (Common::String) = ConfigurationManagement::ArchiveProtectionConfiguration]\n"
            "   [Version (y) = 57]\n"
            "   Algorithm (j) = 3\n"
            "   CentralizedPasswordID (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = \n"
            "     UserName (Common::String) = \n"
            "   PasswordUrl (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = pw-a\n"
            "     UserName (Common::String) = \n"
            "   PreviousPasswordUrl (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n"
            "   UsePassword (b) = 1\n");
}

// Declared ahead of kUnits and defined here, which works because it is a function and not a
// variable. Names sort by byte value, so the trait is_null comes after TaskAffecting and
// TemplateSource, as capitals sort before small letters. Some optional fields are written out in
// full rather than with kNull5, because they have a further trait that sorts between IsOptional
// and is_null. A new field or trait must be put in at its sorted place.
std::string Stage5() {
  return std::string(
             "     ArchiveComments (Common::String) = \n"
             "     ArchiveDisplayName (Common::String) = \n"
             "       [TemplateInstantiation (NIL)]\n"
             "     ArchiveName (Common::String) = \n"
             "       [CDPAffecting (NIL)]\n"
             "       [TemplateInstantiation (NIL)]\n"
             "     Configuration (Composite)\n"
             "       [Is (Common::String) = Vesk::Dto::StagingConfiguration]\n"
             "       [TaskAffecting (NIL)]\n"
             "       [Version (y) = 1]\n"
             "       CleanUpIfNoSpace (b) = 0\n"
             "       MaintenanceWindow (NIL)\n"
             "         [IsOptional (Common::String) = optional_type]\n"
             "         [is_null (b) = 1]\n"
             "       StagingRulesSet (Array)\n"
             "         [IsContainer (Common::String) = list]\n"
             "       TaskExecutionWindow (Composite)\n"
             "         [Is (Common::String) = ConfigurationManagement::TaskExecutionWindowConfigurationEx]\n"
             "         [Version (y) = 57]\n"
             "         Enabled (b) = 0\n"
             "         Presets (Array)\n"
             "           [IsContainer (Common::String) = vector]\n"
             "         Timetable (Array)\n"
             "           [IsContainer (Common::String) = vector]\n"
             "     DestinationKind (j) = 0\n") +
         Logon5("LocationCredentials") +
         "     LocationScript (NIL)\n"
         "       [IsOptional (Common::String) = optional_type]\n"
         "       [TemplateSource (Common::String) = Location Script]\n"
         "       [is_null (b) = 1]\n"
         "     LocationUri (Common::String) = \n"
         "       [CDPAffecting (NIL)]\n"
         "       [TemplateInstantiation (NIL)]\n"
         "       [TemplateProhibitedExclusions (Common::String) = \\/:]\n"
         "     LocationUriType (j) = 0\n"
         "     MultiStreamingCount" +
         kNull5 +
         // A stage without a post action.
         "     PostAction (NIL)\n"
         "       [IsEmpty (NIL)]\n"
         "     SliceComments (Common::String) = \n"
         "     UseProtectionPlanCredentials (b) = 1\n"
         "     ValidationOptions (NIL)\n"
         "       [IsOptional (Common::String) = optional_type]\n"
         "       [TaskAffecting (NIL)]\n"
         "       [is_null (b) = 1]\n"
         "     VaultID (Common::String) = \n";
}

}  // namespace
