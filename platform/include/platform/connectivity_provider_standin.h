// A stand-in for the host's connectivity service, for tests: connections, access sources and
// access points with or without a session id, every call logged, each step able to throw the
// error a test gives. Not part of what a real host gives the module. Built into the program
// that includes it (it copies error values); any thread.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "platform/connectivity_provider.h"

namespace PlatformStandin {

class ConnectivityProviderStandin final : public Runtime::ConnectivityProvider {
 public:
  enum class Step { kConnect, kOpen, kAccessPoint };

  // Access points carry `session`; without one they answer through the base (all zeros).
  void SetSession(std::optional<Common::Guid> session) {
    std::lock_guard<std::mutex> hold(log_->mutex);
    log_->session = session;
  }
  // The next call of that step throws `error`.
  void ThrowAt(Step step, Common::Error error) {
    std::lock_guard<std::mutex> hold(log_->mutex);
    log_->throws[step] = std::move(error);
  }
  // "connect 7 host", "logon user", "explicit logon user", "trusted certificate", "certificate",
  // "access point", "close source", "close connection", in call order.
  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> hold(log_->mutex);
    return log_->calls;
  }

  std::unique_ptr<Runtime::Connection> Connect(uint32_t link_number, const Common::String& link_text) override {
    log_->Enter(Step::kConnect, "connect " + std::to_string(link_number) + " " + Narrow(link_text));
    return std::make_unique<ConnectionStandin>(log_);
  }

  static std::string Narrow(const Common::String& text) {
    std::string narrow;
    for (char16_t unit : text) narrow.push_back(static_cast<char>(unit));
    return narrow;
  }

 private:
  struct Log {
    // Records the call, then throws the error set for `step`, if any.
    void Enter(Step step, std::string call) {
      Common::Error to_throw;
      {
        std::lock_guard<std::mutex> hold(mutex);
        calls.push_back(std::move(call));
        const auto found = throws.find(step);
        if (found != throws.end()) {
          to_throw = found->second;
          throws.erase(found);
        }
      }
      if (to_throw.IsFailure()) throw to_throw;
    }
    void Note(std::string call) {
      std::lock_guard<std::mutex> hold(mutex);
      calls.push_back(std::move(call));
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::map<Step, Common::Error> throws;
    std::optional<Common::Guid> session;
  };

  class SessionPoint final : public Binding::AccessPoint {
   public:
    explicit SessionPoint(const Common::Guid& session) : session_(session) {}
    Common::Guid GetSessionId() const override { return session_; }

   private:
    Common::Guid session_;
  };

  class SourceStandin final : public Runtime::AccessSource {
   public:
    explicit SourceStandin(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    ~SourceStandin() override { log_->Note("close source"); }
    Binding::AccessPointPtr GetAccessPoint() override {
      log_->Enter(Step::kAccessPoint, "access point");
      std::lock_guard<std::mutex> hold(log_->mutex);
      if (log_->session) return std::make_shared<SessionPoint>(*log_->session);
      return std::make_shared<Binding::AccessPoint>();
    }

   private:
    std::shared_ptr<Log> log_;
  };

  class ConnectionStandin final : public Runtime::Connection {
   public:
    explicit ConnectionStandin(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    ~ConnectionStandin() override { log_->Note("close connection"); }
    std::unique_ptr<Runtime::AccessSource> OpenByLogon(const AccessManagement::Logon& logon) override {
      return Open("logon " + Narrow(logon.UserName));
    }
    std::unique_ptr<Runtime::AccessSource> OpenByExplicitLogon(const AccessManagement::Logon& logon) override {
      return Open("explicit logon " + Narrow(logon.UserName));
    }
    std::unique_ptr<Runtime::AccessSource> OpenByTrustedCertificate() override { return Open("trusted certificate"); }
    std::unique_ptr<Runtime::AccessSource> OpenByCertificate(const std::shared_ptr<Binding::Certificate>&) override {
      return Open("certificate");
    }

   private:
    std::unique_ptr<Runtime::AccessSource> Open(std::string call) {
      log_->Enter(Step::kOpen, std::move(call));
      return std::make_unique<SourceStandin>(log_);
    }
    std::shared_ptr<Log> log_;
  };

  std::shared_ptr<Log> log_ = std::make_shared<Log>();
};

}  // namespace PlatformStandin
