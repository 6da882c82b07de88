// The agent-client library's client (service 722) as the module reaches it: only the yes/no
// query in the tenth place of its interface, counting the two destructor entries. Shared by
// the module and the host.
#pragma once

namespace FelzorClient {

class Client {
 public:
  Client() = default;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  virtual ~Client() = default;

  // Entries the module never calls; they hold the query's place.
  virtual void Reserved2() = 0;
  virtual void Reserved3() = 0;
  virtual void Reserved4() = 0;
  virtual void Reserved5() = 0;
  virtual void Reserved6() = 0;
  virtual void Reserved7() = 0;
  virtual void Reserved8() = 0;
  // Whether the agent client takes part in serving credentials. Any thread.
  virtual bool IsEnabled() = 0;
};

}  // namespace FelzorClient
