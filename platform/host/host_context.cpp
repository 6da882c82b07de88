/*
 * Answers a command's calls from the host's side. The service provider hands out two components
 * that create nothing, and the context writes calls down as lines, keeps copies of the units it
 * gets and carries the cancel state. One recursive mutex guards all that changes: methods hold it
 * while they call Record, which locks it again, and handlers run under it may call back into the
 * context on the same thread.
 */
#include "platform/host/host_context.h"

#include <cstring>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "enterprise/common/lyx/unit.h"
#include "platform/host/host_units.h"
#include "platform/utf8_text.h"

namespace Host {
namespace {

using PlatformStandin::Utf8;

std::string Shown(const Lyx::View::Unit* unit) { return unit == nullptr ? "null" : UnitText(*unit); }

}  // namespace

class Services::Connectivity final : public Runtime::ServiceComponent, public Runtime::ConnectivityProvider {
 public:
  void* DynamicCast(const char* type_name) override {
    // The names are compared as text, so the match does not depend on both sides sharing one
    // type_info object.
    if (type_name != nullptr && std::strcmp(type_name, typeid(Runtime::ConnectivityProvider*).name()) == 0) {
      // The class has two bases, so the pointer must be converted to this one before it becomes
      // void*; the caller casts it back to exactly this type.
      return static_cast<Runtime::ConnectivityProvider*>(this);
    }
    return nullptr;
  }
  std::unique_ptr<Runtime::Connection> Connect(uint32_t, const Common::String&) override { return nullptr; }
};

class Services::Locks final : public Runtime::ServiceComponent, public Locking::LockManager {
 public:
  void* DynamicCast(const char* type_name) override {
    if (type_name != nullptr && std::strcmp(type_name, typeid(Locking::LockManager*).name()) == 0) {
      return static_cast<Locking::LockManager*>(this);
    }
    return nullptr;
  }
  std::shared_ptr<Locking::Lock> GetLock(const Common::String&) override { return nullptr; }
};

Services::Services() : connectivity_(std::make_unique<Connectivity>()), locks_(std::make_unique<Locks>()) {}
// Defined here because the unique_ptr members need the complete nested classes to delete them, and
// the header only declares those.
Services::~Services() = default;

Runtime::ServiceComponent* Services::GetService(uint32_t id) {
  if (id == 185) return connectivity_.get();
  if (id == 527) return locks_.get();
  return nullptr;
}

void ActivityContext::SetPrinter(std::function<void(const std::string&)> printer) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  printer_ = std::move(printer);
}

void ActivityContext::SetActivity(const Common::Guid& activity_id, std::shared_ptr<const Lyx::View::Unit> environment) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  activity_id_ = activity_id;
  environment_ = std::move(environment);
}

void ActivityContext::Cancel(const Common::String& user) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // The first cancel wins: a later one neither replaces the user nor runs the handlers again.
  if (cancelled_) return;
  cancelled_ = true;
  user_ = user;
  // The flag and user are set before this loop, so a handler that asks who cancelled gets the
  // answer. Three handlers run as indexes 2, 1, 0. One pushed during the loop is not visited here,
  // since its own push cancels it.
  for (size_t i = handlers_.size(); i > 0; --i) (void)handlers_[i - 1]->Cancel(Common::Error());
}

std::vector<std::string> ActivityContext::Calls() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return calls_;
}

std::vector<std::shared_ptr<const Lyx::View::Unit>> ActivityContext::Details() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return details_;
}

std::vector<std::shared_ptr<const Lyx::View::Unit>> ActivityContext::Results() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return results_;
}

void ActivityContext::Record(const std::string& line) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  calls_.push_back(line);
  // Called with the lock held, so lines are printed in the order they are stored, and a slow
  // printer holds up other threads' calls.
  if (printer_) printer_(line);
}

void ActivityContext::SetResult(const Lyx::View::Unit& result) {
  // The unit belongs to the command and may be gone after the call, so a copy is kept. It is made
  // before locking, which keeps the lock short.
  std::shared_ptr<const Lyx::View::Unit> copy = CopyUnit(result);
  std::lock_guard<std::recursive_mutex> hold(lock_);
  results_.push_back(copy);
  Record("SetResult " + UnitText(*copy));
}

Common::Guid ActivityContext::GetProcessId() {
  Record("GetProcessId");
  return Common::Guid();
}

Common::Guid ActivityContext::GetActivityId() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Record("GetActivityId");
  return activity_id_;
}

Common::Guid ActivityContext::ReservedQueryId() { return Common::Guid(); }

std::shared_ptr<const Lyx::View::Unit> ActivityContext::GetEnvironment() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Record("GetEnvironment");
  return environment_;
}

void ActivityContext::ReservedNotification() {}

void ActivityContext::SetProgress(const Lyx::View::Unit& progress) { Record("SetProgress " + UnitText(progress)); }

void ActivityContext::SetBottleneck(const Lyx::View::Unit& bottleneck) {
  Record("SetBottleneck " + UnitText(bottleneck));
}

// The decision is left as the caller passed it, and success is returned.
Common::Error ActivityContext::Escalate(const Lyx::View::Unit& issue, Vum::EscalationDecision&) {
  Record("Escalate " + UnitText(issue));
  return Common::Error();
}

void ActivityContext::CancelEscalation() { Record("CancelEscalation"); }

// A reference cannot be null, so throwing is the way to say there is none.
Common::DynamicCaster& ActivityContext::ReservedQueryReference() {
  throw std::logic_error("the host offers no query reference");
}

Runtime::ServiceProvider& ActivityContext::GetServices() {
  Record("GetServices");
  return services_;
}

Vum::CancelInfo& ActivityContext::GetCancelInfo() {
  Record("GetCancelInfo");
  return *this;
}

Common::Error ActivityContext::PushCancelHandler(Vum::CancelHandler& handler) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Record("PushCancelHandler");
  // The handler is borrowed and must live until it is popped. It is stacked even when already
  // cancelled, so that the command's matching pop removes this handler and not an older one.
  handlers_.push_back(&handler);
  if (cancelled_) (void)handler.Cancel(Common::Error());
  return Common::Error();
}

Common::Error ActivityContext::PopCancelHandler() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Record("PopCancelHandler");
  // A pop with nothing pushed is accepted and still answers success.
  if (!handlers_.empty()) handlers_.pop_back();
  return Common::Error();
}

void ActivityContext::SetDetails(std::shared_ptr<const Lyx::View::Unit> details) {
  std::shared_ptr<const Lyx::View::Unit> copy;
  if (details != nullptr) copy = CopyUnit(*details);
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Null details are stored as a null entry, so the last entry can be null even though the list is
  // not empty.
  details_.push_back(copy);
  Record("SetDetails " + Shown(copy.get()));
}

std::shared_ptr<AccessManagement::Facade::UserProfile> ActivityContext::GetUserProfile() { return nullptr; }

// Reached through GetCancelInfo. Before any cancel the user is the empty string, and the call
// still succeeds.
Common::Error ActivityContext::GetCancelledBy(Common::String& user) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Record("GetCancelledBy " + Utf8(user_));
  user = user_;
  return Common::Error();
}

}  // namespace Host
