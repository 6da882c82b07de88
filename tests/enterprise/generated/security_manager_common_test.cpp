// Tests of the certificate record's writer and reader.
#include "enterprise/generated/security_manager_common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/enterprise/serialize/obscurer_test_settings.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/error_matchers.h"

namespace {

using SecurityManagement::X509Certificate;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;

const std::vector<uint8_t> kPlainKey{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

TEST(X509Certificate, KeyIsStoredObscuredAndReadBackPlain) {
  SerializeTest::UseTestObscurerSettings();
  const X509Certificate certificate{{0xab, 0xcd}, kPlainKey};
  TreeSerializer s;
  s << certificate;
  EXPECT_EQ(s.Tree(), "Body:blob=abcd Key[Obscured]:blob=92127a104e2cd15e5660");
  EXPECT_EQ(certificate.Key, kPlainKey);
  X509Certificate read{{1}, {2}};
  TreeDeserializer d(s.Tree());
  d >> read;
  EXPECT_EQ(read, certificate);
  EXPECT_EQ(Serialization::GetMetaInfo<X509Certificate>()->at(0).Value, std::string("SecurityManagement::X509Certificate"));
}

TEST(X509Certificate, MissingFieldsKeepTheirValues) {
  SerializeTest::UseTestObscurerSettings();
  X509Certificate read{{1}, {2}};
  TreeDeserializer d("Body:blob=");
  d >> read;
  EXPECT_EQ(read, (X509Certificate{{}, {2}}));
}

// Without obscurer settings the writer fails and the reader keeps the Key it had: the stored
// bytes are not taken as the key.
[[noreturn]] void WriteAndReadWithoutSettings() {
  unsetenv("BRIMTEL_OBSCURER_SETTINGS");
  TreeSerializer s;
  uint32_t code = 0;
  try {
    s << X509Certificate{{1}, kPlainKey};
  } catch (const Common::Error& e) {
    code = e.GetCode();
  }
  X509Certificate read{{1}, {5}};
  TreeDeserializer d("Body:blob=07 Key:blob=0102");
  d >> read;
  const bool kept = read.Key == std::vector<uint8_t>{5} && read.Body == std::vector<uint8_t>{7};
  std::fprintf(stderr, "code %x depth %d kept %d\n", code, s.Depth(), kept ? 1 : 0);
  std::exit(0);
}

TEST(X509CertificateDeathTest, WithoutObscurerSettingsWriterFailsAndReaderKeepsTheKey) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(WriteAndReadWithoutSettings(), ::testing::ExitedWithCode(0), "code 9c0001 depth 0 kept 1");
}

}  // namespace
