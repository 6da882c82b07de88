// The host's session manager (service 344) as the module reaches it: a session the host keeps
// open while its handle lives. Shared by the module and the host.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/common/error_location.h"

namespace Core::Sessions {

inline constexpr uint32_t kSessionManagerServiceId = 344;

// Releasing the last share ends the session.
class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  virtual ~Session() = default;
};

class SessionManager {
 public:
  SessionManager() = default;
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;
  virtual ~SessionManager() = default;

  // A session opened for the call site `caller` (its texts are literals of the caller's
  // program); `reserved` is 16 bytes the caller passes as zeros. Throws Common::Error when no
  // session can be opened. Any thread.
  virtual std::shared_ptr<Session> OpenSession(const Common::ErrorLocation& caller,
                                               const std::array<uint8_t, 16>& reserved) = 0;
};

}  // namespace Core::Sessions
