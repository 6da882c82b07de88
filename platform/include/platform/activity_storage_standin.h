// A stand-in for the host's activity storage (service 308) and its activities, for tests:
// activities keep copies of the progress and the item ends they get and clone themselves; the
// storage hands out the activities a test puts in and adds others on a thread of its own. Not
// part of what a real host gives the module. Built into the program that includes it (it
// copies units and error values); any thread.
//
//   auto current = std::make_shared<PlatformStandin::ActivityStandin>(id, record_unit);
//   PlatformStandin::ActivityStorageStandin storage;
//   storage.Put(current);
//   auto fork = command.CreateFork(nullptr, nullptr);  // storage.Added() now holds its clone
//
// A RecordedActivity put in the storage tells a CloneRecorder what its clones, the children that
// forks make, are told.
#pragma once
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/guid.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/vum/command/activity.h"

namespace PlatformStandin {

class ActivityStandin final : public Vum::Activity {
 public:
  // `unit` is both the record's unit and what GetUnit answers; may be null.
  ActivityStandin(const Common::Guid& id, std::shared_ptr<const Lyx::View::Unit> unit,
                  Common::String name = u"stand-in activity", Common::String description = Common::String())
      : id_(id), name_(std::move(name)), description_(std::move(description)), unit_(std::move(unit)) {}

  // Copies of the progress units, oldest first.
  std::vector<std::shared_ptr<const Lyx::View::Unit>> Progress() const {
    std::lock_guard<std::mutex> hold(lock_);
    return progress_;
  }
  std::vector<int64_t> ItemEnds() const {
    std::lock_guard<std::mutex> hold(lock_);
    return item_ends_;
  }
  // One ReportIssue as it came.
  struct Issue {
    uint32_t kind;
    Common::Error error;
  };
  // The issues reported, oldest first.
  std::vector<Issue> Issues() const {
    std::lock_guard<std::mutex> hold(lock_);
    return issues_;
  }
  // How many clones were made of this activity.
  int Clones() const {
    std::lock_guard<std::mutex> hold(lock_);
    return clones_;
  }
  // How often Begin was called, and the results Finish was given, oldest first.
  int Begins() const {
    std::lock_guard<std::mutex> hold(lock_);
    return begins_;
  }
  std::vector<Common::Error> Finishes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return finishes_;
  }

  Common::Guid GetActivityId() override { return id_; }
  void SetProgress(const Lyx::View::Unit& progress) override {
    std::shared_ptr<const Lyx::View::Unit> copy = Lyx::Util::Copy(progress, Lyx::GetDefaultUnitFactory());
    std::lock_guard<std::mutex> hold(lock_);
    progress_.push_back(std::move(copy));
  }
  void SetItemEnd(int64_t value) override {
    std::lock_guard<std::mutex> hold(lock_);
    item_ends_.push_back(value);
  }
  void SetBottleneck(const Lyx::View::Unit&) override {}
  void SetResult(const Lyx::View::Unit&) override {}
  void SetState(uint32_t) override {}
  void Begin() override {
    std::lock_guard<std::mutex> hold(lock_);
    ++begins_;
  }
  void Finish(const Common::Error& result) override {
    std::lock_guard<std::mutex> hold(lock_);
    finishes_.push_back(result);
  }
  Vum::ActivityRecord GetRecord() override { return Vum::ActivityRecord{id_, name_, description_, unit_}; }
  std::shared_ptr<const Lyx::View::Unit> GetUnit() override { return unit_; }
  // Same id, name, description and unit; no progress or item ends.
  std::unique_ptr<Vum::Activity> Clone() override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      ++clones_;
    }
    return std::make_unique<ActivityStandin>(id_, unit_, name_, description_);
  }
  Vum::ActivityRecord Compose(const Vum::ActivityRecord& record, std::shared_ptr<const Lyx::View::Unit> unit) override {
    return Vum::ActivityRecord{record.Id, record.Name, record.Description, std::move(unit)};
  }
  void ReportIssue(uint32_t kind, const Common::Error& error) override {
    std::lock_guard<std::mutex> hold(lock_);
    issues_.push_back(Issue{kind, error});
  }

 private:
  const Common::Guid id_;
  const Common::String name_;
  const Common::String description_;
  const std::shared_ptr<const Lyx::View::Unit> unit_;
  mutable std::mutex lock_;
  std::vector<std::shared_ptr<const Lyx::View::Unit>> progress_;
  std::vector<int64_t> item_ends_;
  std::vector<Issue> issues_;
  int clones_ = 0;
  int begins_ = 0;
  std::vector<Common::Error> finishes_;
};

