// Test pieces for the per-item progress callbacks: a fork that notes its calls, a progress
// callback that notes its calls, item and item-progress units, and a host whose item store
// (service 272) resolves items for a fork callback.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/activity.h"
#include "enterprise/common/vum/unit_to_core_progress.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/fork_progress_callback.h"
#include "enterprise/managers/vesk/backupers/backup_command/item_progress.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "platform/activity_context_standin.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"

namespace ProgressTest {

using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

inline Common::Guid Id(const char* text) {
  Common::Guid id;
  Common::ParseGuidOrZero(id, text);
  return id;
}

inline Common::Error Failure(uint32_t code, const char16_t* text = u"failed") {
  return Common::Error(code, text, COMMON_ERROR_LOCATION());
}

// "finish" with the code in hex, "finish 0" for success.
inline std::string FinishNote(const Common::Error& result) {
  char text[32];
  std::snprintf(text, sizeof text, "finish %X", result.GetCode());
  return text;
}

// Notes "begin", "progress CURRENT/TOTAL" and "finish CODE"; any thread.
class RecordingFork final : public Vum::ActivityFork {
 public:
  Common::Guid GetActivityId() override { return Common::Guid(); }
  void SetProgress(const Lyx::View::Unit&) override {}
  void SetItemEnd(int64_t) override {}
  void SetBottleneck(const Lyx::View::Unit&) override {}
  void SetResult(const Lyx::View::Unit&) override {}
  void SetState(uint32_t) override {}
  Vum::ActivityRecord GetRecord() override { return Vum::ActivityRecord{}; }
  UnitPointer GetUnit() override { return nullptr; }
  void Begin() override { Note("begin"); }
  void ReportProgress(const Lyx::View::Unit& progress) override {
    Core::Progress record;
    const Common::Error read = Vum::Unit2CoreProgress(progress, record, Factory());
    if (read.IsFailure()) return Note("unreadable progress");
    Note("progress " + std::to_string(record.GetCurrent()) + "/" + std::to_string(record.GetTotal()));
  }
  void Finish(const Common::Error& result) override {
    std::lock_guard<std::mutex> hold(mutex_);
    notes_.push_back(FinishNote(result));
    results_.push_back(result);
  }

  std::vector<std::string> Notes() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return notes_;
  }
  std::vector<Common::Error> Results() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return results_;
  }

 private:
  void Note(std::string note) {
    std::lock_guard<std::mutex> hold(mutex_);
    notes_.push_back(std::move(note));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> notes_;
  std::vector<Common::Error> results_;
};

// Notes "start L", "progress L P" and "finish L CODE" (L the item's local ID); any thread.
class RecordingCallback final : public Vesk::Backup::ProgressCallback {
 public:
  explicit RecordingCallback(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  ~RecordingCallback() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }
  void StartItem(const Vesk::Qeb::ItemKey& item) override { Note("start " + Local(item)); }
  void ReportItemProgress(const Vesk::Qeb::ItemKey& item, uint32_t percent) override {
    Note("progress " + Local(item) + " " + std::to_string(percent));
  }
  void FinishItem(const Vesk::Qeb::ItemKey& item, Common::Error result) override {
    std::lock_guard<std::mutex> hold(mutex_);
    notes_.push_back(FinishNote(result).insert(6, " " + Local(item)));
    keys_.push_back(item);
    results_.push_back(result);
  }

  std::vector<std::string> Notes() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return notes_;
  }
  std::vector<Common::Error> Results() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return results_;
  }
  std::vector<Vesk::Qeb::ItemKey> FinishedKeys() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return keys_;
  }

 private:
  static std::string Local(const Vesk::Qeb::ItemKey& item) { return ConvertToUtf8(item.GetLocalID()); }
  void Note(std::string note) {
    std::lock_guard<std::mutex> hold(mutex_);
    notes_.push_back(std::move(note));
  }
  bool* destroyed_;
  mutable std::mutex mutex_;
  std::vector<std::string> notes_;
  std::vector<Vesk::Qeb::ItemKey> keys_;
  std::vector<Common::Error> results_;
};

// An item's unit; its attributes hold "InstanceID" when `instance` is given.
inline UnitPointer ItemUnit(const Vesk::Qeb::ItemKey& key, const char16_t* displayed_name,
                            const Common::Guid* instance) {
  UnitPointer attributes;
  if (instance != nullptr) {
    std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
    Lyx::Util::AddProperty(*unit, "InstanceID", Factory().CreateGuid(*instance), Factory());
    attributes = std::move(unit);
  }
  return UnitPointer(Vesk::Qeb::Item2Unit(
      Vesk::Qeb::ReadOnlyItem(key, u"element", {}, displayed_name, std::move(attributes)), u"", Factory()));
}

// An item-progress record of `activity` for `key`, with a progress and a result when given.
struct RecordFields {
  const uint32_t* progress = nullptr;
  const Common::Error* result = nullptr;
};
inline UnitPointer ProgressRecord(const Common::Guid& activity, const Vesk::Qeb::ItemKey& key,
                                  RecordFields fields = {}) {
  Vesk::Dto::ItemProgress record(Factory());
  Vesk::Dto::ItemProgressKey record_key(Factory());
  record_key.SetActivityID(activity);
  record_key.SetItemKey(key);
  record.SetKey(record_key);
  if (fields.progress != nullptr) record.SetProgress(*fields.progress);
  if (fields.result != nullptr) record.SetCompletionResult(*fields.result);
  return UnitPointer(Lyx::Util::Copy(record.Branch(), Factory()));
}

// A store whose matcher is the object model's match and whose changes are the whole new object.
inline void MakeMatchingStore(PlatformStandin::PostOfficeStandin& store) {
  store.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
    return Lyx::MatchUnit(object, pattern);
  });
  store.SetMerger([](const Lyx::View::Unit&, const Lyx::View::Unit& change) {
    return UnitPointer(Lyx::Util::Copy(change, Factory()));
  });
}

// The command's side of a fork callback: a context whose post office (272) holds the items,
// and a fork maker that notes the patches it is given and makes recording forks.
class ForkHost {
 public:
  ForkHost() {
    MakeMatchingStore(items);
    items_component.Offer<Zud::PostOffice>(&items);
    services.Register(272, &items_component);
    context.SetServices(&services);
  }

  struct Made {
    UnitPointer description;
    UnitPointer environment;
    std::shared_ptr<RecordingFork> fork;
  };

  std::unique_ptr<Vesk::Backup::ForkProgressCallback> MakeCallback() {
    return std::make_unique<Vesk::Backup::ForkProgressCallback>(
        [this]() -> Vum::ActivityContext& { return context; },
        [this](UnitPointer description, UnitPointer environment) -> std::shared_ptr<Vum::ActivityFork> {
          std::lock_guard<std::mutex> hold(mutex_);
          if (fork_failure.IsFailure()) throw fork_failure;
          made_.push_back(Made{std::move(description), std::move(environment), std::make_shared<RecordingFork>()});
          return made_.back().fork;
        },
        []() -> const Lyx::Construction::UnitFactory& { return Factory(); });
  }

  std::vector<Made> MadeForks() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return made_;
  }

  PlatformStandin::PostOfficeStandin items;
  PlatformStandin::ComponentStandin items_component;
  PlatformStandin::ServiceProviderStandin services;
  PlatformStandin::ActivityContextStandin context;
  // Thrown by the fork maker while set.
  Common::Error fork_failure;

 private:
  mutable std::mutex mutex_;
  std::vector<Made> made_;
};

}  // namespace ProgressTest
