#include "enterprise/common/vum/command/activity_context_delegate.h"

#include <gtest/gtest.h>

#include <memory>

#include "enterprise/managers/access/client/user_profile.h"
#include "platform/activity_context_standin.h"
#include "platform/profile_services_standin.h"
#include "platform/service_provider_standin.h"

namespace {

TEST(ActivityContextDelegate, UserProfileIsTheTargetsProfileOrNone) {
  PlatformStandin::ProfileServicesStandin profiles;
  PlatformStandin::ServiceProviderStandin provider;
  provider.Register(627, &profiles);
  Common::Guid id;
  ASSERT_TRUE(id.Parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
  const auto profile = std::make_shared<AccessManagement::Facade::PersistentProfile>(
      COMMON_ERROR_LOCATION(), id, AccessManagement::GetProfileServices(provider));

  PlatformStandin::ActivityContextStandin context;
  Vum::ActivityContextDelegate delegate(context);
  EXPECT_EQ(delegate.GetUserProfile(), nullptr);
  context.SetUserProfile(profile);
  const std::shared_ptr<AccessManagement::Facade::UserProfile> answered = delegate.GetUserProfile();
  EXPECT_EQ(answered, profile);
  EXPECT_EQ(answered->GetID(), id);
  context.SetUserProfile(nullptr);
  EXPECT_EQ(delegate.GetUserProfile(), nullptr);
  EXPECT_EQ(context.UserProfileRequests(), 3u);
}

}  // namespace
