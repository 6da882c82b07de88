// The registry node tree: deep chains of nodes.
#include "core/common/registry/linux/reg_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/common/registry/linux/reg_linux.h"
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

}  // namespace
}  // namespace RegistryTests
