// A stand-in for the host's archive manager, for tests: it describes the archives a test
// gives it, answers every other archive with an error chain, and records each call. As the
// cache manager, each open records its arguments and returns an object whose destruction is
// recorded, or null, or throws, as a test switches; the cache holds are counted. As the post
// operations, it records each finished archive and answers success or a test's error. Not
// part of what a real host gives the module.
//
//   PlatformStandin::ArchiveManagerStandin manager;
//   ArchiveManagement::ArchiveInfo info;
//   info.Attributes[u"initial-seeding-verified"] = u"1";
//   manager.SetArchiveInfo(u"file:/b/", u"Archive", info);
//
// It is built into the program that includes it (it makes and copies Common::Error values,
// which the shared stand-in library never does). Any thread.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "enterprise/common/strings/utf8.h"
#include "platform/archive_cache_manager.h"
#include "platform/archive_manager.h"

namespace PlatformStandin {

// The code of the stand-in's "no such archive" error, whose reason is the file layer's "not
// found" (0x40011).
inline constexpr uint32_t kArchiveManagerNoArchiveError = 0xa10007;
inline constexpr uint32_t kArchiveManagerNotFoundReason = 0x40011;

class ArchiveManagerStandin final : public ArchiveManagement::ArchiveManagerInternal,
                                    public ArchiveManagement::CacheManager,
                                    public ArchiveManagement::PostOperations {
 public:
  // The cache's operations.
  enum class Open { kHold, kAtLocation, kArchive, kStream };
  // The arguments of one open; `label` names the object it returned ("stream /s"), empty when
  // it returned none.
  struct OpenCall {
    Open open;
    Common::String uri;
    ArchiveManagement::CredentialsResolver* resolver;
    Common::Credentials credentials;
    std::string label;
  };

  // The arguments of one GetArchiveInfo call.
  struct Call {
    Common::String location_uri;
    Common::String archive_name;
    Common::Credentials credentials;
  };

  // Describes the archive by `info` from now on (and forgets an error set for it).
  void SetArchiveInfo(const Common::String& location_uri, const Common::String& archive_name,
                      const ArchiveManagement::ArchiveInfo& info) {
    std::lock_guard<std::mutex> hold(lock_);
    const Key key{location_uri, archive_name};
    errors_.erase(key);
    infos_[key] = info;
  }

  // Answers the archive with `error` from now on.
  void SetArchiveError(const Common::String& location_uri, const Common::String& archive_name, Common::Error error) {
    std::lock_guard<std::mutex> hold(lock_);
    const Key key{location_uri, archive_name};
    infos_.erase(key);
    errors_[key] = std::move(error);
  }

  // The calls so far, oldest first.
  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }

  // From now on `open` throws `error`; an empty error stops that.
  void FailOpen(Open open, Common::Error error) {
    std::lock_guard<std::mutex> hold(lock_);
    if (error.IsSuccess()) {
      open_failures_.erase(open);
    } else {
      open_failures_[open] = std::move(error);
    }
  }
  // While true, `open` returns null.
  void GiveNullFrom(Open open, bool null) {
    std::lock_guard<std::mutex> hold(lock_);
    if (null) {
      null_opens_[open] = true;
    } else {
      null_opens_.erase(open);
    }
  }
  // The opens so far, oldest first, failed ones too.
  std::vector<OpenCall> Opens() const {
    std::lock_guard<std::mutex> hold(lock_);
    return opens_;
  }
  // The labels of the returned objects destroyed so far, in the order of their destruction.
  std::vector<std::string> Destroyed() const {
    std::lock_guard<std::mutex> hold(destroyed_->lock);
    return destroyed_->labels;
  }
  // Objects returned and not destroyed yet.
  size_t LiveObjects() const {
    std::lock_guard<std::mutex> hold(destroyed_->lock);
    return destroyed_->live;
  }
  // Cache holds returned so far, and those of them not destroyed yet.
  size_t HoldsTaken() const {
    std::lock_guard<std::mutex> hold(destroyed_->lock);
    return destroyed_->holds_taken;
  }
  size_t LiveHolds() const {
    std::lock_guard<std::mutex> hold(destroyed_->lock);
    return destroyed_->live_holds;
  }

  // The FinishValidatedArchive calls so far, oldest first (`archive_name` is the file name).
  std::vector<Call> Finished() const {
    std::lock_guard<std::mutex> hold(lock_);
    return finished_;
  }
  // From now on FinishValidatedArchive returns `error`; an empty error stops that.
  void FailFinish(Common::Error error) {
    std::lock_guard<std::mutex> hold(lock_);
    finish_error_ = std::move(error);
  }
  Common::Error FinishValidatedArchive(const Common::String& location_uri, const Common::String& archive_file_name,
                                       const Common::Credentials& credentials) override {
    std::lock_guard<std::mutex> hold(lock_);
    finished_.push_back(Call{location_uri, archive_file_name, credentials});
    return finish_error_;
  }

