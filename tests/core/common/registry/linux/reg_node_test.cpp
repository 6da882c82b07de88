// The registry node tree: deep chains of nodes, and deletions through a holder that stood on an
// entry which another caller deleted meanwhile.
#include "core/common/registry/linux/reg_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/common/registry/linux/reg_file.h"
#include "core/common/registry/linux/reg_linux.h"
#include "fuzz/registry_file_property.h"
#include "tests/support/error_matchers.h"

namespace RegistryTests {
namespace {

using Registry::Sort;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

// A store that lists nothing and nests without bound: each key made below it is another one.
class BoundlessItem : public Registry::Item {
 public:
  std::unique_ptr<Registry::ItemIterator> CreateIterator() override { return std::make_unique<NothingListed>(); }
  std::unique_ptr<Registry::ItemProps> GetProps() override { return nullptr; }
  void Discard() override {}
  Common::Error CreateSubitem(Sort, const Common::String&, std::unique_ptr<Registry::Item>& out) override {
    out = std::make_unique<BoundlessItem>();
    return Common::Success;
  }

 private:
  class NothingListed : public Registry::ItemIterator {
   public:
    void Next() override {}
    bool IsValid() override { return false; }
    Common::String GetName() override { return Common::String(); }
    Sort GetSort() override { return Sort::KEY; }
    Common::Error CreateItem(std::unique_ptr<Registry::Item>&) override { return Common::Success; }
    Common::Error Delete() override { return Common::Success; }
  };
};

TEST(RegistryNodes, ChainOfTwoHundredThousandKeysIsMadeDeletedAndReleased) {
  constexpr size_t kLevels = 200000;
  Common::String path = u"k";
  for (size_t i = 1; i < kLevels; ++i) path += u"\\k";
  Registry::RegKeyImpl top(std::make_shared<Registry::Node>(u"top", nullptr, std::make_unique<BoundlessItem>()));
  std::unique_ptr<Common::RegKey> deepest;
  ASSERT_THAT(top.CreateSubkey(path.c_str(), deepest), IsSuccess());
  Common::String name;
  ASSERT_THAT(deepest->GetName(name), IsSuccess());
  EXPECT_EQ(name, u"k");
  deepest.reset();  // the whole chain ends here
  ASSERT_THAT(top.CreateSubkey(path.c_str(), deepest), IsSuccess());
  ASSERT_THAT(top.DeleteSubkey(u"K"), IsSuccess());
  std::unique_ptr<Common::RegKey> below;
  EXPECT_THAT(deepest->CreateSubkey(u"x", below), HasCode(Common::RegistryError::kItemDeleted));
  deepest.reset();
  std::unique_ptr<Common::RegKey> again;
  EXPECT_THAT(top.OpenSubkey(u"k", again), HasCode(Common::RegistryError::kKeyNotFound));
}

// Makes a value or a subkey `name` below `key` and hands out a handle that keeps its node.
std::shared_ptr<Common::RegistryObject> Make(Common::RegKey& key, Sort sort, const char16_t* name) {
  if (sort == Sort::VALUE) {
    std::unique_ptr<Common::RegValue> value;
    EXPECT_THAT(key.CreateValue(name, value), IsSuccess());
    if (value) {
      EXPECT_THAT(value->SetValue(uint32_t{7}), IsSuccess());
    }
    return value;
  }
  std::unique_ptr<Common::RegKey> subkey;
  EXPECT_THAT(key.CreateSubkey(name, subkey), IsSuccess());
  return subkey;
}

Common::Error Delete(Common::RegKey& key, Sort sort, const char16_t* name) {
  return sort == Sort::VALUE ? key.DeleteValue(name) : key.DeleteSubkey(name);
}

// Whether a handle made by Make still reaches a live entry.
bool StillReaches(Common::RegistryObject& handle, Sort sort) {
  if (sort == Sort::VALUE) {
    Common::RegValueData read;
    return static_cast<Common::RegValue&>(handle).GetValue(read).IsSuccess() && read == Common::RegValueData(uint32_t{7});
  }
  std::unique_ptr<Common::RegKey> below;
  return static_cast<Common::RegKey&>(handle).CreateSubkey(u"below", below).IsSuccess();
}

TEST(RegistryNodes, DeletionThroughAHolderWhoseEntryWentDeletesNothingElse) {
  for (const Sort sort : {Sort::VALUE, Sort::KEY}) {
    SCOPED_TRACE(static_cast<int>(sort));
    RegistryFuzz::Disk disk;
    auto node = std::make_shared<Registry::Node>(
        u"file", nullptr,
        std::make_unique<Registry::FileItem>(std::make_unique<RegistryFuzz::MemoryAccessor>(disk), u"file"));
    Registry::RegKeyImpl key(node);
    Make(key, sort, u"A");
    // One caller found A; another deleted it, and a third made C, whose element may take the
    // memory A's had.
    std::unique_ptr<Registry::IteratorHolder> first = Registry::FindItem(node, sort, u"A");
    ASSERT_TRUE(first);
    ASSERT_THAT(Delete(key, sort, u"A"), IsSuccess());
    std::shared_ptr<Common::RegistryObject> made = Make(key, sort, u"C");
    ASSERT_TRUE(made);
    EXPECT_THAT(Registry::DeleteAt(*first), HasCode(Common::RegistryError::kElementNotChild));
    EXPECT_TRUE(StillReaches(*made, sort));
    EXPECT_THAT(Delete(key, sort, u"C"), IsSuccess());
    EXPECT_THAT(Delete(key, sort, u"A"),
                HasCode(sort == Sort::VALUE ? Common::RegistryError::kValueNotFound : Common::RegistryError::kKeyNotFound));
  }
}

}  // namespace
}  // namespace RegistryTests
