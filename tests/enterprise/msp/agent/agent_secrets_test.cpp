// The agent's secrets reach no log line, trace or error: marker values in AgentSecret,
// ZmqPrivateKey, the credentials and the user name (plain and obscured) run through every path
// of the configuration's readers and storage: found, missing, failing host, malformed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/msp/agent/agent_credentials.h"
#include "enterprise/msp/agent/configuration_storage_client.h"
#include "enterprise/serialize/obscurer.h"
#include "platform/agent_configuration_store_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
#include "platform/stored_activities_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/msp/agent/store_matcher.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"
#include "tests/support/log_capture.h"
#include "tests/support/trace_recorder.h"

namespace {

using Msp::Agent::Dto::Configuration;
using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

// Each text is searched for on its own and put in the failure's scope, so a leak names the secret
// it came from. The literals must stay the same as those set in MarkedConfiguration and in the
// path edits, or the search looks for text that is nowhere in the data.
constexpr const char* kMarkers[] = {"MARKERSECRET", "MARKERZMQ", "MARKERUSER", "MARKERPASSWORD"};

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// Hands out a reference into the unit, not a copy, so an edit made through it changes the tree.
// Calls nest to go deeper: Child(Child(*unit, "Authentication"), "UserName") reaches the user name
// itself.
Lyx::Construction::Unit& Child(Lyx::Construction::Unit& unit, const char* name) {
  return Lyx::Util::GetProperty(unit, Lyx::StaticName::Owning(name)).GetValue();
}

// A configuration holding every marker; the user name obscured when asked.
std::unique_ptr<Lyx::Construction::Unit> MarkedConfiguration(bool obscured) {
  Configuration configuration(Factory());
  configuration.SetAgentID("agent-1");
  const Common::String user = u"MARKERUSER";
  // Only the user name has two forms; the password is plain in both rounds.
  configuration.SetAuthentication(
      {obscured ? Serialization::CreateBlowfishObscurer()->Obscure(user) : user, u"MARKERPASSWORD"});
  std::unique_ptr<Lyx::Construction::Unit> unit = configuration.Copy();
  // The two keys go into the copied unit by property name, AgentSecret at the root and
  // ZmqPrivateKey one level down under "Zmq".
  Lyx::Util::AddProperty(*unit, "AgentSecret", Factory().CreateString(u"MARKERSECRET"), Factory());
  Lyx::Util::AddProperty(Child(*unit, "Zmq"), "ZmqPrivateKey", Factory().CreateString(u"MARKERZMQ"), Factory());
  // The nil-valued trait goes with the obscured text set above. Both depend on the same flag,
  // since text and trait must agree for the user name to be read back as MARKERUSER.
  if (obscured) {
    Lyx::Util::AddTrait(Child(Child(*unit, "Authentication"), "UserName"), "Obscured", Factory().CreateNil(),
                        Factory());
  }
  return unit;
}


// Everything an error carries: its description and its byte form.
std::string Everything(const Common::Error& error) {
  // Serialize reports the length through its argument, so it has to run before the string is
  // built. The length is then passed on explicitly: the byte form may hold zero bytes, and a C
  // string would end at the first one.
  uint32_t size = 0;
  const std::unique_ptr<uint8_t[]> bytes = error.Serialize(size);
  return Common::Error::GetDescriptionUtf8(error) + std::string(reinterpret_cast<const char*>(bytes.get()), size);
}

struct Path {
  const char* name;
  // Takes the owning pointer by reference so that an edit can also reset it; null then means that
  // nothing is put into the store.
  std::function<void(std::unique_ptr<Lyx::Construction::Unit>&)> edit;  // of the stored configuration
  bool fail_report = false;
  bool refuse_start = false;
  bool fail_activity = false;
};

TEST(AgentSecrets, NoMarkerReachesALogATraceOrAnError) {
  // Comes before the first MarkedConfiguration(true), which creates an obscurer.
  SerializeTest::UseTestObscurerSettings();
  const auto keep = [](std::unique_ptr<Lyx::Construction::Unit>&) {};
  // Two of the wrong-kind values, the text credentials and the text registration server, are
  // markers themselves, so an error that quoted the value it rejected would be found.
  const Path paths[] = {
      {"found", keep},
      {"missing configuration", [](auto& unit) { unit.reset(); }},
      {"missing user name", [](auto& unit) { Lyx::Util::RemoveProperty(Child(*unit, "Authentication"), "UserName"); }},
      {"missing password", [](auto& unit) { Lyx::Util::RemoveProperty(Child(*unit, "Authentication"), "Password"); }},
      {"missing agent ID", [](auto& unit) { Lyx::Util::RemoveProperty(*unit, "AgentID"); }},
      {"failing report", keep, true},
      {"refused start", keep, false, true},
      {"failed activity", keep, false, false, true},
      {"credentials as text",
       [](auto& unit) { Lyx::Util::AddProperty(*unit, "Authentication", Factory().CreateString(u"MARKERUSER"), Factory()); }},
      {"user name of another kind",
       [](auto& unit) { Lyx::Util::AddProperty(Child(*unit, "Authentication"), "UserName", Factory().CreateDWord(1), Factory()); }},
      {"password of another kind",
       [](auto& unit) { Lyx::Util::AddProperty(Child(*unit, "Authentication"), "Password", Factory().CreateDWord(1), Factory()); }},
      {"agent ID of another kind",
       [](auto& unit) { Lyx::Util::AddProperty(*unit, "AgentID", Factory().CreateDWord(1), Factory()); }},
      {"registration server as text",
       [](auto& unit) { Lyx::Util::AddProperty(*unit, "RegistrationServer", Factory().CreateString(u"MARKERSECRET"), Factory()); }},
  };
  for (bool obscured : {false, true}) {
    for (const Path& path : paths) {
      SCOPED_TRACE(std::string(path.name) + (obscured ? ", obscured" : ", plain"));
      TestSupport::LogCapture log(1);
      TestSupport::TraceRecorder traces;
      struct Caught {
        Common::Error error;
      };
      std::vector<Caught> errors;
      Common::Credentials served;
      // Keeps a Common::Error and goes on, so a reader that throws does not keep the later ones
      // from running. An exception of another type is not caught and fails the test.
      const auto run = [&](const std::function<void()>& body) {
        try {
          body();
        } catch (const Common::Error& e) {
          errors.push_back({e});
        }
      };
      {
        PlatformStandin::PostOfficeStandin post_office;
        post_office.SetMatcher(&AgentTest::Selects);
        post_office.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
          return UnitPointer(Lyx::Util::Merge(object, change, Factory()));
        });
        PlatformStandin::MessageProcessorStandin processor;
        PlatformStandin::StoredActivitiesStandin activities{
            post_office, [](const Lyx::View::Unit& before, const Lyx::View::Unit& after) {
              return UnitPointer(Lyx::Util::Diff(before, after, Factory()));
            }};
        PlatformStandin::AgentConfigurationStoreStandin store{post_office, activities};
        store.Connect(processor);
        std::unique_ptr<Lyx::Construction::Unit> stored = MarkedConfiguration(obscured);
        path.edit(stored);
        // The store gets its own copy; `stored` stays here for the fallback after a failed read.
        if (stored != nullptr) post_office.Put(UnitPointer(Lyx::Util::Copy(*stored, Factory())));
        if (path.fail_report) post_office.FailNextReport(Common::Error(0xE0000077u, COMMON_ERROR_LOCATION()));
        if (path.refuse_start) {
          processor.SetStartHook([](const Vum::CommandActivityRequest&, Common::Guid&) {
            return Common::Error(0xE0000045u, COMMON_ERROR_LOCATION());
          });
        }
        if (path.fail_activity) store.SetCompletion(Common::Error(0xE0000044u, COMMON_ERROR_LOCATION()));

        Msp::Agent::ConfigurationStorage storage(&post_office, &processor, &Factory());
        Configuration configuration;
        run([&] { configuration = storage.GetConfiguration(); });
        // When GetConfiguration throws, as in "failing report", the assignment never happens and
        // the configuration has no branch. It is then built from the stored unit, so the readers
        // below still meet the markers.
        if (!configuration.HasBranch() && stored != nullptr) {
          configuration = Configuration(Lyx::PlainObjectData(*stored, Factory()));
        }
        if (configuration.HasBranch()) {
          run([&] { served = Msp::Agent::GetAgentCredentials(configuration); });
          run([&] { (void)Msp::Agent::ReadAgentUserName(configuration); });
          run([&] { (void)configuration.GetAuthentication(); });
          run([&] { (void)configuration.GetRegistrationServer().GetAddress(); });
          // The refused start and the failed activity only take effect here, as this is the step
          // that sends a command.
          run([&] { storage.SetConfiguration(configuration); });
        }
      }
      // The markers do flow where they should: the found configuration serves the user name.
      if (std::string(path.name) == "found") {
        // Without this the searches below could pass merely because no marker was ever read. It
        // holds in both rounds, so the obscured name must have come back in clear.
        EXPECT_EQ(ConvertToUtf8(served.UserName), "MARKERUSER");
      }
      for (const char* marker : kMarkers) {
        SCOPED_TRACE(marker);
        for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(marker), std::string::npos) << line;
        for (const TestSupport::TracedError& traced : traces.Errors()) {
          EXPECT_EQ(Everything(traced.error).find(marker), std::string::npos) << Everything(traced.error);
        }
        for (const Caught& caught : errors) {
          EXPECT_EQ(Everything(caught.error).find(marker), std::string::npos) << Everything(caught.error);
        }
      }
    }
  }
}

}  // namespace
