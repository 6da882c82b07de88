// Obscured texts and byte vectors under the test key, and the current obscurer of a thread.
#include "enterprise/serialize/obscurer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/serialize/detail/obscurer_holder.h"
#include "enterprise/serialize/obscurer_settings.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"
#include "tests/support/error_matchers.h"

namespace Serialization {
namespace {

using TestSupport::HasCode;

// Literal forms under key "0123456789ABCDEF" and prefix "FEDCBA98765".
constexpr char16_t kEmptyForm[] = u"1BM9Ew4plFntB9v5LX0g+Ew/HwHPDw==";
constexpr char16_t kPasForm[] = u"1BM9Ew4plFntB9v5LX0g+Ew/HwHPDwwQrFcamA==";

class ObscurerTest : public ::testing::Test {
 protected:
  void SetUp() override { SerializeTest::UseTestObscurerSettings(); }
  std::unique_ptr<Obscurer> obscurer_ = CreateBlowfishObscurer();
};

TEST_F(ObscurerTest, ObscuresToTheFixedForms) {
  EXPECT_EQ(obscurer_->Obscure(u""), kEmptyForm);
  EXPECT_EQ(obscurer_->Obscure(u"pas"), kPasForm);
  EXPECT_EQ(obscurer_->Obscure(u"pas"), kPasForm);  // no state carried between calls
}

struct UnobscureCase {
  const char* name;
  std::u16string obscured;
  std::u16string plain;
};

TEST_F(ObscurerTest, UnobscuresWhatTheDecoderAccepts) {
  const UnobscureCase cases[] = {
      {"pas", kPasForm, u"pas"},
      {"line breaks and blanks", u"1BM9Ew4plFnt\r\nB9v5LX0g+Ew/\nHwHPDwwQ\trFca mA= =\r\n", u"pas"},
      {"unit above 0xFF", u"\u0131BM9Ew4plFntB9v5LX0g+Ew/HwHPDwwQrFcamA==", u"pas"},
      {"prefix alone", kEmptyForm, u""},
      {"empty", u"", u""},
      {"one pad missing", u"1BM9Ew4plFntB9v5LX0g+Ew/HwHPDwwQrFcamA=", u""},
      {"pads missing", u"1BM9Ew4plFntB9v5LX0g+Ew/HwHPDwwQrFcamA", u""},
      {"text after the padding", u"1BM9Ew4plFntB9v5LX0g+Ew/HwHPDwwQrFcamA==AAAA", u""},
      {"character outside the alphabet", u"1BM9Ew4plFntB9v5LX0g-Ew/HwHPDwwQrFcamA==", u""},
      {"odd decoded length", u"1BM9Ew4plFntB9v5LX0g+Ew/HwHP", u""},
      {"three bytes", u"AAAA", u""},
      {"pads alone", u"====", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(obscurer_->Unobscure(c.obscured), c.plain);
  }
}

TEST_F(ObscurerTest, GivesBackEveryText) {
  const std::u16string texts[] = {u"",
                                  u"p",
                                  u"password",
                                  u"\u00e9t\u00e9 \u4e2d\u6587",
                                  u"\U0001F600\U0001F600",
                                  u"\xD800 lone",
                                  std::u16string(u"a\0b\0", 4),
                                  std::u16string(1000, u'x')};
  for (const auto& text : texts) {
    SCOPED_TRACE(ConvertToUtf8(text));
    const Common::String form = obscurer_->Obscure(text);
    EXPECT_EQ(form.size(), 4 * ((2 * (11 + text.size()) + 2) / 3));
    EXPECT_EQ(form.find_first_not_of(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              Common::String::npos);
    EXPECT_EQ(obscurer_->Unobscure(form), text);
  }
}

TEST_F(ObscurerTest, ObscuresBytesToTheFixedForm) {
  const std::vector<uint8_t> plain{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  const std::vector<uint8_t> form{0x92, 0x12, 0x7A, 0x10, 0x4E, 0x2C, 0xD1, 0x5E, 0x56, 0x60};
  EXPECT_EQ(obscurer_->ObscureBytes(plain), form);
  EXPECT_EQ(obscurer_->UnobscureBytes(form), plain);
  EXPECT_EQ(ObscureBytes(plain), form);
  EXPECT_EQ(UnobscureBytes(form), plain);
}

TEST_F(ObscurerTest, KeepsTheLengthAndSharedStartsOfBytes) {
  EXPECT_TRUE(obscurer_->ObscureBytes({}).empty());
  EXPECT_TRUE(obscurer_->UnobscureBytes({}).empty());
  std::vector<uint8_t> a(37), b(37);
  for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<uint8_t>(i * 7);
  b[20] ^= 1;
  const std::vector<uint8_t> form_a = obscurer_->ObscureBytes(a);
  const std::vector<uint8_t> form_b = obscurer_->ObscureBytes(b);
  ASSERT_EQ(form_a.size(), 37u);
  EXPECT_TRUE(std::equal(form_a.begin(), form_a.begin() + 20, form_b.begin()));
  EXPECT_NE(form_a[20], form_b[20]);
  EXPECT_EQ(obscurer_->UnobscureBytes(form_a), a);
}

// A stand-in that marks what it was asked.
class MarkingObscurer final : public Obscurer {
 public:
  Common::String Obscure(const Common::String&) const override { return u"marked"; }
  Common::String Unobscure(const Common::String&) const override { return u"marked"; }
  std::vector<uint8_t> ObscureBytes(const std::vector<uint8_t>&) const override { return {1}; }
  std::vector<uint8_t> UnobscureBytes(const std::vector<uint8_t>&) const override { return {2}; }
};

TEST(ObscurerHolder, UsesTheThreadsOwnObscurerElseTheDefault) {
  Detail::ObscurerHolder holder(std::make_unique<MarkingObscurer>());
  const MarkingObscurer own;
  EXPECT_EQ(holder.Current().ObscureBytes({}), std::vector<uint8_t>{1});
  const Obscurer* default_obscurer = &holder.Current();
  ASSERT_TRUE(holder.SetThreadObscurer(&own));
  EXPECT_EQ(&holder.Current(), &own);
  std::thread([&] { EXPECT_EQ(&holder.Current(), default_obscurer); }).join();
  ASSERT_TRUE(holder.SetThreadObscurer(nullptr));
  EXPECT_EQ(&holder.Current(), default_obscurer);
}

TEST(ObscurerSettingsFault, EveryOperationThrowsWithoutSettings) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("BRIMTEL_OBSCURER_SETTINGS");
        const std::unique_ptr<Obscurer> obscurer = CreateBlowfishObscurer();
        int thrown = 0;
        const auto expect_error = [&](auto operation) {
          try {
            operation();
          } catch (const Common::Error& e) {
            if (e.GetCode() == kErrorObscurerSettingsUnnamed) ++thrown;
          }
        };
        expect_error([&] { obscurer->Obscure(u"pas"); });
        expect_error([&] { obscurer->Unobscure(kPasForm); });
        expect_error([&] { obscurer->Unobscure(u""); });
        expect_error([&] { obscurer->ObscureBytes({1, 2}); });
        expect_error([&] { obscurer->UnobscureBytes({}); });
        expect_error([&] { ObscureBytes({1}); });
        expect_error([&] { UnobscureBytes({1}); });
        std::fprintf(stderr, "thrown %d\n", thrown);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "thrown 7");
}

TEST(ObscurerSettingsFault, MalformedKeyThrowsWithoutTheValue) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SerializeTest::UseObscurerSettings("key=0123456789ABCDEZ\nprefix=FEDCBA98765\n", "obscurer_bad_key");
        const std::unique_ptr<Obscurer> obscurer = CreateBlowfishObscurer();
        for (int i = 0; i < 2; ++i) {
          try {
            obscurer->Obscure(u"secret");
            std::fputs("obscured\n", stderr);
          } catch (const Common::Error& e) {
            const std::string text = ConvertToUtf8(e.GetText());
            std::fprintf(stderr, "code %x %s %s %s\n", e.GetCode(),
                         text.find("\"key\"") != std::string::npos ? "names-key" : "-",
                         text.find("obscurer_bad_key") != std::string::npos ? "names-file" : "-",
                         text.find("0123456789") != std::string::npos ? "HOLDS-VALUE" : "clean");
          }
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "code 9c0004 names-key names-file clean\ncode 9c0004 names-key names-file clean\n$");
}

TEST(ObscurerSettingsFault, AFileOverTheLimitIsRefusedForGood) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string contents = "key=0123456789ABCDEF\nprefix=FEDCBA98765\n#";
        contents.resize(kObscurerSettingsFileLimit + 1, 'x');
        SerializeTest::UseObscurerSettings(contents, "obscurer_too_long");
        const std::unique_ptr<Obscurer> obscurer = CreateBlowfishObscurer();
        for (int i = 0; i < 2; ++i) {
          try {
            obscurer->Obscure(u"secret");
            std::fputs("obscured\n", stderr);
          } catch (const Common::Error& e) {
            std::fprintf(stderr, "code %x\n", e.GetCode());
          }
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "code 9c0002\ncode 9c0002\n$");
}

TEST(ObscurerSettingsFault, AnotherKeyGivesOtherTextWithoutError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SerializeTest::UseObscurerSettings("key=FEDCBA9876543210\nprefix=FEDCBA98765\n", "obscurer_other_key");
        const Common::String plain = CreateBlowfishObscurer()->Unobscure(kPasForm);
        std::fprintf(stderr, "units %zu %s\n", plain.size(), plain == u"pas" ? "same" : "other");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "units 3 other");
}

TEST(ObscurerConcurrency, SixteenThreadsShareOneObscurer) {
  SerializeTest::UseTestObscurerSettings();
  const std::unique_ptr<Obscurer> obscurer = CreateBlowfishObscurer();
  std::vector<std::thread> threads;
  std::vector<int> failures(16, 0);
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        const Common::String text = u"pass" + Common::String(static_cast<size_t>(t + i), u'x');
        if (obscurer->Unobscure(obscurer->Obscure(text)) != text) ++failures[t];
        if (obscurer->Obscure(u"pas") != kPasForm) ++failures[t];
        if (UnobscureBytes(ObscureBytes({1, 2, 3})) != std::vector<uint8_t>{1, 2, 3}) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(16, 0));
}

}  // namespace
}  // namespace Serialization
