// Settings read as 32-bit numbers from registry files below a scratch base.
#include "core/common/registry/helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/core/common/registry/linux/registry_fixture.h"

namespace RegistryTests {
namespace {

using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;

// Runs RegistryReadValue on files of the scratch base by handing it a reader of its own. That
// reader opens the root through the fixture, then the subkey, then the value, and the first error
// on this path ends it. The tests store a value with SetInNewInstance, which names keys below the
// brand key, and read it back by the full path. They preset the result to 7 to see that a failed
// read leaves it alone.
class RegistryReadValueTest : public RegistryTest {
 protected:
  // Reads from a new instance below the scratch base, as ReadRegistryValue reads below its own.
  Common::RegistryValueReader Reader() {
    return [this](uintptr_t root, const char16_t* path, const char16_t* name, Common::RegValueData& value, uint8_t) {
      std::unique_ptr<Common::RegKey> top = Open(root);
      std::unique_ptr<Common::RegKey> key;
      Common::Error error = top->OpenSubkey(path, key);
      if (error.IsFailure()) return error;
      return Common::ReadValue(*key, name, value);
    };
  }
  Common::Error Read(const char16_t* name, uint32_t& value) {
    return Common::RegistryReadValue(Common::kHkeyLocalMachine, u"Software\\Brimtel\\Jobs\\Limits", name, value, 0,
                                     Reader());
  }
};

TEST_F(RegistryReadValueTest, ADwordReads) {
  // 4000000000 is above the signed 32-bit maximum, so a detour through a signed number would show.
  // The value is stored as Count and found as count.
  SetInNewInstance(u"Jobs\\Limits", u"Count", uint32_t{4000000000u});
  uint32_t value = 7;
  EXPECT_THAT(Read(u"count", value), IsSuccess());
  EXPECT_EQ(value, 4000000000u);
}

TEST_F(RegistryReadValueTest, AValueOfAnotherKindIsRefused) {
  // These hold 700 in other forms: as text, as a list, in 64 bits, and as the bytes BC 02 00 00,
  // which are 0x2BC with the low byte first. None is converted.
  const std::vector<Common::RegValueData> kOthers = {
      Str(u"700"), std::vector<Common::String>{u"700"}, uint64_t{700}, std::vector<uint8_t>{0xBC, 0x02, 0, 0},
      Common::TypedBinary{4, {0xBC, 0x02, 0, 0}}};
  for (size_t i = 0; i < kOthers.size(); ++i) {
    SCOPED_TRACE(i);
    SetInNewInstance(u"Jobs\\Limits", u"Count", kOthers[i]);
    uint32_t value = 7;
    const Common::Error e = Read(u"Count", value);
    EXPECT_THAT(e, HasCode(0x00BE0083u));
    EXPECT_THAT(e, TextIs("The registry value has an unexpected kind."));
    EXPECT_EQ(value, 7u);
  }
}

TEST_F(RegistryReadValueTest, TheReadersErrorComesBackUnchanged) {
  SetInNewInstance(u"Jobs\\Limits", u"Count", uint32_t{5});
  uint32_t value = 7;
  EXPECT_THAT(Read(u"Other", value), HasCode(Common::RegistryError::kValueNotFound));
  // The missing key fails in OpenSubkey, before a value is looked for, and so gives a different
  // code than the missing value above.
  EXPECT_THAT(Common::RegistryReadValue(Common::kHkeyLocalMachine, u"Software\\Brimtel\\Nowhere", u"Count", value, 0,
                                        Reader()),
              HasCode(Common::RegistryError::kKeyNotFound));
  EXPECT_EQ(value, 7u);
}

}  // namespace
}  // namespace RegistryTests
