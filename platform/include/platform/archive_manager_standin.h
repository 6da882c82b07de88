// A stand-in for the host's archive manager, for tests: it describes the archives a test
// gives it, answers every other archive with an error chain, and records each call. Not part
// of what a real host gives the module.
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
#include <mutex>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "platform/archive_manager.h"

namespace PlatformStandin {

// The code of the stand-in's "no such archive" error, whose reason is the file layer's "not
// found" (0x40011).
inline constexpr uint32_t kArchiveManagerNoArchiveError = 0xa10007;
inline constexpr uint32_t kArchiveManagerNotFoundReason = 0x40011;

class ArchiveManagerStandin final : public ArchiveManagement::ArchiveManagerInternal {
 public:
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

  mutable std::mutex lock_;
  std::map<Key, ArchiveManagement::ArchiveInfo> infos_;
  std::map<Key, Common::Error> errors_;
  std::vector<Call> calls_;
};

}  // namespace PlatformStandin
