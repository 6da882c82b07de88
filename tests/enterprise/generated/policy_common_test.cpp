// Tests of the conversion-to-VM and archive validation settings' writers and readers.
#include "enterprise/generated/policy_common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

using namespace PolicyManagement;
using SecurityManagement::X509Certificate;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;
using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

// Tests how the conversion settings, and the smaller archive validation settings, are written and
// read, both as Lyx units and as the recorder's text trees. FilledInfo gives a record with
// distinct values, used by the exact-text, printing and round-trip tests; the reader tests start
// from a record with old values and check what is replaced, reset or kept. Certificate keys pass
// through the obscurer, so a test that writes or reads them first calls UseTestObscurerSettings,
// without which the fixed bytes below would not match.
const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// The obscured form is ten bytes long as well, so comparing lengths would not tell the two apart;
// the tests compare the bytes.
const std::vector<uint8_t> kPlainKey{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
// kPlainKey under the test obscurer key "0123456789ABCDEF".
const std::vector<uint8_t> kObscuredKey{0x92, 0x12, 0x7a, 0x10, 0x4e, 0x2c, 0xd1, 0x5e, 0x56, 0x60};

// A text that does not parse marks the test as failed but does not stop it. ADD_FAILURE is used
// because the ASSERT macros return without a value and so do not compile in a function that
// returns a Guid.
Common::Guid GuidOf(const char* text) {
  Common::Guid guid;
  if (!guid.Parse(text)) ADD_FAILURE() << text;
  return guid;
}

// This id sorts before kAgent2. FilledInfo lists the two the other way round, so a writer that
// sorted the list would be noticed.
constexpr char kAgent1[] = "1F2E3D4C-0000-4000-8000-00000000000A";
constexpr char kAgent2[] = "8F01AC13-F59E-4851-9204-DE1FD77E36B4";

// Values differ from field to field, so a value written under the wrong key changes the expected
// text. Some switches stay false on purpose of contrast: with AfterFullBackup on and
// AfterIncrementalBackup off, mixing up the neighbours shows. Both passwords begin with "pw-", the
// text that the printing test searches for.
ConversionToVMInfo FilledInfo() {
  ConversionToVMInfo info;
  info.Schedule.AfterFullBackup = true;
  info.Schedule.AfterTransactionLogsBackup = true;
  info.Schedule.OnSchedule = true;
  info.Schedule.AfterBackups = {{1, 2}, {3, 4}};
  info.TargetHost = u"esx1";
  info.TargetHostAccount = {u"root", u"pw-host"};
  // 65535 is the largest value of a 16-bit field.
  info.VirtualServerType = 65535;
  info.VirtualServerStorage = u"datastore1";
  info.VirtualMachineName = u"vm-replica";
  info.CpuCount.Set(4);
  info.MemorySize.Set(8192);
  info.VCenterFolder.Set(u"/dc/vm");
  info.VirtualServerStorageCreds.Set({u"nas", u"pw-storage"});
  // The second certificate has no key, which covers an empty blob going through the obscurer.
  info.TargetHostCertificate.Set({X509Certificate{{0x30, 0x82}, kPlainKey}, X509Certificate{{0x31}, {}}});
  info.VirtualServerHost.Set(u"vcenter");
  info.Enabled = true;
  info.ResourcePoolID.Set(u"pool");
  info.DisplayedName.Set(u"Nightly");
  info.ExactMemorySize = true;
  info.DiskAllocationType = 2;
  info.NetworkAdapters = {{2, u"lan", false, {{u"mac", u"00:11"}}}};
  info.AgentIDs = {GuidOf(kAgent2), GuidOf(kAgent1)};
  info.VirtualServerHostKey = Vesk::Qeb::ItemKey(u"host-1", "vmwarehost");
  info.InfrastructureType = u"vsphere";
  info.UseBackupAgent = true;
  // Above 2147483647, so a pass through a signed 32-bit integer would turn it negative.
  info.VirtualServerStorageType = 4000000000u;
  info.ProjectID.Set(u"p");
  info.FlavorID.Set(u"f");
  info.DiskStoragePolicyID.Set(u"gold");
  info.DiskStoragePolicyName.Set(u"Gold");
  return info;
}

// What follows the name of an unset optional in the printed unit, from the space after the name to
// the end of its traits. The indentation fits direct children of the root only.
constexpr char kNull[] =
    " (NIL)\n"
    "     [IsOptional (Common::String) = optional_type]\n"
    "     [is_null (b) = 1]\n";

// Module numbers show up as Version traits and belong to the record type: 11 for the conversion
// records, 7 for the schedule, 1 for the logon and the item key. The first literal is wrapped in
// std::string because two character arrays cannot be joined with a plus sign.
TEST(ConversionToVMInfo, TheDefaultRecordUnderRoot) {
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(ConversionToVMInfo{}, Factory());
  // Properties in name order; words (t), dwords (j), booleans (b), sqwords (x), qwords (y).
  // "Root" is begun with the flag word left at 0, so "Schedule" carries 11 again.
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*unit)),
            std::string(" Root (Composite)\n"
                        "   [Is (Common::String) = PolicyManagement::ConversionToVMInfo]\n"
                        "   [Version (y) = 11]\n"
                        "   AgentIDs (Array)\n"
                        "     [IsContainer (Common::String) = list]\n"
                        "   CpuCount") +
                kNull + "   DiskAllocationType (t) = 0\n" + "   DiskStoragePolicyID" + kNull +
                "   DiskStoragePolicyName" + kNull + "   DisplayedName" + kNull +
                "   Enabled (b) = 0\n"
                "   ExactMemorySize (b) = 0\n"
                "   FlavorID" +
                kNull + "   InfrastructureType (Common::String) = \n" + "   MemorySize" + kNull +
                "   NetworkAdapters (Array)\n"
                "     [IsContainer (Common::String) = vector]\n"
                "   ProjectID" +
                kNull + "   ResourcePoolID" + kNull +
                "   Schedule (Composite)\n"
                "     [Is (Common::String) = PolicyManagement::StartupEvents]\n"
                "     [Version (y) = 11]\n"
                "     AfterApplyingRetentionRules (b) = 0\n"
                "     AfterBackups (Array)\n"
                "       [IsContainer (Common::String) = vector]\n"
                "     AfterDifferentialBackup (b) = 0\n"
                "     AfterFullBackup (b) = 0\n"
                "     AfterIncrementalBackup (b) = 0\n"
                "     AfterTransactionLogsBackup (b) = 0\n"
                "     OnSchedule (b) = 0\n"
                "     Schedule (Composite)\n"
                "       [Is (Common::String) = ScheduleManagement::Schedule]\n"
                "       [Version (y) = 7]\n"
                "       Alarms (Array)\n"
                "         [IsContainer (Common::String) = list]\n"
                "       Conditions (Array)\n"
                "         [IsContainer (Common::String) = list]\n"
                "       MaxDelayPeriod (x) = -1\n"
                "       MaxRetries (j) = 0\n"
                "       PreventFromSleeping (b) = 1\n"
                "       RetryPeriod (x) = 0\n"
                "       Type (j) = 0\n"
                "       Unique (b) = 0\n"
                "       WaitActionType (j) = 2\n"
                "   TargetHost (Common::String) = \n"
                "   TargetHostAccount (Composite)\n"
                "     [Is (Common::String) = AccessManagement::Logon]\n"
                "     [Version (y) = 1]\n"
                "     Password (Common::String) = \n"
                "     UserName (Common::String) = \n"
                "   TargetHostCertificate" +
                kNull + "   UseBackupAgent (b) = 0\n" + "   VCenterFolder" + kNull +
                "   VirtualMachineName (Common::String) = \n"
                "     [TemplateInstantiation (NIL)]\n"
                "   VirtualServerHost" +
                kNull +
                "   VirtualServerHostKey (Composite)\n"
                "     [Is (Common::String) = Vesk::Qeb::ItemKey]\n"
                "     [PrimaryKey (NIL)]\n"
                "     [Version (y) = 1]\n"
                "     ItemType (Common::String) = \n"
                "     LocalID (Common::String) = \n"
                "   VirtualServerStorage (Common::String) = \n"
                "   VirtualServerStorageCreds" +
                kNull +
                "   VirtualServerStorageType (j) = 0\n"
                "   VirtualServerType (t) = 0\n");
}

