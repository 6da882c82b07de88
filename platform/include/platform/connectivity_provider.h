// The host's connectivity service (service 185) as the module reaches it: connections to
// linked machines, the access sources they open and the access points those give. Shared by
// the module and the host.
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/managers/access/logon.h"

namespace Binding {

class AccessPoint {
 public:
  AccessPoint() = default;
  AccessPoint(const AccessPoint&) = delete;
  AccessPoint& operator=(const AccessPoint&) = delete;
  virtual ~AccessPoint() = default;

  // The session of the access point; all zeros for a point without one.
  virtual Common::Guid GetSessionId() const { return Common::Guid(); }
};

using AccessPointPtr = std::shared_ptr<AccessPoint>;

// A certificate of the host, passed on unread.
class Certificate {
 public:
  Certificate() = default;
  Certificate(const Certificate&) = delete;
  Certificate& operator=(const Certificate&) = delete;
  virtual ~Certificate() = default;
};

}  // namespace Binding

namespace Runtime {

class AccessSource {
 public:
  AccessSource() = default;
  AccessSource(const AccessSource&) = delete;
  AccessSource& operator=(const AccessSource&) = delete;
  virtual ~AccessSource() = default;

  virtual Binding::AccessPointPtr GetAccessPoint() = 0;
};

// Every operation may throw Common::Error.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  virtual ~Connection() = default;

  virtual std::unique_ptr<AccessSource> OpenByLogon(const AccessManagement::Logon& logon) = 0;
  virtual std::unique_ptr<AccessSource> OpenByExplicitLogon(const AccessManagement::Logon& logon) = 0;
  virtual std::unique_ptr<AccessSource> OpenByTrustedCertificate() = 0;
  virtual std::unique_ptr<AccessSource> OpenByCertificate(const std::shared_ptr<Binding::Certificate>& certificate) = 0;
};

class ConnectivityProvider {
 public:
  ConnectivityProvider() = default;
  ConnectivityProvider(const ConnectivityProvider&) = delete;
  ConnectivityProvider& operator=(const ConnectivityProvider&) = delete;
  virtual ~ConnectivityProvider() = default;

  // A connection for the link; may throw Common::Error.
  virtual std::unique_ptr<Connection> Connect(uint32_t link_number, const Common::String& link_text) = 0;
};

}  // namespace Runtime
