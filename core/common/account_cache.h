// Accounts of the password database by user id, cached for the life of the module.
//
//   Common::PasswdEntry account;
//   if (Common::GetPasswdEntry(getuid(), account, false)) home = account.home;
#pragma once
#include <pwd.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Common {

// One account; the password field of the database is not kept.
struct PasswdEntry {
  static constexpr uint32_t kNone = 0xFFFFFFFF;

  // The empty entry (ids all ones, texts empty) for null, else a copy of `record`.
  explicit PasswdEntry(const passwd* record = nullptr);

  uint32_t uid = kNone;
  uint32_t gid = kNone;
  std::string name;
  std::string full_name;  // the comment (gecos) field
  std::string home;
  std::string shell;
};

// Fills `entry` with the account of `uid`: from the cache, or from the database when it is not
// cached or `refresh` is set. True unless nothing was found (`entry` is then the empty entry).
// Found and missing accounts are cached; a lookup that fails for another reason answers "not
// found" for this call only. Any thread; lookups run one at a time.
bool GetPasswdEntry(uint32_t uid, PasswdEntry& entry, bool refresh);

namespace Detail {

// The reentrant lookup by user id (getpwuid_r's contract).
using PasswdLookup = int (*)(uid_t uid, passwd* record, char* buffer, size_t size, passwd** result);

// Replaces the lookup (null restores getpwuid_r) and returns the previous one. For tests.
PasswdLookup SetPasswdLookup(PasswdLookup lookup);

}  // namespace Detail
}  // namespace Common