  std::unique_ptr<ArchiveManagement::CacheObject> HoldCache() override {
    return MakeObject<RecordedObject>(Open::kHold, Common::String(), nullptr, Common::Credentials(), "hold");
  }
  std::unique_ptr<ArchiveManagement::UpdatableStateHolder> OpenArchiveAtLocation(
      const Common::String& archive_uri, ArchiveManagement::CredentialsResolver* resolver,
      const Common::Credentials& credentials) override {
    return MakeObject<RecordedHolder>(Open::kAtLocation, archive_uri, resolver, credentials, "location");
  }
  std::unique_ptr<ArchiveManagement::CacheObject> OpenArchive(const Common::String& archive_uri,
                                                              ArchiveManagement::CredentialsResolver* resolver,
                                                              const Common::Credentials& credentials) override {
    return MakeObject<RecordedObject>(Open::kArchive, archive_uri, resolver, credentials, "archive");
  }
  std::unique_ptr<ArchiveManagement::CacheObject> OpenStream(const Common::String& stream_path,
                                                             ArchiveManagement::CredentialsResolver* resolver,
                                                             const Common::Credentials& credentials) override {
    return MakeObject<RecordedObject>(Open::kStream, stream_path, resolver, credentials, "stream");
  }

  // The answer to an archive the stand-in does not know: 0xa10007 with the reason 0x40011.
  static Common::Error MakeNoArchiveError() {
    Common::Error error(kArchiveManagerNoArchiveError, u"The archive is not at the location.", COMMON_ERROR_LOCATION());
    error.SetReason(Common::Error(kArchiveManagerNotFoundReason, u"The archive file does not exist.",
                                  COMMON_ERROR_LOCATION()));
    return error;
  }

  Common::Error GetArchiveInfo(const Common::String& location_uri, const Common::String& archive_name,
                               const Common::Credentials& credentials, ArchiveManagement::ArchiveInfo& info) override {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.push_back(Call{location_uri, archive_name, credentials});
    const Key key{location_uri, archive_name};
    if (const auto error = errors_.find(key); error != errors_.end()) return error->second;
    const auto found = infos_.find(key);
    if (found == infos_.end()) return MakeNoArchiveError();
    info = found->second;
    return Common::Error();
  }

 private:
  using Key = std::pair<Common::String, Common::String>;

  // Shared with the objects, which may outlive the stand-in.
  struct DestroyedLog {
    std::mutex lock;
    std::vector<std::string> labels;
    size_t live = 0;
    size_t holds_taken = 0;
    size_t live_holds = 0;
  };
  class RecordedObject final : public ArchiveManagement::CacheObject {
   public:
    RecordedObject(std::shared_ptr<DestroyedLog> log, std::string label)
        : log_(std::move(log)), label_(std::move(label)) {}
    ~RecordedObject() override { Record(*log_, label_); }

   private:
    std::shared_ptr<DestroyedLog> log_;
    std::string label_;
  };
  class RecordedHolder final : public ArchiveManagement::UpdatableStateHolder {
   public:
    RecordedHolder(std::shared_ptr<DestroyedLog> log, std::string label)
        : log_(std::move(log)), label_(std::move(label)) {}
    ~RecordedHolder() override { Record(*log_, label_); }

   private:
    std::shared_ptr<DestroyedLog> log_;
    std::string label_;
  };
  static void Record(DestroyedLog& log, const std::string& label) {
    std::lock_guard<std::mutex> hold(log.lock);
    log.labels.push_back(label);
    --log.live;
    if (label == kHoldLabel) --log.live_holds;
  }
  static constexpr const char* kHoldLabel = "hold";

  template <typename Object>
  std::unique_ptr<Object> MakeObject(Open open, const Common::String& uri,
                                     ArchiveManagement::CredentialsResolver* resolver,
                                     const Common::Credentials& credentials, const char* kind) {
    std::lock_guard<std::mutex> hold(lock_);
    opens_.push_back(OpenCall{open, uri, resolver, credentials, std::string()});
    if (const auto failure = open_failures_.find(open); failure != open_failures_.end()) throw failure->second;
    if (null_opens_.count(open) != 0) return nullptr;
    std::string label = std::string(kind) + (uri.empty() ? "" : " " + ConvertToUtf8(uri));
    opens_.back().label = label;
    {
      std::lock_guard<std::mutex> count(destroyed_->lock);
      ++destroyed_->live;
      if (open == Open::kHold) {
        ++destroyed_->holds_taken;
        ++destroyed_->live_holds;
      }
    }
    return std::make_unique<Object>(destroyed_, std::move(label));
  }

  mutable std::mutex lock_;
  std::map<Key, ArchiveManagement::ArchiveInfo> infos_;
  std::map<Key, Common::Error> errors_;
  std::vector<Call> calls_;
  std::map<Open, Common::Error> open_failures_;
  std::map<Open, bool> null_opens_;
  std::vector<OpenCall> opens_;
  std::vector<Call> finished_;
  Common::Error finish_error_;
  std::shared_ptr<DestroyedLog> destroyed_ = std::make_shared<DestroyedLog>();
};

}  // namespace PlatformStandin
