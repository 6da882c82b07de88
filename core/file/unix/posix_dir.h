// The directory object of the POSIX file layer: a directory named by an 8-bit path in the local
// character set, whose operations become C-library calls on paths built from it. Making one
// never touches the disk; a directory that does not exist fails at its first operation that
// needs it.
//
//   rio_dir* cwd = OpenCurrentDirectory();
//   rio_file* file = cwd->Create(u"notes.txt", /*noLock=*/true, nullptr);
//   if (file == nullptr) Report(TakeFileObjectError(*cwd));
#pragma once
#include <dirent.h>

#include <cstdint>
#include <string>

#include "core/common/string.h"
#include "core/include/file/dir.h"

class posix_file;
struct NotificationRecord;

// Every operation runs whatever its last error holds; operations that build paths or reach the
// disk leave success or their failure there. One thread at a time.
class posix_dir : public rio_dir {
 public:
  class stat_iterator;
  class iterator;
  class self_iterator;

  // The path is kept exactly as given (absolute, or relative to the working directory).
  explicit posix_dir(std::string path);
  // A directory that carries `record`, the registration it is called back for.
  posix_dir(std::string path, NotificationRecord* record);
  // Drops its change notification first.
  ~posix_dir() override;

  ri_file* OpenFile(const char16_t* name, bool noLock) override;
  ri_file* OpenFile(i_dir::iterator* entry, bool noLock) override;
  ri_file* OpenFile(const file_identifier* entry, bool noLock) override;
  // Nothing is checked on disk.
  rio_dir* OpenDir(const char16_t* name) override;
  rio_dir* OpenDir(i_dir::iterator* entry) override;
  rio_dir* OpenDir(const file_identifier* entry) override;
  // Opens the part of `path` up to its last '/' ("." without one) and moves `path` behind it.
  rio_dir* OpenParentDir(const char16_t*& path) override;
  // 143 "/var/lib", 144 and 145 the absolute "HOME", 149 "/tmp", 156 "/var/log".
  rio_dir* OpenSpecialDir(int kind) override;
  i_dir::iterator* GetIterator() override;
  i_dir::iterator* GetIterator(const char16_t* name) override;
  i_dir::iterator* GetIterator(const file_identifier* entry) override;
  i_dir::iterator* GetSelfIterator() override;
  // The path in UTF-16 with a trailing '/' (the root stays "/"); owned by the object.
  const char16_t* GetFullPath() override;
  int GetRelation(const i_dir* other) override;
  // strcmp of the local names; a missing name orders first.
  int CompareIdentifiers(const file_identifier* a, const file_identifier* b) override;
  uint32_t GetFeatureFlags() override;
  bool IsPathSeparator(char16_t c) override;
  char16_t GetPathSeparator() override;
  bool IsCaseSensitive() override;
  // statfs of the path, in bytes; zeros and 0x40001 when it fails.
  void GetDriveSize(uint64_t* total, uint64_t* free, uint64_t* available) override;
  // "GFST", "GSYP", "STME", "CNEW" (a new file, never an entry that exists), "RSTR" and "BKUP";
  // other tags give 0x4000e.
  void IOCTL(void* request) override;
  // With a sink, polls the path for changes and calls the sink once per change until re-armed;
  // with null, stops. A sink is referenced while registered.
  void EnableNotification(notification_sink* sink) override;
  void RearmNotification() override;

  ro_file* OpenFileForWriting(const char16_t* name, bool noLock) override;
  ro_file* OpenFileForWriting(i_dir::iterator* entry, bool noLock) override;
  ro_file* OpenFileForWriting(const file_identifier* entry, bool noLock) override;
  rio_file* OpenFileForUpdate(const char16_t* name, bool noLock) override;
  rio_file* OpenFileForUpdate(i_dir::iterator* entry, bool noLock) override;
  rio_file* OpenFileForUpdate(const file_identifier* entry, bool noLock) override;
  // Creates or empties the file (0644 without rights). Truncation waits for the lock, so a
  // file locked by another process is left as it was.
  rio_file* Create(const char16_t* name, bool noLock, const access_rights* rights) override;
  // Makes a new file, never opening an entry that exists (a link included): 0x40013 when the
  // name is taken.
  posix_file* CreateNew(const char16_t* name, uint32_t permissions);

  void Remove(const char16_t* name) override;
  void Rename(const char16_t* name, const char16_t* new_name) override;
  // 0755 without rights.
  void CreateDir(const char16_t* name, const access_rights* rights) override;
  void RemoveDir(const char16_t* name) override;
  void SetAccessRights(const char16_t* name, const access_rights* rights) override;
  // Refuses symbolic links (0x4000e).
  void SetUnixPermissions(const char16_t* name, uint32_t mode) override;
  // Changes a symbolic link itself, never its target.
  void SetUnixOwner(const char16_t* name, uint32_t uid, uint32_t gid) override;
  // Kinds 0 regular file, 1 character device, 2 block device, 3 FIFO, 4 socket.
  void CreateDeviceNode(const char16_t* name, uint32_t kind, uint32_t permissions, uint32_t major,
                        uint32_t minor) override;
  void CreateHardLink(const char16_t* name, const char16_t* existing_name) override;
  // The target is stored as given, not resolved.
  void CreateSymLink(const char16_t* name, const char16_t* target) override;

  // Opens `path` with the POSIX open flags; with noLock false the whole file is locked
  // without waiting (shared for read-only, exclusive otherwise).
  virtual posix_file* Open(const std::string& path, int flags, bool noLock, uint32_t permissions);
  // Takes over `stream`.
  virtual iterator* CreateIterator(const std::string& path, DIR* stream);
  virtual self_iterator* CreateSelfIterator(const std::string& path);

  // The entry's path: the name converted to local bytes and resolved against this path; ".."
  // past the start of a relative path stays relative (posix_dir("a") gives "." and ".."). Empty
  // when this path is empty or the name cannot be converted. Clears the last error.
  std::string MakeEntryPath(const char16_t* name);

  const std::string& GetPath() const noexcept { return path_; }

 private:
  // The path of an entry given by a POSIX iterator or an identifier with a local name; empty
  // with 0x40007 otherwise.
  std::string GetPath(i_dir::iterator* entry);
  std::string GetPath(const file_identifier* entry);
  // Copies a failed self iterator's error here and destroys it.
  i_dir::iterator* KeepExamined(self_iterator* made);
  rio_file* OpenAt(const std::string& path, int flags, bool noLock);

  std::string path_;
  Common::String full_path_;
  NotificationRecord* notification_ = nullptr;  // guarded by the notification mutex
};

// A new directory object for the process's working directory as it was at the first call;
// null when memory runs out. Any thread.
posix_dir* OpenCurrentDirectory();
