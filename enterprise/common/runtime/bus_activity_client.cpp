#include "enterprise/common/runtime/bus_activity_client.h"

#include <mutex>
#include <utility>
#include <vector>

#include "core/common/error_location.h"
#include "core/common/line_tag.h"
#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/unix/event.h"
#include "enterprise/common/async/detach_controller.h"
#include "enterprise/common/lyx/handle_errors.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/runtime/activity_listen_job.h"
#include "enterprise/common/runtime/activity_listener.h"
#include "enterprise/common/vum/activity_patterns.h"
#include "enterprise/common/vum/command/command_errors.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/objects_reader.h"
#include "enterprise/common/zud/service_holder.h"
#include "enterprise/common/zud/synchronous_data_store.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/format_message_with_guid.h"

namespace Runtime {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x1F0C7A3B95E2D468ull;
constexpr const char kSource[] = "enterprise/common/runtime/bus_activity_client";
constexpr uint32_t kCompletionUnreadableCode = 0x01350027;
constexpr uint32_t kCompletedState = 5;
constexpr uint32_t kListenAll = 7;

Common::LineTag Tag(uint32_t line) { return Common::MakeLineTag(kSource, "BusActivityClient::GetResult", line); }

Zud::ViewSpec ActivityView(const Common::Guid& activity_id) { return Zud::ViewSpec{Vum::MakeActivityKeyPattern(activity_id), nullptr}; }

// Collects the outcome of one activity. Late notices on host threads and the read-back on the
// waiting thread may meet: the result and the error are kept under a lock.
class CompletionListener final : public NullActivityListener {
 public:
  CompletionListener(const Common::Guid& activity_id, const Lyx::Construction::UnitFactory* factory)
      : activity_id_(activity_id), factory_(factory) {}

  void OnCompleted(const Common::Guid& id) override {
    if (id == activity_id_) completion_.Set();
  }
  void OnResult(const Common::Guid& id, const Lyx::View::Unit& value) override {
    if (id != activity_id_) return;
    std::shared_ptr<const Lyx::View::Unit> copy(Lyx::Util::Copy(value, *factory_));
    const std::lock_guard<std::mutex> hold(lock_);
    result_.swap(copy);
  }
  void OnCompletionResult(const Common::Guid& id, const Lyx::View::Unit& value) override {
    if (id != activity_id_) return;
    Common::Error read;
    try {
      read = *Lyx::Util::GetValue<Common::Error>(value);
    } catch (const Common::Error& failure) {
      read = Vum::MakeTraceLevelError(
          kCompletionUnreadableCode,
          FormatMessageWithGuid(Common::LookupLocalizedText(Common::Texts::kBusClientCompletionUnreadable), activity_id_)
              .c_str(),
          Common::ErrorLocation{kFileConstant + 123, kSource, "OnCompletionResult", 123});
      read.SetReason(failure);
    }
    const std::lock_guard<std::mutex> hold(lock_);
    completion_error_ = std::move(read);
  }

  // True when signalled within `milliseconds`.
  bool Wait(uint32_t milliseconds) { return completion_.Wait(milliseconds); }
  std::shared_ptr<const Lyx::View::Unit> Result() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return result_;
  }
  Common::Error CompletionError() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return completion_error_;
  }

 private:
  const Common::Guid activity_id_;
  const Lyx::Construction::UnitFactory* factory_;
  mutable std::mutex lock_;
  std::shared_ptr<const Lyx::View::Unit> result_;
  Common::Error completion_error_;
  Common::Event completion_{false, false};
};

// The "State" of a read object as a number; another kind is the conversion error at its path.
uint32_t StateOf(const Lyx::Unit& state) {
  try {
    return Lyx::Util::GetValue<unsigned int>(state.AsConstUnit().GetUnit());
  } catch (const Common::Error& failure) {
    Common::Error error = Lyx::MakeFailedToConvertError(state.GetPath());
    error.SetReason(failure);
    throw Lyx::ModuleError(error);
  }
}

