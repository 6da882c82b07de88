#include "enterprise/common/vum/command/machine_links.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using CommandTest::Host;
using CommandTest::ScriptedCommand;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Narrow(const Common::String& text) { return ConvertToUtf8(text); }

TEST(MachineLinks, NamedByCountAndRestartedEachRun) {
  Host host;
  ScriptedCommand command;
  std::vector<std::string> names;
  command.define_links = [&](Runtime::LinkDefinition& links) {
    names.push_back(Narrow(links.AddLogonLink(7, u"host-a", {u"user", u"secret"})));
    names.push_back(Narrow(links.AddTrustedCertificateLink(8, u"host-b")));
    names.push_back(Narrow(links.AddCertificateLink(9, u"host-c", nullptr)));
  };
  EXPECT_THAT(command.Execute(host.context), IsSuccess());
  EXPECT_THAT(names, ElementsAre("1", "2", "3"));
  EXPECT_EQ(command.GetRunLinks().size(), 3u);
  names.clear();
  command.define_links = [&](Runtime::LinkDefinition& links) {
    names.push_back(Narrow(links.AddExplicitLogonLink(1, u"host-d", {u"admin", u""})));
  };
  EXPECT_THAT(command.Execute(host.context), IsSuccess());
  EXPECT_THAT(names, ElementsAre("1"));
  ASSERT_EQ(command.GetRunLinks().size(), 1u);
  EXPECT_EQ(command.GetRunLinks().begin()->first, u"1");
}

TEST(MachineLinks, WithoutTheConnectivityServiceTheRunFails) {
  Host host;
  host.services.Remove(185);
  ScriptedCommand command;
  const Common::Error result = command.Execute(host.context);
  EXPECT_THAT(result, HasCode(0x01350016u));
  EXPECT_THAT(result.GetReason(), HasCode(0xac0002u));
  EXPECT_THAT(result.GetReason(), TestSupport::TextContains("185"));
}

TEST(AccessPointProviders, OpenAuthenticateLogTheSessionAndClose) {
  Host host;
  ScriptedCommand command;
  command.define_links = [&](Runtime::LinkDefinition& links) {
    (void)links.AddLogonLink(7, u"host-a", {u"user", u"secret"});
    (void)links.AddExplicitLogonLink(8, u"host-b", {u"admin", u"x"});
    (void)links.AddTrustedCertificateLink(9, u"host-c");
    (void)links.AddCertificateLink(10, u"host-d", std::make_shared<Binding::Certificate>());
  };
  ASSERT_THAT(command.Execute(host.context), IsSuccess());
  const std::vector<std::string> opened = {"logon user", "explicit logon admin", "trusted certificate", "certificate"};
  const char* connected[] = {"connect 7 host-a", "connect 8 host-b", "connect 9 host-c", "connect 10 host-d"};
  Common::Guid session;
  session.Parse("01234567-89AB-CDEF-0123-456789ABCDEF");
  int index = 0;
  for (const auto& [name, provider] : command.GetRunLinks()) {
    SCOPED_TRACE(Narrow(name));
    const size_t before = host.connectivity.Calls().size();
    if (index == 1) host.connectivity.SetSession(session);
    if (index == 2) host.connectivity.SetSession(std::nullopt);
    TestSupport::LogCapture capture;
    Binding::AccessPointPtr point = provider->GetAccessPoint();
    ASSERT_NE(point, nullptr);
    const std::vector<std::string> calls = host.connectivity.Calls();
    EXPECT_THAT(std::vector<std::string>(calls.begin() + before, calls.end()),
                ElementsAre(connected[index], opened[index], "access point", "close source", "close connection"));
    const std::string expected_session =
        index == 1 ? "01234567-89AB-CDEF-0123-456789ABCDEF" : "00000000-0000-0000-0000-000000000000";
    bool logged = false;
    for (const std::string& line : capture.Lines()) {
      if (line.find("AccessPointProviderBase::GetAccessPoint, Session=" + expected_session) != std::string::npos) {
        logged = true;
        EXPECT_THAT(line, HasSubstr("command.cpp:185"));
      }
    }
    EXPECT_TRUE(logged);
    ++index;
  }
  EXPECT_EQ(index, 4);
}

TEST(AccessPointProviders, HostFailuresPassAndCloseWhatWasOpened) {
  Host host;
  ScriptedCommand command;
  command.define_links = [&](Runtime::LinkDefinition& links) { (void)links.AddTrustedCertificateLink(9, u"host"); };
  ASSERT_THAT(command.Execute(host.context), IsSuccess());
  const auto& provider = command.GetRunLinks().begin()->second;
  host.connectivity.ThrowAt(PlatformStandin::ConnectivityProviderStandin::Step::kAccessPoint,
                            CommandTest::Failure(0x00fc0030));
  EXPECT_THAT(TestSupport::ExpectThrows<Common::Error>([&] { provider->GetAccessPoint(); }), HasCode(0x00fc0030u));
  EXPECT_THAT(host.connectivity.Calls(), ElementsAre("connect 9 host", "trusted certificate", "access point",
                                                     "close source", "close connection"));
}

}  // namespace
