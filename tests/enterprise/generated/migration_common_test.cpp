// Tests of the virtual machine records' writers and readers.
#include "enterprise/generated/migration_common.h"

#include <gtest/gtest.h>

#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

using namespace MigrationManagement;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;

// Checks virtual machine records in both directions and in two output forms: the unit printed as
// text, and the recorder's tree, which keeps the order of the write calls. OneDisk supplies a disk
// with values set in its fields, used for the exact disk text and for the round trip. The reader
// tests feed hand-written trees to a record that already holds values, so a kept field can be told
// from a reset one. The last test checks the type records without writing anything.
VMDisk OneDisk() {
  VMDisk disk;
  disk.Index = 1;
  // 1 << 34 is 17179869184, too large for 32 bits, which is why the expected text has it as u64;
  // the volume's 1 << 33 is 8589934592.
  disk.Size = 1ull << 34;
  disk.Type = 2;
  disk.Volumes = {{u"C", 1ull << 33}};
  disk.AllocationType = 1;
  disk.BusNumber = 3;
  disk.DeviceNumber = 4;
  disk.SectorSize = 4096;
  // One metadata entry: the inner pair is its key, an ID with flags, and the one-byte blob is its
  // value.
  disk.Metadata = {{{"uuid", 5}, {0xab}}};
  disk.Storage = u"datastore1";
  disk.IsBoot = true;
  disk.DeleteOnTermination = true;
  disk.StoragePolicyID = u"gold";
  return disk;
}

TEST(VMConfiguration, TheDefaultConfigurationAsAUnit) {
  // SerializeToUnit puts the record under "Root". An unset optional becomes a NIL unit with
  // is_null as a trait, not a child. "Version" shows up twice for the root: the bracketed trait
  // holds the module number 17, and the last line is the record's own text field, empty by
  // default.
  const std::unique_ptr<Lyx::Construction::Unit> unit =
      Lyx::Serialization::SerializeToUnit(VMConfiguration{}, Lyx::GetDefaultUnitFactory());
  // Properties in name order; words are (t), booleans (b), bytes (y).
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*unit)),
            " Root (Composite)\n"
            "   [Is (Common::String) = MigrationManagement::VMConfiguration]\n"
            "   [Version (y) = 17]\n"
            "   CoreThreads (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n"
            "   Disks (Array)\n"
            "     [IsContainer (Common::String) = vector]\n"
            "   ExtraConfiguration (Array)\n"
            "     [IsContainer (Common::String) = map]\n"
            "   Firmware (t) = 0\n"
            "   FlavorID (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n"
            "   Host (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n"
            "   InventoryPath (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n"
            "   Memory (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n"
            "   Name (Common::String) = \n"
            "   Network (Composite)\n"
            "     [Is (Common::String) = MigrationManagement::NetworkSettings]\n"
            "     [Version (y) = 17]\n"
            "     IsTemplate (b) = 0\n"
            "     NetworkAdapters (Array)\n"
            "       [IsContainer (Common::String) = vector]\n"
            "   ProcessorCores (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n"
            "   Processors (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n"
            "   ProcessorsMax (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n"
            "   ProjectID (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n"
            "   ResourcePoolID (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n"
            "   Storage (Common::String) = \n"
            "   TargetUri (Common::String) = \n"
            "   Type (t) = 23\n"
            "   Version (Common::String) = \n");
}

// The unit form sorts its properties by name and so cannot show the write order; the recorder's
// tree can. Taking the text from ProjectID to its end proves that nothing follows FlavorID.
TEST(VMConfiguration, FlavorIDIsWrittenLast) {
  VMConfiguration configuration;
  configuration.ProcessorsMax.Set(8);
  configuration.FlavorID.Set(u"m5.large");
  TreeSerializer s;
  s << configuration;
  const std::string tree = s.Tree();
  EXPECT_EQ(tree.substr(tree.find(" ProjectID")),
            " ProjectID{optional_type{is_null:bool=1}} ProcessorsMax{optional_type{is_null:bool=0 value:u32=8}} "
            "CoreThreads{optional_type{is_null:bool=1}} FlavorID{optional_type{is_null:bool=0 value:text=m5.large}}");
}

