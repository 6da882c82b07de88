// The task manager stand-in (service 144): it records the task of each manual-start notice and
// fails on a switch; through the service provider stand-in it is missing or of another type on
// request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/common/error_location.h"
#include "enterprise/common/runtime/service_holder.h"
#include "platform/service_provider_standin.h"
#include "platform/task_manager_standin.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

Common::Guid GuidOf(const char* text) {
  Common::Guid guid;
  guid.Parse(text);
  return guid;
}

TEST(TaskManagerStandin, RecordsEachNoticeAndFailsOnASwitch) {
  PlatformStandin::TaskManagerStandin tasks;
  PlatformStandin::ComponentStandin component;
  component.Offer<TaskManagement::TaskManager>(&tasks);
  PlatformStandin::ServiceProviderStandin services;
  services.Register(144, &component);
  const Runtime::ServiceHolder holder(&services);

  TaskManagement::TaskManager& manager = *holder.GetService<TaskManagement::TaskManager>(144);
  const Common::Guid first = GuidOf("9E1D2C3B-4A59-4687-A5B4-C3D2E1F00918");
  const Common::Guid second = GuidOf("00000000-0000-0000-0000-0000000000C1");
  EXPECT_THAT(manager.NotifyManualStart(first), IsSuccess());
  tasks.FailWith(Common::Error(0x00E40007u, u"busy", COMMON_ERROR_LOCATION()));
  EXPECT_THAT(manager.NotifyManualStart(second), HasCode(0x00E40007u));
  tasks.FailWith(Common::Error());
  EXPECT_THAT(manager.NotifyManualStart(first), IsSuccess());
  EXPECT_EQ(tasks.Notified(), (std::vector<Common::Guid>{first, second, first}));

  component.Withdraw<TaskManagement::TaskManager>();
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)holder.GetService<TaskManagement::TaskManager>(144); }),
              HasCode(0x17e0019u));
  services.Remove(144);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)holder.GetService<TaskManagement::TaskManager>(144); }),
              HasCode(0xac0002u));
}

}  // namespace
