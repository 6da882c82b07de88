#include "enterprise/common/vum/command/command_errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/common/error_location.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/vum/command/sub_command_environment.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;

constexpr Common::ErrorLocation kSite{0x1234, "site.cpp", "Site", 9};

std::string Wide(const char16_t* text) { return text == nullptr ? "(null)" : ConvertToUtf8(Common::String(text)); }

TEST(CommandErrorKinds, AnswerTheirParametersAndTheModule) {
  struct Case {
    const char* name;
    Common::Error error;
    const char* names;
    const char* command_id;
    std::string agent;
    std::string user;
    uint64_t trace_level;
  };
  const Case cases[] = {
      {"command id", Vum::MakeCommandIdError(0x01350016, u"text", "ID-1", kSite), "CommandID,$module", "ID-1",
       "(null)", "(null)", 0},
      {"agent name", Vum::MakeAgentNameError(0x01350016, u"text", "ID-2", u"agent", kSite),
       "CommandID,AgentName,$module", "ID-2", "agent", "(null)", 0},
      {"user name", Vum::MakeUserNameError(0x0135005E, u"text", "ID-3", u"operator", kSite),
       "CommandID,UserName,$module", "ID-3", "(null)", "operator", 0},
      {"trace level", Vum::MakeTraceLevelError(0x01350015, u"text", kSite), "TraceLevel,$module", nullptr, "(null)",
       "(null)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.error.GetParameterNames(), c.names);
    EXPECT_STREQ(c.error.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
    EXPECT_STREQ(c.error.GetAsciiParameter("CommandID"), c.command_id);
    EXPECT_EQ(Wide(c.error.GetWideParameter("AgentName")), c.agent);
    EXPECT_EQ(Wide(c.error.GetWideParameter("UserName")), c.user);
    EXPECT_EQ(c.error.GetNumberParameter("TraceLevel"), c.trace_level);
    EXPECT_EQ(c.error.GetNumberParameter("FailCount"), 0u);
    EXPECT_EQ(c.error.GetLocation().id, 0x1234u);
    EXPECT_EQ(c.error.GetReason().GetHead(), nullptr);
  }
}

TEST(CommandErrorKinds, ExhaustedMemoryGivesTheOutOfMemoryRecord) {
  TestSupport::FailNthRecordAllocation fail(1, true);
  EXPECT_THAT(Vum::MakeCommandIdError(0x01350016, u"text", "ID", kSite), HasCode(0xFFF2u));
  EXPECT_THAT(Vum::MakeUserNameError(0x0135005E, u"text", "ID", u"user", kSite), HasCode(0xFFF2u));
  EXPECT_THAT(Vum::MakeTraceLevelError(0x01350015, u"text", kSite), HasCode(0xFFF2u));
}

TEST(IsPassThroughError, FindsEitherCodeAtAnyDepth) {
  auto chain = [](std::initializer_list<uint32_t> codes) {
    Common::Error head;
    for (auto it = std::rbegin(codes); it != std::rend(codes); ++it) {
      Common::Error outer = CommandTest::Failure(*it);
      outer.SetReason(head);
      head = outer;
    }
    return head;
  };
  EXPECT_FALSE(Vum::IsPassThroughError(Common::Error()));
  EXPECT_FALSE(Vum::IsPassThroughError(chain({0x01350016, 0x01350032})));
  EXPECT_TRUE(Vum::IsPassThroughError(chain({0x01350046})));
  EXPECT_TRUE(Vum::IsPassThroughError(chain({0x01350016, 0x00fc0001, 0x0135004C})));
}

TEST(SubCommandEnvironment, EmptyPatchIsTheCallersEnvironmentItself) {
  CommandTest::Host host;
  const auto& factory = Lyx::GetDefaultUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> environment = factory.CreateComposite();
  Lyx::Util::AddProperty(*environment, "MessageID", factory.CreateString(u"old"), factory);
  Lyx::Util::AddProperty(*environment, "Kept", factory.CreateDWord(3), factory);
  const std::shared_ptr<const Lyx::View::Unit> shared(std::move(environment));
  host.context.SetEnvironment(shared);
  EXPECT_EQ(Vum::MakeSubCommandEnvironment(host.context, nullptr), shared);

  std::unique_ptr<Lyx::Construction::Unit> patch = factory.CreateComposite();
  Lyx::Util::AddProperty(*patch, "MessageID", factory.CreateString(u"new"), factory);
  const auto overlaid = Vum::MakeSubCommandEnvironment(host.context, std::shared_ptr<const Lyx::View::Unit>(std::move(patch)));
  ASSERT_NE(overlaid, nullptr);
  const auto& message = Lyx::Util::GetProperty(*overlaid, "MessageID");
  EXPECT_EQ(ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(message.GetValue())), "new");
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(Lyx::Util::GetProperty(*overlaid, "Kept").GetValue()), 3u);
}

}  // namespace