TEST(VMConfiguration, ADiskItemCarriesTheModuleOnlyWhereTheFlagWordChanges) {
  VMConfiguration configuration;
  configuration.Disks = {OneDisk()};
  const std::string disk_body =
      "Index:u32=1 Size:u64=17179869184 Type:u16=2 Volumes{vector{item<MigrationManagement::VMVolume>{Index:text=C "
      "Size:u64=8589934592}}} AllocationType:u16=1 BusNumber:u32=3 DeviceNumber:u32=4 SectorSize:u32=4096 "
      "Metadata{list{item<MigrationManagement::VMDiskMetadata>{Key<MigrationManagement::VMDiskMetadataKey>{"
      "ID:narrow=uuid Flags:u32=5} Value:blob=ab}}} Storage:text=datastore1 IsBoot:bool=1 "
      "DeleteOnTermination:bool=1 StoragePolicyID:text=gold}";
  // flag_word is what the serializer holds before the write. With 17 the disk item matches it and
  // is written without a module; with 1 it differs and the item is marked ^17.
  struct Case {
    uint64_t flag_word;
    std::string disks;
  };
  const Case cases[] = {
      {17, "Disks{vector{item<MigrationManagement::VMDisk>{" + disk_body + "}}"},
      {1, "Disks{vector{item^17<MigrationManagement::VMDisk>{" + disk_body + "}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag_word);
    TreeSerializer s;
    s.SetFlags(c.flag_word);
    s << configuration;
    const std::string tree = s.Tree();
    const size_t start = tree.find("Disks{");
    ASSERT_NE(start, std::string::npos);
    // Cuts out the text between two neighbouring keys. The space before TargetUri belongs to the
    // separator, so it stays out of the compared part.
    EXPECT_EQ(tree.substr(start, tree.find(" TargetUri") - start), c.disks);
    // The write may change the flag word for nested items, but must put back the value it started
    // with.
    EXPECT_EQ(s.GetFlags(), c.flag_word);
  }
}

TEST(VMConfiguration, AContainerAwareSerializerGetsIterators) {
  VMConfiguration configuration;
  configuration.Disks = {VMDisk{}};
  // Inserted as b then a, but expected as a then b, since the map is written in key order.
  configuration.ExtraConfiguration = {{u"b", u"2"}, {u"a", u"1"}};
  // With true the recorder takes whole containers: they appear as "Disks:vector{...}" rather than
  // as nested objects, map entries as key and value, and items without type record or module.
  TreeSerializer s(true);
  s << configuration;
  const std::string tree = s.Tree();
  const size_t start = tree.find("Disks");
  EXPECT_EQ(tree.substr(start, tree.find(" Firmware") - start),
            "Disks:vector{item{Index:u32=0 Size:u64=0 Type:u16=0 Volumes:vector{} AllocationType:u16=0 BusNumber:u32=0 "
            "DeviceNumber:u32=0 SectorSize:u32=0 Metadata:list{} Storage:text= IsBoot:bool=0 "
            "DeleteOnTermination:bool=0 StoragePolicyID:text=}} TargetUri:text= Host{optional_type{is_null:bool=1}} "
            "ExtraConfiguration:map{a:text=1 b:text=2}");
}

TEST(NetworkAdapter, TheFirstOfARepeatedKeyStays) {
  NetworkAdapter adapter;
  // "mac" comes twice, with "one" and then "two". The second pair is dropped without ending the
  // list, so "vlan" after it is still read.
  TreeDeserializer d(
      "Type:u32=2 NetworkName:text=lan Connected:bool=0 Properties{map{item{first:text=mac second:text=one} "
      "item{first:text=mac second:text=two} item{first:text=vlan second:text=7}}}");
  d >> adapter;
  EXPECT_EQ(adapter.Type, 2u);
  EXPECT_EQ(adapter.NetworkName, u"lan");
  EXPECT_FALSE(adapter.Connected);
  EXPECT_EQ(adapter.Properties, (TextMap{{u"mac", u"one"}, {u"vlan", u"7"}}));
}

TEST(NetworkAdapter, AFailingFieldKeepsItsValueAndTheNextIsRead) {
  struct Case {
    const char* tree;
    bool connected;
    TextMap properties;
  };
  // In turn: a Connected of the wrong kind keeps its default, true; a Properties node without
  // "map" inside, or no Properties at all, keeps the old map; an item without "second" adds
  // nothing, while the pair read before it stays. Once "map" is entered the old entry is gone.
  const Case cases[] = {
      {"Connected:u32=0 Properties{map{item{first:text=a second:text=b}}}", true, {{u"a", u"b"}}},
      {"Connected:bool=0 Properties{other{}}", false, {{u"old", u"x"}}},
      {"Connected:bool=0 Other{map{}}", false, {{u"old", u"x"}}},
      {"Properties{map{item{first:text=a second:text=b} item{first:text=c}}}", true, {{u"a", u"b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    NetworkAdapter adapter;
    // The old entry shows whether the reader cleared the map or left it alone.
    adapter.Properties = {{u"old", u"x"}};
    TreeDeserializer d(c.tree);
    d >> adapter;
    EXPECT_EQ(adapter.Connected, c.connected);
    EXPECT_EQ(adapter.Properties, c.properties);
  }
}

TEST(VMConfiguration, AFilledConfigurationReadsBackEqual) {
  VMConfiguration configuration;
  configuration.Type = 5;
  configuration.Name = u"vm";
  configuration.Memory.Set(1ull << 32);
  // The second disk is all defaults, so the round trip covers empty lists and texts beside filled
  // ones.
  configuration.Disks = {OneDisk(), VMDisk{}};
  configuration.ExtraConfiguration = {{u"k", u"v"}};
  configuration.Network.IsTemplate = true;
  configuration.Network.NetworkAdapters = {NetworkAdapter{3, u"wan", false, {{u"p", u"q"}}}};
  configuration.FlavorID.Set(u"f");
  TreeSerializer s;
  s << configuration;
  VMConfiguration read;
  // The reader gets the writer's own text, with the type records and module marks in it, and has
  // to accept both.
  TreeDeserializer d(s.Tree());
  d >> read;
  EXPECT_TRUE(read == configuration);
}

TEST(VMConfiguration, TheSevenRecordsAreTheirNames) {
  const std::pair<const Serialization::MetaInfo*, const char*> cases[] = {
      {&Serialization::GetMetaInfo<VMVolume>(), "MigrationManagement::VMVolume"},
      {&Serialization::GetMetaInfo<VMDiskMetadataKey>(), "MigrationManagement::VMDiskMetadataKey"},
      {&Serialization::GetMetaInfo<VMDiskMetadata>(), "MigrationManagement::VMDiskMetadata"},
      {&Serialization::GetMetaInfo<VMDisk>(), "MigrationManagement::VMDisk"},
      {&Serialization::GetMetaInfo<NetworkAdapter>(), "MigrationManagement::NetworkAdapter"},
      {&Serialization::GetMetaInfo<NetworkSettings>(), "MigrationManagement::NetworkSettings"},
      {&Serialization::GetMetaInfo<VMConfiguration>(), "MigrationManagement::VMConfiguration"},
  };
  for (const auto& [record, name] : cases) {
    SCOPED_TRACE(name);
    // The record is dereferenced in the lines below, so a null one must end the test here.
    ASSERT_NE(*record, nullptr);
    ASSERT_EQ((*record)->size(), 1u);
    EXPECT_STREQ((*record)->at(0).Name, "Is");
    EXPECT_STREQ((*record)->at(0).Value, name);
  }
}

}  // namespace
