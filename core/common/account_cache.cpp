// The account cache: one map from user id to account, filled by reentrant lookups.
#include "core/common/account_cache.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <vector>

#include "core/common/unix/mutex.h"
#include "core/common/unix/scoped_lock.h"

namespace Common {
namespace {

constexpr size_t kMaxSuggestedBuffer = 0x100000;
constexpr size_t kDefaultBuffer = 16384;

std::atomic<Detail::PasswdLookup> g_lookup{&getpwuid_r};
// Set when the cache is destroyed at unload; lookups then go to the database directly.
std::atomic<bool> g_cache_destroyed{false};

struct AccountCache {
  Mutex mutex;
  std::map<uint32_t, PasswdEntry> entries;  // guarded by mutex

  ~AccountCache() { g_cache_destroyed.store(true); }
};

AccountCache& GetCache() {
  static AccountCache cache;
  return cache;
}

enum class LookupOutcome { kFound, kNotFound, kFailed };

// Asks the database, growing the buffer while the record does not fit. `entry` is the account,
// or the empty entry when there is none or the lookup failed.
LookupOutcome LookUp(uint32_t uid, PasswdEntry& entry) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  size_t size = (suggested < 1 || static_cast<size_t>(suggested) > kMaxSuggestedBuffer)
                    ? kDefaultBuffer
                    : static_cast<size_t>(suggested);
  std::vector<char> buffer;
  const Detail::PasswdLookup lookup = g_lookup.load();
  for (;;) {
    buffer.resize(size);
    passwd record{};
    passwd* result = nullptr;
    const int error = lookup(static_cast<uid_t>(uid), &record, buffer.data(), buffer.size(), &result);
    if (error == 0) {
      entry = PasswdEntry(result);
      return result != nullptr ? LookupOutcome::kFound : LookupOutcome::kNotFound;
    }
    if (error == ERANGE && size <= kMaxSuggestedBuffer) {
      size *= 2;
      continue;
    }
    entry = PasswdEntry();
    return LookupOutcome::kFailed;
  }
}

bool IsFound(const PasswdEntry& entry) { return !(entry.uid == PasswdEntry::kNone && entry.name.empty()); }

}  // namespace

PasswdEntry::PasswdEntry(const passwd* record) {
  if (record == nullptr) return;
  uid = record->pw_uid;
  gid = record->pw_gid;
  if (record->pw_name) name = record->pw_name;
  if (record->pw_gecos) full_name = record->pw_gecos;
  if (record->pw_dir) home = record->pw_dir;
  if (record->pw_shell) shell = record->pw_shell;
}

bool GetPasswdEntry(uint32_t uid, PasswdEntry& entry, bool refresh) {
  if (g_cache_destroyed.load()) {
    LookUp(uid, entry);
    return IsFound(entry);
  }
  AccountCache& cache = GetCache();
  ScopedLock<Mutex> guard(cache.mutex);
  if (!refresh) {
    const auto cached = cache.entries.find(uid);
    if (cached != cache.entries.end()) {
      entry = cached->second;
      return IsFound(entry);
    }
  }
  // A passing failure (EIO, EINTR, ...) is not an answer about the account: it is not kept, so
  // the next call asks again.
  if (LookUp(uid, entry) != LookupOutcome::kFailed) cache.entries.insert_or_assign(uid, entry);
  return IsFound(entry);
}

namespace Detail {

PasswdLookup SetPasswdLookup(PasswdLookup lookup) { return g_lookup.exchange(lookup ? lookup : &getpwuid_r); }

}  // namespace Detail
}  // namespace Common