// Reads the activity back; true when it has completed, the listener then told so in the
// order of a notice.
bool ReadBack(Zud::PostOffice* post_office, const Common::Guid& activity_id, CompletionListener& listener) {
  const Zud::ServiceHolder holder(post_office);
  const Zud::ViewSpec view = ActivityView(activity_id);
  std::vector<Lyx::Unit> objects;
  Zud::ObjectsReader reader(&Zud::GetObjectsFactory(holder), objects);
  Zud::Report(holder, Core::EntryPoint(kFileConstant + 178, kSource, 178), view, reader);
  const std::string id_text = activity_id.ToString();
  if (objects.empty()) {
    Common::Log(Common::kLogInformation, nullptr, Tag(181),
                "BusActivityClient::GetResult: activity %s disappeared, listener is not notified about State became "
                "ACTIVITY_COMPLETED.",
                id_text.c_str());
    return false;
  }
  if (objects.size() > 1) {
    Common::Log(Common::kLogInformation, nullptr, Tag(188),
                "BusActivityClient::GetResult: collision of %llu ZUD objects, target ID is %s.",
                static_cast<unsigned long long>(objects.size()), id_text.c_str());
    int index = 0;
    for (const Lyx::Unit& object : objects) {
      const Lyx::Unit id = object["ID"];
      const Common::Guid found = id.Exists() ? id.GetGuid() : Common::Guid();
      Common::Log(Common::kLogInformation, nullptr, Tag(193), "BusActivityClient::GetResult: activity %d in ZUD collision ID: %s.",
                  index++, found.ToString().c_str());
    }
    return false;
  }
  const Lyx::Unit& object = objects.front();
  const Lyx::Unit state = object["State"];
  if (!state.Exists() || StateOf(state) != kCompletedState) return false;
  Common::Log(Common::kLogInformation, nullptr, Tag(203),
              "BusActivityClient::GetResult: for activity %s listener is not notified about State became "
              "ACTIVITY_COMPLETED.",
              id_text.c_str());
  const Lyx::Unit completion = object["CompletionResult"];
  if (completion.Exists()) listener.OnCompletionResult(activity_id, completion.AsConstUnit().GetUnit());
  const Lyx::Unit result = object["Result"];
  if (result.Exists()) listener.OnResult(activity_id, result.AsConstUnit().GetUnit());
  listener.OnCompleted(activity_id);
  return true;
}

}  // namespace

BusActivityClient::BusActivityClient(const Common::Guid& activity_id, const BusServices& services,
                                     const Lyx::Construction::UnitFactory* factory)
    : activity_id_(activity_id), services_(services), factory_(factory) {}

BusActivityClient::~BusActivityClient() = default;

std::shared_ptr<AsyncHandle> BusActivityClient::Listen(std::shared_ptr<ActivityListener> listener, uint32_t flags) {
  Zud::ViewSpec view = ActivityView(activity_id_);
  if (target_machine_id_ != Common::Guid()) view = Vum::MakeSourceMachinePattern(view, target_machine_id_);
  std::unique_ptr<Async::PendingJobAction<ActivityListenJob>> action =
      CreateListenAction(view, std::move(listener), *services_.GetPostOffice(), *factory_, flags);
  const Async::DetachController started(*action);
  auto handle = std::make_shared<AsyncHandle>(started.GetJob());
  action.reset();
  return handle;
}

void BusActivityClient::Cancel() {
  Vum::ControlMessage message;
  message.ActivityId = activity_id_;
  message.Kind = Vum::kControlCancel;
  message.Target = target_machine_id_;
  const Common::Error sent = services_.GetSender()->Send(message);
  if (sent.IsFailure()) throw sent;
}

const Lyx::View::Unit& BusActivityClient::GetResult() {
  auto listener = std::make_shared<CompletionListener>(activity_id_, factory_);
  {
    std::shared_ptr<AsyncHandle> handle = Listen(listener, kListenAll);
    if (target_machine_id_ != Common::Guid()) {
      listener->Wait(Common::Event::kNoTimeLimit);
    } else {
      while (!listener->Wait(wait_slice_ms_)) {
        if (ReadBack(services_.GetPostOffice(), activity_id_, *listener)) break;
      }
    }
  }
  const Common::Error completion = listener->CompletionError();
  if (completion.IsFailure()) throw completion;
  std::shared_ptr<const Lyx::View::Unit> result = listener->Result();
  result_ = result != nullptr ? std::move(result) : std::shared_ptr<const Lyx::View::Unit>(factory_->CreateNil());
  return *result_;
}

}  // namespace Runtime
