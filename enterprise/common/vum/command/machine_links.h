// Machine links of a command's run: the providers of access points to linked machines, and the
// definition through which a command names its links.
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/managers/access/logon.h"
#include "platform/connectivity_provider.h"

namespace Runtime {

inline constexpr uint32_t kConnectivityServiceId = 185;

// Gives access points to one linked machine. No mutable state; any thread.
class HostServiceAccessor : private Common::NonCopyable {
 public:
  HostServiceAccessor() = default;
  virtual ~HostServiceAccessor() = default;

  // Opens a connection for the link, authenticates, takes the access point and logs its
  // session at level 1. Host failures pass through; what was opened is closed.
  virtual Binding::AccessPointPtr GetAccessPoint() const = 0;
  // The access source of this way of authenticating.
  virtual std::unique_ptr<AccessSource> OpenAccess(Connection& connection) const = 0;
};

// Each operation adds a link and returns its name: the count of links defined so far in the run,
// in decimal ("1", "2", ...).
class LinkDefinition {
 public:
  LinkDefinition() = default;
  LinkDefinition(const LinkDefinition&) = delete;
  LinkDefinition& operator=(const LinkDefinition&) = delete;
  virtual ~LinkDefinition() = default;

  virtual Common::String AddLogonLink(uint32_t link_number, const Common::String& link_text,
                                      const AccessManagement::Logon& logon) = 0;
  virtual Common::String AddExplicitLogonLink(uint32_t link_number, const Common::String& link_text,
                                              const AccessManagement::Logon& logon) = 0;
  virtual Common::String AddCertificateLink(uint32_t link_number, const Common::String& link_text,
                                            std::shared_ptr<Binding::Certificate> certificate) = 0;
  virtual Common::String AddTrustedCertificateLink(uint32_t link_number, const Common::String& link_text) = 0;
};

}  // namespace Runtime
