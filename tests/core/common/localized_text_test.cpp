// Localized texts: lookups in the stand-in's bundles, language changes and the bundle range.
#include "core/common/localized_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "platform/standin_control.h"
#include "platform/text_bundle.h"

namespace Common {
namespace {

class LocalizedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Death tests re-run the test in a new process, so nothing has been looked up there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PlatformStandin::ResetBundleOverride();
    PlatformStandin::SetCallOnSubscribe(true);
    PlatformStandin::SetLanguage("en");
  }
  void TearDown() override { PlatformStandin::SetLanguage("en"); }
};

// Runs `body` in a fresh child process (nothing looked up yet) and expects exit code 0.
#define EXPECT_IN_FRESH_PROCESS(body) EXPECT_EXIT({ body; std::exit(0); }, ::testing::ExitedWithCode(0), "")

TEST_F(LocalizedTextTest, FirstLookupSubscribesAndReturnsTheDeliveredText) {
  const char16_t* text = LookupLocalizedText(Texts::kModuleName);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"Backup command addon");
  EXPECT_EQ(LookupLocalizedText(Texts::kModuleName), text);
  EXPECT_GE(PlatformStandin::LanguageSubscriberCount(), 1u);
}

TEST_F(LocalizedTextTest, FirstLookupKeepsErrno) {
  EXPECT_IN_FRESH_PROCESS({
    errno = EACCES;
    LookupLocalizedText(Texts::kModuleName);
    if (errno != EACCES) std::exit(1);
  });
}

TEST_F(LocalizedTextTest, NoCallbackMeansNoText) {
  EXPECT_IN_FRESH_PROCESS({
    PlatformStandin::SetCallOnSubscribe(false);
    if (LookupLocalizedText(Texts::kModuleName) != nullptr) std::exit(1);
    // A later lookup subscribes again; once a bundle comes, texts come with it.
    PlatformStandin::SetCallOnSubscribe(true);
    if (LookupLocalizedText(Texts::kModuleName) == nullptr) std::exit(2);
  });
}

TEST_F(LocalizedTextTest, LanguageChangeSwitchesLaterLookups) {
  const char16_t* english = LookupLocalizedText(Texts::kModuleName);
  ASSERT_TRUE(PlatformStandin::SetLanguage("qps"));
  const char16_t* pseudo = LookupLocalizedText(Texts::kModuleName);
  ASSERT_NE(pseudo, nullptr);
  EXPECT_NE(pseudo, english);
  EXPECT_EQ(std::u16string(pseudo), u"[B\u00e1ck\u00fap c\u00f3mm\u00e1nd \u00e1dd\u00f3n]");
  // Texts of the earlier bundle stay readable.
  EXPECT_EQ(std::u16string(english), u"Backup command addon");
  ASSERT_TRUE(PlatformStandin::SetLanguage("en"));
  EXPECT_EQ(LookupLocalizedText(Texts::kModuleName), english);
  EXPECT_FALSE(PlatformStandin::SetLanguage("xx"));
}

TEST_F(LocalizedTextTest, FixedTextsAreTheSameInEveryLanguage) {
  ASSERT_TRUE(PlatformStandin::SetLanguage("qps"));
  EXPECT_EQ(std::u16string(LookupLocalizedText(Texts::kCalendarLocale)), u"en_US");
  EXPECT_EQ(std::u16string(LookupLocalizedText(Texts::kSystemCodePage)), u"UTF-8");
  EXPECT_EQ(std::u16string(LookupLocalizedText(Texts::kPluralRule)), u"1");
}

TEST_F(LocalizedTextTest, ReadsTheBundleLayout) {
  // Size word, stamp word, then at each key (8 and 12) the distance to its UTF-16 text.
  alignas(4) unsigned char bundle[36] = {
      36,  0, 0, 0,  // size
      0,   0, 0, 0,  // stamp, filled in below
      8,   0, 0, 0,  // key 8: text at 16
      10,  0, 0, 0,  // key 12: text at 22
      'h', 0, 'i', 0, 0, 0,  // "hi"
      'y', 0, 'o', 0, 'u', 0, 0, 0,  // "you"
  };
  std::memcpy(bundle + 4, &Detail::kLocalizableLiteralBlock[0], 4);
  LookupLocalizedText(Texts::kModuleName);
  PlatformStandin::SetBundleOverride(bundle);
  PlatformStandin::SetLanguage("en");  // delivers the override to the callback
  EXPECT_EQ(LookupLocalizedText(8), reinterpret_cast<const char16_t*>(bundle + 16));
  EXPECT_EQ(std::u16string(LookupLocalizedText(8)), u"hi");
  EXPECT_EQ(std::u16string(LookupLocalizedText(12)), u"you");
  EXPECT_TRUE(Detail::IsInsideLoadedBundle(bundle));
  EXPECT_TRUE(Detail::IsInsideLoadedBundle(bundle + 35));
  EXPECT_FALSE(Detail::IsInsideLoadedBundle(bundle + 36));
  PlatformStandin::ResetBundleOverride();
  PlatformStandin::SetLanguage("en");
}

TEST_F(LocalizedTextTest, BundleOfAnotherBuildAborts) {
  static const uint32_t other_build[4] = {16, Detail::kLocalizableLiteralBlock[0] ^ 1u, 0, 0};
  EXPECT_DEATH(
      {
        PlatformStandin::SetBundleOverride(other_build);
        LookupLocalizedText(Texts::kModuleName);
      },
      "another build");
}

TEST_F(LocalizedTextTest, MissingBundleAborts) {
  EXPECT_DEATH(
      {
        PlatformStandin::SetBundleOverride(nullptr);
        LookupLocalizedText(Texts::kModuleName);
      },
      "no bundle");
}

TEST_F(LocalizedTextTest, BundleTextsAreKeptByPointerOthersCopied) {
  const char16_t* text = LookupLocalizedText(Texts::kModuleName);
  ASSERT_NE(text, nullptr);
  Error by_pointer(1, text, ErrorLocation{});
  EXPECT_EQ(static_cast<const TextErrorRecord*>(by_pointer.GetHead())->text, reinterpret_cast<uintptr_t>(text));
  EXPECT_EQ(by_pointer.GetHead()->size, sizeof(TextErrorRecord));

  const std::u16string elsewhere(text);
  Error copied(1, elsewhere.c_str(), ErrorLocation{});
  EXPECT_EQ(static_cast<const TextErrorRecord*>(copied.GetHead())->text, sizeof(TextErrorRecord));
  EXPECT_EQ(copied.GetText(), elsewhere);

  // After a language change the record still reads the text it was given.
  PlatformStandin::SetLanguage("qps");
  EXPECT_EQ(by_pointer.GetText(), u"Backup command addon");
}

TEST_F(LocalizedTextTest, LookupsRaceLanguageChanges) {
  LookupLocalizedText(Texts::kModuleName);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const char16_t* text = LookupLocalizedText(Texts::kModuleName);
        if (text == nullptr || (text[0] != u'B' && text[0] != u'[')) ++bad;
      }
    });
  }
  for (int i = 0; i < 200; ++i) PlatformStandin::SetLanguage(i % 2 ? "en" : "qps");
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace Common
