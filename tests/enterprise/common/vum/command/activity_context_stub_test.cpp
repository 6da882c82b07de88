#include "enterprise/common/vum/command/activity_context_stub.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/vum/command/cancel_handler.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;

class NeverCancelled final : public Vum::CancelHandler {
 public:
  Common::Error Cancel(const Common::Error&) override { return Common::Error(); }
};

TEST(ActivityContextStub, AnswersNothingAndRefusesWhatItCannotServe) {
  Vum::ActivityContextStub& stub = Vum::GetActivityContextStub();
  EXPECT_EQ(&stub, &Vum::GetActivityContextStub());
  EXPECT_EQ(stub.GetProcessId(), Common::Guid());
  EXPECT_EQ(stub.GetActivityId(), Common::Guid());
  EXPECT_EQ(stub.ReservedQueryId(), Common::Guid());
  EXPECT_EQ(stub.GetEnvironment(), nullptr);
  EXPECT_EQ(stub.GetUserProfile(), nullptr);
  const auto unit = Lyx::GetDefaultUnitFactory().CreateString(u"ignored");
  stub.SetResult(*unit);
  stub.SetProgress(*unit);
  stub.SetBottleneck(*unit);
  stub.SetDetails(nullptr);
  stub.CancelEscalation();
  stub.ReservedNotification();

  NeverCancelled handler;
  EXPECT_THAT(stub.PushCancelHandler(handler), HasCode(0x01350002u));
  EXPECT_THAT(stub.PopCancelHandler(), HasCode(0x01350002u));
  const std::function<void()> throwing[] = {[&] { stub.GetServices(); }, [&] { stub.GetCancelInfo(); },
                                            [&] { stub.ReservedQueryReference(); }};
  for (const auto& call : throwing) {
    const Common::Error e = ExpectThrows<Common::Error>(call);
    EXPECT_THAT(e, HasCode(0x01350002u));
    EXPECT_EQ(e.GetLocation().id, 0x03E2F753BCD09C94ull);
  }
}

}  // namespace