// A null optional still has a Value, which is the default of its type. The reader tests below
// depend on this: after a reset they expect IsNull together with 0 or an empty text, not the
// earlier value.
TEST(ConversionToVMInfo, TheDefaultsHoldValuesBehindTheirNullOptionals) {
  const ConversionToVMInfo info;
  EXPECT_TRUE(info.CpuCount.IsNull);
  EXPECT_EQ(info.CpuCount.Value, 0u);
  EXPECT_TRUE(info.VCenterFolder.IsNull);
  EXPECT_EQ(info.VCenterFolder.Value, u"");
  EXPECT_TRUE(info.TargetHostCertificate.IsNull);
  EXPECT_TRUE(info.TargetHostCertificate.Value.empty());
  EXPECT_EQ(info.Schedule.Schedule.MaxDelayPeriod, -1);
  EXPECT_EQ(info.Schedule.Schedule.WaitActionType, 2u);
  EXPECT_TRUE(info.Schedule.Schedule.PreventFromSleeping);
}

// The writer's calls in order: the modules where the flag word changes, type records, the one
// field trait, the kinds of the codes, the list forms and the obscured certificate keys.
TEST(ConversionToVMInfo, WritesItsFieldsInOrderWithModulesAndKinds) {
  // Needed before the write, since the expected certificate blob was made with the test key.
  SerializeTest::UseTestObscurerSettings();
  TreeSerializer s;
  s << FilledInfo();
  const std::string tree = s.Tree();
  // The text is split at this key, and its body is not compared. The comma before the closing
  // bracket stands for a second trait, whose value is empty.
  const size_t key_at = tree.find(" VirtualServerHostKey^1<Vesk::Qeb::ItemKey,>{");
  ASSERT_NE(key_at, std::string::npos) << tree;
  EXPECT_EQ(tree.substr(0, key_at),
            "Schedule^11<PolicyManagement::StartupEvents>{AfterFullBackup:bool=1 AfterIncrementalBackup:bool=0 "
            "AfterDifferentialBackup:bool=0 AfterTransactionLogsBackup:bool=1 AfterApplyingRetentionRules:bool=0 "
            "OnSchedule:bool=1 Schedule^7<ScheduleManagement::Schedule>{Alarms{list{}} Conditions{list{}} "
            "MaxDelayPeriod:i64=-1 RetryPeriod:i64=0 MaxRetries:u32=0 WaitActionType:u32=2 Unique:bool=0 "
            "PreventFromSleeping:bool=1 Type:u32=0} AfterBackups{vector{item<PolicyManagement::BackupKind>{Type:u32=1 "
            "Format:u32=2} item<PolicyManagement::BackupKind>{Type:u32=3 Format:u32=4}}}} "
            "TargetHost:text=esx1 TargetHostAccount^1<AccessManagement::Logon>{UserName:text=root Password:text=pw-host} "
            "VirtualServerType:u16=65535 VirtualServerStorage:text=datastore1 "
            "VirtualMachineName[TemplateInstantiation]:text=vm-replica "
            "CpuCount{optional_type{is_null:bool=0 value:u32=4}} MemorySize{optional_type{is_null:bool=0 value:u32=8192}} "
            "VCenterFolder{optional_type{is_null:bool=0 value:text=/dc/vm}} "
            "VirtualServerStorageCreds{optional_type{is_null:bool=0 value^1<AccessManagement::Logon>{UserName:text=nas "
            "Password:text=pw-storage}}} "
            "TargetHostCertificate{optional_type{is_null:bool=0 value{vector{"
            "item^3<SecurityManagement::X509Certificate>{Body:blob=3082 Key[Obscured]:blob=92127a104e2cd15e5660} "
            "item^3<SecurityManagement::X509Certificate>{Body:blob=31 Key[Obscured]:blob=}}}}} "
            "VirtualServerHost{optional_type{is_null:bool=0 value:text=vcenter}} Enabled:bool=1 "
            "ResourcePoolID{optional_type{is_null:bool=0 value:text=pool}} "
            "DisplayedName{optional_type{is_null:bool=0 value:text=Nightly}} ExactMemorySize:bool=1 "
            "DiskAllocationType:u16=2 NetworkAdapters{vector{item^17<MigrationManagement::NetworkAdapter>{Type:u32=2 "
            "NetworkName:text=lan Connected:bool=0 Properties{map{item{first:text=mac second:text=00:11}}}}}} "
            "AgentIDs{list{item:guid=8F01AC13-F59E-4851-9204-DE1FD77E36B4 "
            "item:guid=1F2E3D4C-0000-4000-8000-00000000000A}}");
  // The search starts at key_at, so it finds the brace that closes the item key. The + 2 below
  // skips that brace and the space, and the compared text begins with "InfrastructureType".
  const size_t after_key = tree.find("} InfrastructureType", key_at);
  ASSERT_NE(after_key, std::string::npos) << tree;
  EXPECT_EQ(tree.substr(after_key + 2),
            "InfrastructureType:text=vsphere UseBackupAgent:bool=1 VirtualServerStorageType:u32=4000000000 "
            "ProjectID{optional_type{is_null:bool=0 value:text=p}} FlavorID{optional_type{is_null:bool=0 value:text=f}} "
            "DiskStoragePolicyID{optional_type{is_null:bool=0 value:text=gold}} "
            "DiskStoragePolicyName{optional_type{is_null:bool=0 value:text=Gold}}");
  // Nested objects set the flag word to 11, 7, 1, 3 and 17 on the way; each has to restore it, or
  // the next sibling would be written with a wrong or missing module. Depth 0 means that every
  // object begun was also ended.
  EXPECT_EQ(s.GetFlags(), 0u);
  EXPECT_EQ(s.Depth(), 0);
}