class ActivityStorageStandin final : public Vum::ActivityStorage {
 public:
  ~ActivityStorageStandin() override {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> hold(lock_);
      threads.swap(threads_);
    }
    for (std::thread& thread : threads) thread.join();
  }

  // GetActivity answers `activity` for its id from now on.
  void Put(std::shared_ptr<Vum::Activity> activity) {
    std::lock_guard<std::mutex> hold(lock_);
    put_.push_back(std::move(activity));
  }
  // From now on additions (lookups, removals) fail with `error` (a success error: they work again).
  void SetAddError(Common::Error error) {
    std::lock_guard<std::mutex> hold(lock_);
    add_error_ = std::move(error);
  }
  void SetGetError(Common::Error error) {
    std::lock_guard<std::mutex> hold(lock_);
    get_error_ = std::move(error);
  }
  void SetRemoveError(Common::Error error) {
    std::lock_guard<std::mutex> hold(lock_);
    remove_error_ = std::move(error);
  }

  // The activities added and not removed, oldest first.
  std::vector<std::shared_ptr<Vum::Activity>> Added() const {
    std::lock_guard<std::mutex> hold(lock_);
    return added_;
  }
  // Ids of the removals asked for, oldest first, failed ones included.
  std::vector<Common::Guid> Removals() const {
    std::lock_guard<std::mutex> hold(lock_);
    return removals_;
  }
  // Ids of the threads that made additions.
  std::vector<std::thread::id> AddingThreads() const {
    std::lock_guard<std::mutex> hold(lock_);
    return adding_threads_;
  }

  // Adds on a new thread, which then completes `handler`; no job.
  std::shared_ptr<Async::Job> AddActivity(std::shared_ptr<Vum::Activity> activity, Async::ActionHandler& handler) override {
    std::lock_guard<std::mutex> hold(lock_);
    threads_.emplace_back([this, activity = std::move(activity), &handler]() mutable {
      Common::Error result;
      {
        std::lock_guard<std::mutex> inner(lock_);
        adding_threads_.push_back(std::this_thread::get_id());
        result = add_error_;
        if (result.IsSuccess()) added_.push_back(std::move(activity));
      }
      handler.Completed(result);
    });
    return nullptr;
  }
  // The activity put in last for `id`; an error of our own when there is none.
  Common::Error GetActivity(const Common::Guid& id, std::shared_ptr<Vum::Activity>& out) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (get_error_.IsFailure()) return get_error_;
    for (auto it = put_.rbegin(); it != put_.rend(); ++it) {
      if ((*it)->GetActivityId() == id) {
        out = *it;
        return Common::Error();
      }
    }
    return Common::Error(0xE0000001u, u"The stand-in storage holds no such activity.", COMMON_ERROR_LOCATION());
  }
  // Removes the newest added activity with `id`.
  Common::Error RemoveActivity(const Common::Guid& id) override {
    std::lock_guard<std::mutex> hold(lock_);
    removals_.push_back(id);
    if (remove_error_.IsFailure()) return remove_error_;
    for (auto it = added_.rbegin(); it != added_.rend(); ++it) {
      if ((*it)->GetActivityId() == id) {
        added_.erase(std::next(it).base());
        return Common::Error();
      }
    }
    return Common::Error(0xE0000001u, u"The stand-in storage holds no such activity.", COMMON_ERROR_LOCATION());
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::shared_ptr<Vum::Activity>> put_;
  std::vector<std::shared_ptr<Vum::Activity>> added_;
  std::vector<Common::Guid> removals_;
  std::vector<std::thread::id> adding_threads_;
  std::vector<std::thread> threads_;
  Common::Error add_error_;
  Common::Error get_error_;
  Common::Error remove_error_;
};

// What the clones of a RecordedActivity were told, each clone an entry in the order they were
// made; they may outlive the activities that made them. Any thread.
class CloneRecorder {
 public:
  struct Child {
    int begins = 0;
    std::vector<std::shared_ptr<const Lyx::View::Unit>> progress;  // copies
    std::vector<Common::Error> finishes;
  };

  std::vector<Child> Children() const {
    std::lock_guard<std::mutex> hold(lock_);
    return children_;
  }
  // Forgets the clones made so far; later ones are recorded anew from the first entry.
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    children_.clear();
    ++generation_;
  }

 private:
  friend class RecordedActivity;
  // The new clone's entry and the generation it belongs to.
  std::pair<size_t, uint64_t> Add() {
    std::lock_guard<std::mutex> hold(lock_);
    children_.emplace_back();
    return {children_.size() - 1, generation_};
  }
  template <typename Change>
  void Update(size_t index, uint64_t generation, Change change) {
    std::lock_guard<std::mutex> hold(lock_);
    if (generation == generation_ && index < children_.size()) change(children_[index]);
  }

  mutable std::mutex lock_;
  std::vector<Child> children_;
  uint64_t generation_ = 0;
};

// An activity that forwards everything to the one it owns; its clones are of the same kind and
// tell `recorder` what they begin, report and finish.
class RecordedActivity final : public Vum::ActivityDelegate {
 public:
  RecordedActivity(std::unique_ptr<Vum::Activity> activity, std::shared_ptr<CloneRecorder> recorder)
      : ActivityDelegate(std::move(activity)), recorder_(std::move(recorder)) {}

  void Begin() override {
    Note([](CloneRecorder::Child& child) { ++child.begins; });
    ActivityDelegate::Begin();
  }
  void SetProgress(const Lyx::View::Unit& progress) override {
    std::shared_ptr<const Lyx::View::Unit> copy = Lyx::Util::Copy(progress, Lyx::GetDefaultUnitFactory());
    Note([&copy](CloneRecorder::Child& child) { child.progress.push_back(copy); });
    ActivityDelegate::SetProgress(progress);
  }
  void Finish(const Common::Error& result) override {
    Note([&result](CloneRecorder::Child& child) { child.finishes.push_back(result); });
    ActivityDelegate::Finish(result);
  }
  std::unique_ptr<Vum::Activity> Clone() override {
    auto clone = std::make_unique<RecordedActivity>(ActivityDelegate::Clone(), recorder_);
    const auto [index, generation] = recorder_->Add();
    clone->entry_ = index;
    clone->generation_ = generation;
    clone->is_clone_ = true;
    return clone;
  }

 private:
  template <typename Change>
  void Note(Change change) {
    if (is_clone_) recorder_->Update(entry_, generation_, change);
  }

  std::shared_ptr<CloneRecorder> recorder_;
  bool is_clone_ = false;
  size_t entry_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace PlatformStandin
