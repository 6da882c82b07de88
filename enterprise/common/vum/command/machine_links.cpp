// The access point providers, the link storage of a run, and DefineRunLinks.
#include "enterprise/common/vum/command/machine_links.h"

#include <map>
#include <string>
#include <utility>

#include "core/common/line_tag.h"
#include "core/common/log.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/command.h"
#include "enterprise/common/vum/command/detail/command_location.h"

namespace Vum {
namespace {

class AccessPointProviderBase : public Runtime::HostServiceAccessor {
 public:
  AccessPointProviderBase(Runtime::ConnectivityProvider* provider, uint32_t link_number, Common::String link_text)
      : provider_(provider), link_number_(link_number), link_text_(std::move(link_text)) {}

  Binding::AccessPointPtr GetAccessPoint() const override {
    const std::unique_ptr<Runtime::Connection> connection = provider_->Connect(link_number_, link_text_);
    const std::unique_ptr<Runtime::AccessSource> source = OpenAccess(*connection);
    Binding::AccessPointPtr point = source->GetAccessPoint();
    const Common::Guid session = point ? point->GetSessionId() : Common::Guid();
    const std::string text = session.ToString();
    Common::Log(Common::kLogDetail, nullptr,
                Common::MakeLineTag(Detail::kCommandFile,
                                    "virtual Binding::AccessPointPtr "
                                    "Vum::{anonymous}::AccessPointProviderBase::GetAccessPoint() const",
                                    185),
                "AccessPointProviderBase::GetAccessPoint, Session=%s", text.c_str());
    return point;
  }

 private:
  Runtime::ConnectivityProvider* provider_;
  uint32_t link_number_;
  Common::String link_text_;
};

class LogonBasedProvider final : public AccessPointProviderBase {
 public:
  LogonBasedProvider(Runtime::ConnectivityProvider* provider, uint32_t number, Common::String text,
                     AccessManagement::Logon logon)
      : AccessPointProviderBase(provider, number, std::move(text)), logon_(std::move(logon)) {}
  std::unique_ptr<Runtime::AccessSource> OpenAccess(Runtime::Connection& connection) const override {
    return connection.OpenByLogon(logon_);
  }

 private:
  AccessManagement::Logon logon_;
};

class ExplicitLogonBasedProvider final : public AccessPointProviderBase {
 public:
  ExplicitLogonBasedProvider(Runtime::ConnectivityProvider* provider, uint32_t number, Common::String text,
                             AccessManagement::Logon logon)
      : AccessPointProviderBase(provider, number, std::move(text)), logon_(std::move(logon)) {}
  std::unique_ptr<Runtime::AccessSource> OpenAccess(Runtime::Connection& connection) const override {
    return connection.OpenByExplicitLogon(logon_);
  }

 private:
  AccessManagement::Logon logon_;
};

class CertificateBasedProvider final : public AccessPointProviderBase {
 public:
  CertificateBasedProvider(Runtime::ConnectivityProvider* provider, uint32_t number, Common::String text,
                           std::shared_ptr<Binding::Certificate> certificate)
      : AccessPointProviderBase(provider, number, std::move(text)), certificate_(std::move(certificate)) {}
  std::unique_ptr<Runtime::AccessSource> OpenAccess(Runtime::Connection& connection) const override {
    return connection.OpenByCertificate(certificate_);
  }

 private:
  std::shared_ptr<Binding::Certificate> certificate_;
};

class TrustedCertificateBasedProvider final : public AccessPointProviderBase {
 public:
  using AccessPointProviderBase::AccessPointProviderBase;
  std::unique_ptr<Runtime::AccessSource> OpenAccess(Runtime::Connection& connection) const override {
    return connection.OpenByTrustedCertificate();
  }
};

class MachineLinkStorage final : public Runtime::LinkDefinition {
 public:
  explicit MachineLinkStorage(Runtime::ConnectivityProvider* provider) : provider_(provider) {}

  Common::String AddLogonLink(uint32_t number, const Common::String& text,
                              const AccessManagement::Logon& logon) override {
    return Store(std::make_shared<LogonBasedProvider>(provider_, number, text, logon));
  }
  Common::String AddExplicitLogonLink(uint32_t number, const Common::String& text,
                                      const AccessManagement::Logon& logon) override {
    return Store(std::make_shared<ExplicitLogonBasedProvider>(provider_, number, text, logon));
  }
  Common::String AddCertificateLink(uint32_t number, const Common::String& text,
                                    std::shared_ptr<Binding::Certificate> certificate) override {
    return Store(std::make_shared<CertificateBasedProvider>(provider_, number, text, std::move(certificate)));
  }
  Common::String AddTrustedCertificateLink(uint32_t number, const Common::String& text) override {
    return Store(std::make_shared<TrustedCertificateBasedProvider>(provider_, number, text));
  }

  CommandBase::LinkMap TakeLinks() { return std::move(links_); }

 private:
  Common::String Store(std::shared_ptr<Runtime::HostServiceAccessor> accessor) {
    ++counter_;
    Common::String name = Common::MakeU16String(std::to_string(counter_).c_str());
    links_[name] = std::move(accessor);
    return name;
  }

  Runtime::ConnectivityProvider* provider_;
  CommandBase::LinkMap links_;
  uint32_t counter_ = 0;
};

}  // namespace

void CommandBase::DefineRunLinks() {
  const Runtime::ServiceHolder services(&context_->GetServices());
  auto* provider = services.GetService<Runtime::ConnectivityProvider>(Runtime::kConnectivityServiceId);
  MachineLinkStorage storage(provider);
  DefineLinks(storage);
  links_ = storage.TakeLinks();
}

}  // namespace Vum
