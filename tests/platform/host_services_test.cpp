// Tests of the operational context and addon-loader stand-ins.
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/common/error.h"
#include "platform/addon_loader.h"
#include "platform/host_services_control.h"
#include "platform/operational_context.h"

namespace {

TEST(OperationalContextStandin, OnlySelectorOneWithAContextFillsThePointer) {
  const size_t calls = PlatformStandin::OperationalContextCalls();
  Core::OperationalContext* context = nullptr;
  EXPECT_FALSE(GetOperationalContext(&context, 2));
  EXPECT_EQ(context, nullptr);
  EXPECT_TRUE(GetOperationalContext(&context, 1));
  EXPECT_EQ(context, PlatformStandin::StandinOperationalContext());
  // With the context switched off, selector 1 is refused as well. The pointer goes in non-null, so
  // a call that cleared it would show.
  PlatformStandin::SetOperationalContextPresent(false);
  Core::OperationalContext* untouched = context;
  EXPECT_FALSE(GetOperationalContext(&untouched, 1));
  PlatformStandin::SetOperationalContextPresent(true);
  EXPECT_EQ(untouched, context);
  // Refused calls count too: selector 2, selector 1 with a context and selector 1 without one make
  // 3.
  EXPECT_EQ(PlatformStandin::OperationalContextCalls(), calls + 3);
}

TEST(AddonLoaderStandin, MakesANewLoaderPerCallAndRecordsTheTexts) {
  Core::AddonLoaderProvider& provider = PlatformStandin::StandinAddonLoaderProvider();
  const size_t requests = PlatformStandin::AddonLoaderRequests();
  const size_t live = PlatformStandin::LiveAddonLoaders();
  std::shared_ptr<Core::AddonsLoader> first = provider.CreateLoader("a", "b");
  std::shared_ptr<Core::AddonsLoader> second = provider.CreateLoader("c", "d");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->LoadModule("m").IsSuccess());
  EXPECT_EQ(PlatformStandin::LastAddonLoaderTexts(), std::make_pair(std::string("c"), std::string("d")));
  EXPECT_EQ(PlatformStandin::AddonLoaderRequests(), requests + 2);
  EXPECT_EQ(PlatformStandin::LiveAddonLoaders(), live + 2);
  first.reset();
  second.reset();
  // The count falls back to its start only if the provider keeps no loader alive itself.
  EXPECT_EQ(PlatformStandin::LiveAddonLoaders(), live);
}

TEST(AddonLoaderStandin, SwitchesThrowOrGiveNothing) {
  Core::AddonLoaderProvider& provider = PlatformStandin::StandinAddonLoaderProvider();
  PlatformStandin::SetAddonLoaderEmpty(true);
  EXPECT_EQ(provider.CreateLoader("", ""), nullptr);
  // The empty switch is still on here, so the throw also shows that a set failure wins over the
  // null answer.
  PlatformStandin::SetAddonLoaderFailure(std::make_exception_ptr(Common::Error(0x0fff0005u, COMMON_ERROR_LOCATION())));
  EXPECT_THROW(provider.CreateLoader("", ""), Common::Error);
  PlatformStandin::SetAddonLoaderFailure(std::make_exception_ptr(std::runtime_error("other")));
  EXPECT_THROW(provider.CreateLoader("", ""), std::runtime_error);
  PlatformStandin::SetAddonLoaderFailure(nullptr);
  PlatformStandin::SetAddonLoaderEmpty(false);
  EXPECT_NE(provider.CreateLoader("", ""), nullptr);
}

}  // namespace
