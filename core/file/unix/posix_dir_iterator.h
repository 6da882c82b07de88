// Iterators of the POSIX directory: posix_dir::iterator walks a directory's entries in the
// order readdir gives them ("." and ".." left out), posix_dir::self_iterator stands on one
// path. Both answer from lstat (links are not followed).
#pragma once
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "core/common/string.h"
#include "core/file/unix/posix_dir.h"

// Getters bring the status up to date first and return their default while a failure is
// pending. A pending failure is never cleared by the iterator.
class posix_dir::stat_iterator : public i_dir::iterator {
 public:
  ~stat_iterator() override = default;

  file_identifier* GetIdentifier() override;
  const char16_t* GetName() override;
  uint64_t GetSize() override;
  uint64_t GetAllocatedSize() override;
  uint32_t GetType() override;
  uint64_t GetModificationTime() override;
  uint64_t GetChangeTime() override;
  uint64_t GetAccessTime() override;
  uint32_t GetUnixMode() override;
  bool IsHidden() override;
  uint32_t GetUnixOwner() override;
  uint32_t GetUnixGroup() override;
  uint32_t GetLinkCount() override;
  uint32_t GetDeviceMajor() override;
  uint32_t GetDeviceMinor() override;
  uint64_t GetFileIndex() override;
  // Read once per entry; null the first time reading fails, an empty text afterwards.
  const char16_t* GetSymLinkTarget() override;

  // The entry's local name, or null.
  virtual const char* GetLocalName() = 0;
  // Examines the entry.
  virtual void StatFile() = 0;
  virtual void AcquireAllocatedSize();

 protected:
  // True with a valid status and no pending failure.
  bool Examine();
  // lstat of `path` into the status.
  void DoStat(const std::string& path);
  void ResetEntry();

  Common::String name_;
  Common::String link_target_;
  bool examined_ = false;
  struct stat status_ {};
  std::string link_path_;
  int32_t link_state_ = 0;
  uint64_t allocated_size_ = 0;
  bool allocated_size_known_ = false;
};

class posix_dir::iterator final : public posix_dir::stat_iterator {
 public:
  // Takes over `stream` and moves to the first entry.
  iterator(const std::string& directory_path, DIR* stream);
  ~iterator() override;

  // Past the last entry: 0x40002 with the POSIX reason (0 at a normal end).
  void Next() override;
  uint32_t GetType() override;
  const char* GetLocalName() override;
  void StatFile() override;
  void AcquireAllocatedSize() override;

 private:
  std::string directory_path_;  // with a trailing '/' unless it is one byte long
  DIR* stream_;
  dirent* entry_ = nullptr;
};

class posix_dir::self_iterator final : public posix_dir::stat_iterator {
 public:
  // Examines `full_path` once; a failure is left as the last error.
  explicit self_iterator(const std::string& full_path);
  ~self_iterator() override = default;

  // A self iterator has one entry: 0x4000e.
  void Next() override;
  const char* GetLocalName() override;
  void StatFile() override;

 private:
  std::string leaf_name_;
  std::string full_path_;
};