// With true the recorder receives whole containers, so a list appears as "AgentIDs:list{...}" and
// its items carry neither type record nor module. The key trait "Obscured" and the obscured bytes
// must still come through on this path.
TEST(ConversionToVMInfo, AContainerAwareSerializerGetsTheThreeVectorsAndTheList) {
  SerializeTest::UseTestObscurerSettings();
  ConversionToVMInfo info;
  info.Schedule.AfterBackups = {{5, 6}};
  info.TargetHostCertificate.Set({X509Certificate{{0x30}, kPlainKey}});
  info.NetworkAdapters = {{1, u"wan", true, {}}};
  info.AgentIDs = {GuidOf(kAgent1)};
  TreeSerializer s(true);
  s << info;
  const std::string tree = s.Tree();
  // Returns the text from the first match of `from` up to the next `to`. If `from` is absent the
  // result is "(missing)", which fails the comparison with a readable message; if `to` is absent
  // the rest of the tree is returned.
  const auto segment = [&](const std::string& from, const std::string& to) {
    const size_t start = tree.find(from);
    return start == std::string::npos ? std::string("(missing)") : tree.substr(start, tree.find(to, start) - start);
  };
  // The brace in the end marker closes the Schedule object around the list, so it is left out of
  // the compared text.
  EXPECT_EQ(segment("AfterBackups", "} TargetHost:"), "AfterBackups:vector{item{Type:u32=5 Format:u32=6}}");
  EXPECT_EQ(segment("TargetHostCertificate", " VirtualServerHost{"),
            "TargetHostCertificate{optional_type{is_null:bool=0 value:vector{item{Body:blob=30 "
            "Key[Obscured]:blob=92127a104e2cd15e5660}}}}");
  EXPECT_EQ(segment("NetworkAdapters", " AgentIDs"),
            "NetworkAdapters:vector{item{Type:u32=1 NetworkName:text=wan Connected:bool=1 Properties:map{}}}");
  EXPECT_EQ(segment("AgentIDs", " VirtualServerHostKey"), "AgentIDs:list{item:guid=1F2E3D4C-0000-4000-8000-00000000000A}");
}

