// A stand-in for the agent-client library's client, for tests: its query answers a switch the
// test sets and counts its calls. Not part of what a real host gives the module. Any thread.
//
//   PlatformStandin::AgentClientStandin agent(true);
//   PlatformStandin::ComponentStandin component;
//   component.Offer<FelzorClient::Client>(&agent);
//   services.Register(722, &component);
#pragma once
#include <atomic>

#include "platform/agent_client.h"

namespace PlatformStandin {

class AgentClientStandin final : public FelzorClient::Client {
 public:
  explicit AgentClientStandin(bool enabled = true) : enabled_(enabled) {}

  void SetEnabled(bool enabled) { enabled_ = enabled; }
  int QueryCalls() const { return calls_; }

  void Reserved2() override {}
  void Reserved3() override {}
  void Reserved4() override {}
  void Reserved5() override {}
  void Reserved6() override {}
  void Reserved7() override {}
  void Reserved8() override {}
  bool IsEnabled() override {
    ++calls_;
    return enabled_;
  }

 private:
  std::atomic<bool> enabled_;
  std::atomic<int> calls_{0};
};

}  // namespace PlatformStandin
