// Tests of the addons browser and of the addon-loader provider client it asks.
#include "enterprise/core/addons/impl/browser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"
#include "platform/addon_loader.h"
#include "platform/host_services_control.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

using ::testing::HasSubstr;
using TestSupport::HasCode;
using TestSupport::TextIs;

constexpr char kNotSetAssertion[] =
    "Assertion failed: !\"AddonLoaderProviderClient: global instance is not set but someone wants to acquire it. "
    "using local instance.\", file enterprise/core/addons/impl/loader_provider_client.cpp, line 66";
constexpr char kSetTwiceAssertion[] =
    "Assertion failed: !\"AddonLoaderProviderClient: global instance is being set more than once.\", file "
    "enterprise/core/addons/impl/loader_provider_client.cpp, line 79";

// A second provider, whose loaders are never made.
class OtherProvider final : public Core::AddonLoaderProvider {
 public:
  std::shared_ptr<Core::AddonsLoader> CreateLoader(const std::string&, const std::string&) override { return nullptr; }
};

// Uses the stand-in provider, with its switches reset afterwards.
class AddonsBrowserTest : public ::testing::Test {
 protected:
  // Runs before each test with the same provider. That is silent, because only a different
  // provider sets off the assertion.
  void SetUp() override { AddonLoaderProviderClient::Set(&PlatformStandin::StandinAddonLoaderProvider()); }
  void TearDown() override {
    PlatformStandin::SetAddonLoaderFailure(nullptr);
    PlatformStandin::SetAddonLoaderEmpty(false);
  }
};

// With no provider set, the browser still gets a loader object: one that answers LoadModule with
// an error, so callers need no null check in this case.
TEST(AddonsBrowserDeathTest, GetBeforeSetAssertsAndGivesTheNullLoader) {
  // The threadsafe style starts the test program afresh for the child and runs only this test
  // there, so a provider set by another test cannot be seen.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                const Core::AddonsBrowser browser = Core::AddonsBrowser::Create("");
                if (browser.GetLoader() == nullptr) return false;
                const Common::Error e = browser.GetLoader()->LoadModule("module");
                return e.GetCode() == 0x00C10001u && ConvertToUtf8(e.GetText()) == "Null AddonLoader is being used." &&
                       e.GetLocation().id == 0x76780E8A52ACE506ull && e.GetLocation().line == 35u &&
                       std::string(e.GetLocation().function) == "LoadModule";
              }),
              ::testing::ExitedWithCode(0), HasSubstr(kNotSetAssertion));
}

TEST(AddonsBrowserDeathTest, SameProviderTwiceIsSilentAnotherAssertsAndReplaces) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Static, so the lambda can use it without a capture and its address stays valid for as long as
  // the client may hold it.
  static OtherProvider other;
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                AddonLoaderProviderClient::Set(&PlatformStandin::StandinAddonLoaderProvider());
                AddonLoaderProviderClient::Set(&PlatformStandin::StandinAddonLoaderProvider());
                // Checked before the third call, so the assertion text matched at the end can come
                // only from the change to the other provider.
                if (!TestSupport::CapturedAssertions().empty()) return false;
                AddonLoaderProviderClient::Set(&other);
                // The assertion does not stop the change: the new provider is in place afterwards.
                return &AddonLoaderProviderClient::Get() == &other;
              }),
              ::testing::ExitedWithCode(0), HasSubstr(kSetTwiceAssertion));
}

// Create takes one text but the provider receives two: for "x" the pair is an empty text and then
// "x".
TEST_F(AddonsBrowserTest, CreateHandsAnEmptyTextAndTheGivenOne) {
  // Counted against a starting value, so loaders alive elsewhere do not matter. The browser has to
  // release its loader when it goes out of scope.
  const size_t live = PlatformStandin::LiveAddonLoaders();
  {
    const Core::AddonsBrowser browser = Core::AddonsBrowser::Create("x");
    EXPECT_NE(browser.GetLoader(), nullptr);
    EXPECT_EQ(PlatformStandin::LastAddonLoaderTexts(), std::make_pair(std::string(), std::string("x")));
    EXPECT_EQ(PlatformStandin::LiveAddonLoaders(), live + 1);
  }
  EXPECT_EQ(PlatformStandin::LiveAddonLoaders(), live);
}

// A Common::Error from the provider does not leave Create. It is traced as the reason of a new
// error, and the browser is left without a loader.
TEST_F(AddonsBrowserTest, ThrowingProviderLeavesTheHandleAndTracesTheCause) {
  PlatformStandin::SetAddonLoaderFailure(
      std::make_exception_ptr(Common::Error(0x0fff0003u, COMMON_ERROR_LOCATION())));
  // The recorder has to exist before Create, since the error is traced during that call.
  TestSupport::TraceRecorder sink;
  const Core::AddonsBrowser browser = Core::AddonsBrowser::Create("");
  EXPECT_EQ(browser.GetLoader(), nullptr);
  const std::vector<TestSupport::TracedError> seen = sink.Errors();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].level, 4u);
  const Common::Error& e = seen[0].error;
  EXPECT_THAT(e, HasCode(0xC10004u));
  EXPECT_THAT(e, TextIs("The addons browser cannot be initialized."));
  // The location is compared by exact id and line, so moving the place where the error is made
  // means changing these numbers.
  EXPECT_EQ(e.GetLocation().id, 0xE28443DF9FC72FA5ull);
  EXPECT_EQ(e.GetLocation().line, 49u);
  EXPECT_THAT(e.GetReason(), HasCode(0x0fff0003u));
}

// A failed second Initialize must not drop a loader that already works.
TEST_F(AddonsBrowserTest, FailedInitializeKeepsTheLoaderHeld) {
  Core::AddonsBrowser browser = Core::AddonsBrowser::Create("");
  // Holding a second pointer keeps the loader alive, so the equal address at the end really means
  // the same loader and not a new one in reused memory.
  const std::shared_ptr<Core::AddonsLoader> held = browser.GetLoader();
  ASSERT_NE(held, nullptr);
  PlatformStandin::SetAddonLoaderFailure(std::make_exception_ptr(Common::Error(0x0fff0003u, COMMON_ERROR_LOCATION())));
  browser.Initialize("", "");
  EXPECT_EQ(browser.GetLoader(), held);
}

// Only the provider's own error type is turned into a trace; a std::runtime_error passes through
// Create to the caller.
TEST_F(AddonsBrowserTest, OtherExceptionsPassAndEmptyLoadersAreKept) {
  PlatformStandin::SetAddonLoaderFailure(std::make_exception_ptr(std::runtime_error("host failure")));
  EXPECT_THROW(Core::AddonsBrowser::Create(""), std::runtime_error);
  // The failure stays on until it is cleared, and the next Create would throw again.
  PlatformStandin::SetAddonLoaderFailure(nullptr);
  Core::AddonsBrowser browser = Core::AddonsBrowser::Create("");
  ASSERT_NE(browser.GetLoader(), nullptr);
  PlatformStandin::SetAddonLoaderEmpty(true);
  TestSupport::TraceRecorder sink;
  browser.Initialize("", "");
  // A null loader returned without an exception counts as a normal answer. It replaces the loader
  // held before and nothing is traced, unlike a failure, which keeps the old one.
  EXPECT_EQ(browser.GetLoader(), nullptr);
  EXPECT_TRUE(sink.Errors().empty());
}

}  // namespace