// The certificate key is obscured in the unit, under its "Obscured" trait, and plain in memory.
TEST(ConversionToVMInfo, CertificateKeysAreObscuredInTheUnitAndReadBackPlain) {
  SerializeTest::UseTestObscurerSettings();
  ConversionToVMInfo info;
  info.TargetHostCertificate.Set({X509Certificate{{0x30, 0x82}, kPlainKey}});
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(info, Factory());
  // Writing must obscure a copy: the record passed in still has its plain key afterwards.
  EXPECT_EQ(info.TargetHostCertificate.Value[0].Key, kPlainKey);
  // In the unit form the optional adds no level of its own, so the path goes from the field
  // straight to list index 0 and then to Key.
  const Lyx::View::Unit* key = Lyx::Util::FindUnitByPath(u".TargetHostCertificate.0.Key", unit.get());
  ASSERT_NE(key, nullptr) << ConvertToUtf8(Lyx::Util::ToString(*unit));
  const Lyx::ByteArray* stored = Lyx::Util::GetValue<Lyx::ByteArray>(*key);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, kObscuredKey);
  EXPECT_TRUE(Lyx::Util::HasTrait(*key, Lyx::StaticName("Obscured")));
  const Lyx::View::Unit* item = Lyx::Util::FindUnitByPath(u".TargetHostCertificate.0", unit.get());
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*item, Lyx::StaticName("Is"), u"SecurityManagement::X509Certificate"));
  // Reading has to undo the obscuring, with the same settings still in force. The stored bytes
  // were checked above, so a match here cannot come from a key that was written plain.
  ConversionToVMInfo read;
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  ASSERT_FALSE(read.TargetHostCertificate.IsNull);
  EXPECT_EQ(read.TargetHostCertificate.Value, (std::vector<X509Certificate>{{{0x30, 0x82}, kPlainKey}}));
}

TEST(ConversionToVMInfo, PrintingShowsNoPasswordAndNoKey) {
  SerializeTest::UseTestObscurerSettings();
  ConversionToVMInfo info = FilledInfo();
  // Readable characters, so that a key printed as text would be found by the search below.
  info.TargetHostCertificate.Value[0].Key = {'k', 'e', 'y', '-', 's', 'e', 'c', 'r', 'e', 't'};
  const std::string printed = ::testing::PrintToString(info);
  EXPECT_THAT(printed, ::testing::Not(::testing::HasSubstr("pw-")));
  EXPECT_THAT(printed, ::testing::Not(::testing::HasSubstr("key-secret")));
  // The user name is still printed, which shows that the masking is per field and that the output
  // is not simply empty.
  EXPECT_THAT(printed, ::testing::HasSubstr("root"));
  size_t masked_passwords = 0;
  // Each search starts one character after the last match, so the loop ends once no further match
  // is found.
  for (size_t at = printed.find("Password (Common::String) = ***"); at != std::string::npos;
       at = printed.find("Password (Common::String) = ***", at + 1)) {
    ++masked_passwords;
  }
  // One password is in TargetHostAccount and the other inside the optional
  // VirtualServerStorageCreds, so masking has to reach into optionals too.
  EXPECT_EQ(masked_passwords, 2u) << printed;
  EXPECT_THAT(printed, ::testing::HasSubstr("Key (Blob) = ***")) << printed;
}

// Readers over the plain interface: each case reads a tree into a record that held other
// values and checks the fields the case is about.
TEST(ConversionToVMInfo, ReaderResetsOptionalsAndListsOnlyOnceEntered) {
  // One of the certificate cases below reads an obscured key and expects kPlainKey.
  SerializeTest::UseTestObscurerSettings();
  // The check is a function because each case looks at other fields; name goes into the trace, so
  // a failure tells which case it was.
  struct Case {
    const char* name;
    const char* tree;
    std::function<void(const ConversionToVMInfo&)> check;
  };
  const Case cases[] = {
      {"is_null true with a value reads null", "CpuCount{optional_type{is_null:bool=1 value:u32=9}}",
       [](const ConversionToVMInfo& r) {
         // is_null decides: the 9 beside it is ignored, and the old 7 is replaced by the default
         // 0.
         EXPECT_TRUE(r.CpuCount.IsNull);
         EXPECT_EQ(r.CpuCount.Value, 0u);
       }},
      {"a value that fails leaves the optional null with its default",
       "MemorySize{optional_type{is_null:bool=0 value:text=x}} VCenterFolder{optional_type{is_null:bool=0}}",
       [](const ConversionToVMInfo& r) {
         // Two ways to fail: a text where a number is expected, and no value at all. Both say
         // is_null false, yet the optional ends up null, as it was reset on entry and nothing was
         // read afterwards.
         EXPECT_TRUE(r.MemorySize.IsNull);
         EXPECT_EQ(r.MemorySize.Value, 0u);
         EXPECT_TRUE(r.VCenterFolder.IsNull);
         EXPECT_EQ(r.VCenterFolder.Value, u"");
       }},
      {"an optional without optional_type keeps its value", "CpuCount{other{}} MemorySize:u32=1",
       [](const ConversionToVMInfo& r) {
         // The reset happens only after optional_type is entered. CpuCount has a child of another
         // name and MemorySize is a plain number, so both keep the 7 set before the read.
         EXPECT_EQ(r.CpuCount, Core::Optional<uint32_t>(7));
         EXPECT_EQ(r.MemorySize, Core::Optional<uint32_t>(7));
       }},
      {"a missing TargetHost keeps its value and later fields read", "VirtualServerType:u16=3 Enabled:bool=1",
       [](const ConversionToVMInfo& r) {
         // Fields are looked up by name, so one that is absent neither stops the reader nor clears
         // the old value.
         EXPECT_EQ(r.TargetHost, u"old");
         EXPECT_EQ(r.VirtualServerType, 3);
         EXPECT_TRUE(r.Enabled);
       }},
      {"two GUID items then another child give exactly two GUIDs",
       "AgentIDs{list{item:guid=1F2E3D4C-0000-4000-8000-00000000000A item:guid=8F01AC13-F59E-4851-9204-DE1FD77E36B4 "
       "other:u32=1}}",
       [](const ConversionToVMInfo& r) {
         // The old list held kAgent2 alone; the new one holds the two ids in the order of the
         // tree, and the child that is not an item ends the list.
         EXPECT_EQ(r.AgentIDs, (std::list<Common::Guid>{GuidOf(kAgent1), GuidOf(kAgent2)}));
       }},
      {"AgentIDs under vector are not read", "AgentIDs{vector{item:guid=1F2E3D4C-0000-4000-8000-00000000000A}}",
       [](const ConversionToVMInfo& r) { EXPECT_EQ(r.AgentIDs, (std::list<Common::Guid>{GuidOf(kAgent2)})); }},
      {"a value without a readable vector leaves no certificate",
       "TargetHostCertificate{optional_type{is_null:bool=0 value{other{}}}}",
       [](const ConversionToVMInfo& r) {
         // Here optional_type was entered, so the old certificate is already gone when the value
         // turns out to be unreadable.
         EXPECT_TRUE(r.TargetHostCertificate.IsNull);
         EXPECT_TRUE(r.TargetHostCertificate.Value.empty());
       }},
      {"an item that cannot be entered drops every certificate read",
       "TargetHostCertificate{optional_type{is_null:bool=0 value{vector{item{Body:blob=31 "
       "Key:blob=92127a104e2cd15e5660} item:u32=1}}}}",
       [](const ConversionToVMInfo& r) {
         // The first item is complete, but the second is a number and not an object. The whole
         // value counts as failed, so not even the first certificate stays.
         EXPECT_TRUE(r.TargetHostCertificate.IsNull);
         EXPECT_TRUE(r.TargetHostCertificate.Value.empty());
       }},
      {"certificates read whole replace the old ones",
       "TargetHostCertificate{optional_type{is_null:bool=0 value{vector{item{Body:blob=31 "
       "Key:blob=92127a104e2cd15e5660} item{Body:blob=32}}}}}",
       [](const ConversionToVMInfo& r) {
         // The obscured bytes in the tree come back as kPlainKey, and the second item, which has
         // no Key, gets an empty one.
         EXPECT_FALSE(r.TargetHostCertificate.IsNull);
         EXPECT_EQ(r.TargetHostCertificate.Value,
                   (std::vector<X509Certificate>{{{0x31}, kPlainKey}, {{0x32}, {}}}));
       }},
      {"an adapter without Connected is connected; an item that cannot be entered ends the list, the "
       "default element appended for it staying",
       "NetworkAdapters{vector{item{Type:u32=4 NetworkName:text=lan} item:u32=1 item{Type:u32=5}}}",
       [](const ConversionToVMInfo& r) {
         // A plain list differs from the optional one above: what was read before the failure
         // stays. The element for the bad item had been appended before the attempt to enter it,
         // hence the default entry at the end, and the item with Type 5 is never reached.
         EXPECT_EQ(r.NetworkAdapters,
                   (std::vector<MigrationManagement::NetworkAdapter>{{4, u"lan", true, {}}, {0, u"", true, {}}}));
       }},
      {"a kind without Format reads Format 0",
       "Schedule{AfterBackups{vector{item{Type:u32=8} item{Format:u32=9}}}}",
       [](const ConversionToVMInfo& r) {
         // A field missing from an item is 0 and not taken from the item before: 8 without a
         // Format gives {8, 0}, and 9 without a Type gives {0, 9}.
         EXPECT_EQ(r.Schedule.AfterBackups, (std::vector<BackupKind>{{8, 0}, {0, 9}}));
         // OnSchedule is not in the tree, so entering the Schedule object did not reset its other
         // fields.
         EXPECT_TRUE(r.Schedule.OnSchedule);
       }},
      {"a list node without items empties the list", "Schedule{AfterBackups{vector{}}} NetworkAdapters{vector{}}",
       [](const ConversionToVMInfo& r) {
         // Entering "vector" is enough to clear the list, even if no item follows. The next case
         // has "list" instead, which is not entered, so the old adapter remains.
         EXPECT_TRUE(r.Schedule.AfterBackups.empty());
         EXPECT_TRUE(r.NetworkAdapters.empty());
       }},
      {"a list node of another name keeps the list", "NetworkAdapters{list{item{Type:u32=4}}}",
       [](const ConversionToVMInfo& r) { EXPECT_EQ(r.NetworkAdapters.size(), 1u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each case, filled with values that are neither the defaults nor in the
    // trees, so that kept, reset and newly read fields can be told apart.
    ConversionToVMInfo read;
    read.TargetHost = u"old";
    read.CpuCount.Set(7);
    read.MemorySize.Set(7);
    read.VCenterFolder.Set(u"old");
    read.TargetHostCertificate.Set({X509Certificate{{0xee}, {0xee}}});
    read.AgentIDs = {GuidOf(kAgent2)};
    read.NetworkAdapters = {{9, u"old", false, {}}};
    read.Schedule.OnSchedule = true;
    read.Schedule.AfterBackups = {{9, 9}};
    TreeDeserializer d(c.tree);
    d >> read;
    c.check(read);
    // The reader must leave each object it entered, also when a field in it failed; otherwise the
    // fields after it would be searched for at the wrong level.
    EXPECT_EQ(d.Depth(), 0u);
  }
}

// "is_null" true beside a "value" in the unit form reads null too.
TEST(ConversionToVMInfo, AUnitWithIsNullAndAValueReadsNull) {
  // In a unit is_null is a trait beside the value, not a child as in the trees above, so the same
  // rule is checked here on the other path.
  ConversionToVMInfo written;
  written.CpuCount.Set(3);
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(written, Factory());
  Lyx::Construction::Unit* cpu_count = Lyx::Util::FindUnitByPath(u".CpuCount", unit.get());
  ASSERT_NE(cpu_count, nullptr);
  const Lyx::StaticName is_null("is_null");
  // The false written for CpuCount is taken off first, so the one is_null left on the unit is the
  // true added next.
  Lyx::Util::RemoveTrait(*cpu_count, is_null);
  Lyx::Util::AddTrait(*cpu_count, is_null, Factory().CreateBoolean(true), Factory());
  ConversionToVMInfo read;
  // Three outcomes can be told apart: 7 would mean that the field was not touched, 3 that the
  // value was read in spite of is_null, and 0 that it was reset, as expected.
  read.CpuCount.Set(7);
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  EXPECT_TRUE(read.CpuCount.IsNull);
  EXPECT_EQ(read.CpuCount.Value, 0u);
}

TEST(ConversionToVMInfo, AFilledRecordReadsBackEqual) {
  // Needed for the certificate key, which is obscured on writing and has to be turned back on
  // reading.
  SerializeTest::UseTestObscurerSettings();
  const ConversionToVMInfo info = FilledInfo();
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(info, Factory());
  // Starts from defaults, so a field that the reader skips stays different from FilledInfo and
  // fails the comparison, provided FilledInfo set it.
  ConversionToVMInfo read;
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  EXPECT_EQ(read, info);
}

TEST(PolicyRecords, AreTheirNamesAndOnlyVirtualMachineNameHasFieldTraits) {
  const std::pair<const Serialization::MetaInfo*, const char*> cases[] = {
      {&Serialization::GetMetaInfo<BackupKind>(), "PolicyManagement::BackupKind"},
      {&Serialization::GetMetaInfo<StartupEvents>(), "PolicyManagement::StartupEvents"},
      {&Serialization::GetMetaInfo<ConversionToVMInfo>(), "PolicyManagement::ConversionToVMInfo"},
      {&Serialization::GetMetaInfo<ArchiveValidationInfo>(), "PolicyManagement::ArchiveValidationInfo"},
  };
  for (const auto& [record, name] : cases) {
    SCOPED_TRACE(name);
    // The checks below go through the pointer, so the test ends here if a record is null.
    ASSERT_NE(*record, nullptr);
    ASSERT_EQ((*record)->size(), 1u);
    EXPECT_STREQ((*record)->at(0).Name, "Is");
    EXPECT_STREQ((*record)->at(0).ValueKind, "StringValue");
    EXPECT_STREQ((*record)->at(0).Value, name);
  }
  // Field traits belong to a field of the table, unlike the type records above, which belong to a
  // type.
  const Serialization::FieldMetaInfoMap& traits = Serialization::Table<ConversionToVMInfo>::FieldTraits();
  EXPECT_EQ(traits.Size(), 1u);
  const Serialization::MetaInfo& name_traits = traits.Find("VirtualMachineName");
  ASSERT_NE(name_traits, nullptr);
  ASSERT_EQ(name_traits->size(), 1u);
  EXPECT_STREQ(name_traits->at(0).Name, "TemplateInstantiation");
  EXPECT_STREQ(name_traits->at(0).ValueKind, "NilValue");
  // A NIL trait still has a text, an empty one; a null pointer would fail this comparison.
  EXPECT_STREQ(name_traits->at(0).Value, "");
  // Find gives null for a field without traits. The second trait seen on this key in the written
  // tree is therefore not one of this table's field traits.
  EXPECT_EQ(traits.Find("VirtualServerHostKey"), nullptr);
}

TEST(ArchiveValidationInfo, WritesItsScheduleInFullAndTheScopeAsADword) {
  ArchiveValidationInfo info;
  info.AfterIncrementalBackup = true;
  // The largest 32-bit value, so a narrower or signed write would change the number.
  info.ValidationScope = 4294967295u;
  info.AfterBackups = {{7, 1}};
  TreeSerializer s;
  s << info;
  // The record is streamed without an object around it, so the flag word is still 0 at the list
  // and the item carries ^11. Inside StartupEvents, which has set 11 already, the same item type
  // is written without a module.
  EXPECT_EQ(s.Tree(),
            "AfterFullBackup:bool=0 AfterIncrementalBackup:bool=1 AfterDifferentialBackup:bool=0 "
            "AfterTransactionLogsBackup:bool=0 AfterApplyingRetentionRules:bool=0 OnSchedule:bool=0 "
            "ValidationSchedule^7<ScheduleManagement::Schedule>{Alarms{list{}} Conditions{list{}} MaxDelayPeriod:i64=-1 "
            "RetryPeriod:i64=0 MaxRetries:u32=0 WaitActionType:u32=2 Unique:bool=0 PreventFromSleeping:bool=1 "
            "Type:u32=0} ValidationScope:u32=4294967295 "
            "AfterBackups{vector{item^11<PolicyManagement::BackupKind>{Type:u32=7 Format:u32=1}}}");
  // The same text is read back, which also shows that the reader accepts module marks and type
  // records.
  ArchiveValidationInfo read;
  TreeDeserializer d(s.Tree());
  d >> read;
  EXPECT_EQ(read, info);
}

TEST(ArchiveValidationInfo, ReaderClearsAfterBackupsAndKeepsWhatFails) {
  // scope and kinds are the values expected after the read; 9 and {9, 9} are those set before it
  // and so mean that the field was kept.
  struct Case {
    const char* tree;
    uint32_t scope;
    std::vector<BackupKind> kinds;
  };
  // Entering "vector" clears the list, even with no item in it or with a child of another name. A
  // scope of the wrong width, u16, is not converted and leaves 9, and a list node other than
  // "vector" leaves {9, 9}. In the last case the second item can be entered but its Type is a
  // text, so the element appended for it stays as {0, 0}.
  const Case cases[] = {
      {"AfterBackups{vector{}}", 9, {}},
      {"AfterBackups{vector{other:u32=1}} ValidationScope:u32=3", 3, {}},
      {"ValidationScope:u16=3 AfterBackups{other{}}", 9, {{9, 9}}},
      {"AfterBackups{vector{item{Type:u32=1 Format:u32=2} item{Type:text=x}}}", 9, {{1, 2}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    ArchiveValidationInfo read;
    read.ValidationScope = 9;
    read.AfterBackups = {{9, 9}};
    TreeDeserializer d(c.tree);
    d >> read;
    EXPECT_EQ(read.ValidationScope, c.scope);
    EXPECT_EQ(read.AfterBackups, c.kinds);
  }
}

}  // namespace
