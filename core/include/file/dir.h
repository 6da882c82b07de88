// Directory interfaces of the file layer: reading (i_dir and its levels), writing (o_dir),
// both (rio_dir), directory iterators and entry identifiers.
//
//   i_dir::iterator* it = dir->GetIterator();
//   for (; it != nullptr && !it->HasPendingFailure(); it->Next()) Show(it->GetName());
//   delete it;
//
// Every operation that creates an object returns a new object the caller deletes, or null with
// the reason in the last error of the object that was asked. Names are NUL-terminated UTF-16
// entry names relative to the directory.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/include/file/file.h"

// The identity of one directory entry; lives independently of the iterator that made it.
class file_identifier {
 public:
  virtual ~file_identifier() = default;
  // A new identifier of the same entry (the caller deletes it), or null when memory runs out.
  virtual file_identifier* Clone() const = 0;
};

// The one identifier: a pointer to a shared name block. Clones share the block; the last
// holder frees it. Blocks are counted atomically, so identifiers may move between threads.
class the_identifier : public file_identifier {
 public:
  // A null name counts as empty. An empty name without local bytes shares the process-wide
  // empty block. `local_bytes` are copied verbatim. Throws std::bad_alloc.
  the_identifier(const char16_t* name, const void* local_bytes, size_t count);
  ~the_identifier() override;
  the_identifier(const the_identifier&) = delete;
  the_identifier& operator=(const the_identifier&) = delete;

  file_identifier* Clone() const override;

  // The entry's name as the layer shows it; never null.
  const char16_t* GetName() const noexcept;
  // The local bytes given at construction, or null when there were none.
  const char* GetLocalName() const noexcept;

  struct NameBlock;

 private:
  explicit the_identifier(NameBlock* shared) noexcept;
  NameBlock* block_;
};

// Rights for new entries; only `permissions` (Unix permission bits) is read.
struct access_rights {
  uint32_t flags = 0;
  uint32_t permissions = 0;
};

// Entry type codes of iterators.
namespace EntryType {
inline constexpr uint32_t kRegular = 0;
inline constexpr uint32_t kCharacterDevice = 1;
inline constexpr uint32_t kBlockDevice = 2;
inline constexpr uint32_t kFifo = 3;
inline constexpr uint32_t kSocket = 4;
inline constexpr uint32_t kSymbolicLink = 5;
inline constexpr uint32_t kDirectory = 128;
}  // namespace EntryType

// Receives change notifications of a directory.
class notification_sink;

class i_dir : public virtual file_object {
 public:
  class iterator;

  // `noLock` false holds a lock on the whole file for the file object's life.
  virtual i_file* OpenFile(const char16_t* name, bool noLock) = 0;
  virtual i_file* OpenFile(iterator* entry, bool noLock) = 0;
  virtual i_file* OpenFile(const file_identifier* entry, bool noLock) = 0;
  virtual i_dir* OpenDir(const char16_t* name) = 0;
  virtual i_dir* OpenDir(iterator* entry) = 0;
  virtual i_dir* OpenDir(const file_identifier* entry) = 0;
  // Opens the directory that holds the last component of the relative `path` and moves
  // `path` to that component.
  virtual i_dir* OpenParentDir(const char16_t*& path) = 0;
  // A new object for the same directory; null by default.
  virtual i_dir* Duplicate();
  // Unsupported by default: 0x4000e and null.
  virtual i_dir* OpenSpecialDir(int kind);
  virtual iterator* GetIterator() = 0;
  virtual iterator* GetIterator(const char16_t* name) = 0;
  virtual iterator* GetIterator(const file_identifier* entry) = 0;
  virtual iterator* GetSelfIterator() = 0;
  // The directory's path, owned by the object; null by default.
  virtual const char16_t* GetFullPath();
  // 0 the same directory, 1 `other` lies inside this one, 2 unrelated.
  virtual int GetRelation(const i_dir* other) = 0;
  virtual int CompareIdentifiers(const file_identifier* a, const file_identifier* b) = 0;
  virtual uint32_t GetFeatureFlags();
  // Unsupported by default: all three 0, and 0x4000e.
  virtual void GetDriveSize(uint64_t* total, uint64_t* free, uint64_t* available);
  // Unsupported by default: an empty text when `size` is not 0, and 0x4000e.
  virtual void GetVolumeLabel(char16_t* buffer, uint32_t size);
  // '/' and '\' by default.
  virtual bool IsPathSeparator(char16_t c);
  // '\' by default.
  virtual char16_t GetPathSeparator();
  // False by default.
  virtual bool IsCaseSensitive();
  // Unsupported by default: 0x4000e, whatever was pending.
  void IOCTL(void* request) override;
  // Starts (sink not null) or stops change notification; unsupported by default.
  virtual void EnableNotification(notification_sink* sink);
  // Does nothing by default.
  virtual void RearmNotification();
  // Where the entry really lies: by default a new object for this directory and a clone of
  // the entry (null for a null entry); links are not followed.
  virtual std::pair<i_dir*, file_identifier*> ResolveSymLinks(const file_identifier* entry);
  virtual uint64_t GetReserved1();
  virtual std::array<uint8_t, 16> GetReserved2();
  virtual uint64_t GetReserved3();
  ~i_dir() override = default;
};

// A cursor over directory entries; a new one stands on its first entry. Past the last entry,
// and on a failure, it has a pending failure; the getters then return their defaults.
class i_dir::iterator : public virtual file_object {
 public:
  ~iterator() override = default;
  virtual void Next() = 0;
  // A new identifier of the entry (the caller deletes it).
  virtual file_identifier* GetIdentifier() = 0;
  // Owned by the iterator.
  virtual const char16_t* GetName() = 0;
  virtual const char16_t* GetExtraName();
  virtual const char16_t* GetDisplayName();
  virtual uint64_t GetExtraInfo();
  virtual uint64_t GetSize() = 0;
  virtual uint64_t GetAllocatedSize();
  // An entry type code (EntryType).
  virtual uint32_t GetType() = 0;
  // Times are milliseconds since 1970-01-01 UTC.
  virtual uint64_t GetModificationTime();
  virtual uint64_t GetChangeTime();
  virtual uint64_t GetCreationTime();
  virtual uint64_t GetAccessTime();
  virtual uint32_t GetDOSAttributes();
  virtual uint32_t GetUnixMode();
  virtual bool IsHidden();
  virtual uint32_t GetUnixOwner();
  virtual uint32_t GetUnixGroup();
  virtual uint32_t GetAccessRights();
  virtual uint32_t GetLinkCount();
  virtual uint32_t GetDeviceMajor();
  virtual uint32_t GetDeviceMinor();
  virtual uint32_t GetReservedCount();
  virtual uint64_t GetFileIndex();
  // Owned by the iterator; null for other entries than symbolic links.
  virtual const char16_t* GetSymLinkTarget();
};

class si_dir : public i_dir {
 public:
  si_file* OpenFile(const char16_t* name, bool noLock) override = 0;
  si_file* OpenFile(iterator* entry, bool noLock) override = 0;
  si_file* OpenFile(const file_identifier* entry, bool noLock) override = 0;
  si_dir* OpenDir(const char16_t* name) override = 0;
  si_dir* OpenDir(iterator* entry) override = 0;
  si_dir* OpenDir(const file_identifier* entry) override = 0;
  si_dir* OpenParentDir(const char16_t*& path) override = 0;
  si_dir* OpenSpecialDir(int kind) override;
  ~si_dir() override = default;
};

class ri_dir : public si_dir {
 public:
  ri_file* OpenFile(const char16_t* name, bool noLock) override = 0;
  ri_file* OpenFile(iterator* entry, bool noLock) override = 0;
  ri_file* OpenFile(const file_identifier* entry, bool noLock) override = 0;
  ri_dir* OpenDir(const char16_t* name) override = 0;
  ri_dir* OpenDir(iterator* entry) override = 0;
  ri_dir* OpenDir(const file_identifier* entry) override = 0;
  ri_dir* OpenParentDir(const char16_t*& path) override = 0;
  ri_dir* OpenSpecialDir(int kind) override;
  ~ri_dir() override = default;
};

// The writing side. Every default here stores 0x4000e, whatever was pending.
class o_dir : public virtual file_object {
 public:
  // Opens an existing file for writing only.
  virtual o_file* OpenFileForWriting(const char16_t* name, bool noLock) = 0;
  virtual void Remove(const char16_t* name) = 0;
  virtual void Rename(const char16_t* name, const char16_t* new_name) = 0;
  virtual void CreateHardLink(const char16_t* name, const char16_t* existing_name);
  virtual void CreateSymLink(const char16_t* name, const char16_t* target);
  virtual void CreateDir(const char16_t* name, const access_rights* rights) = 0;
  virtual void RemoveDir(const char16_t* name) = 0;
  virtual void SetAccessRights(const char16_t* name, const access_rights* rights);
  virtual void SetDOSAttributes(const char16_t* name, uint32_t attributes);
  virtual void SetUnixPermissions(const char16_t* name, uint32_t mode);
  virtual void SetUnixOwner(const char16_t* name, uint32_t uid, uint32_t gid);
  virtual void CreateDeviceNode(const char16_t* name, uint32_t kind, uint32_t permissions, uint32_t major,
                                uint32_t minor);
  void IOCTL(void* request) override;
  // Creates or empties a file for reading and writing.
  virtual o_file* Create(const char16_t* name, bool noLock, const access_rights* rights) = 0;
  virtual o_dir* OpenDirForWriting(const char16_t* name) = 0;
  virtual o_dir* OpenParentDirForWriting(const char16_t*& path) = 0;
  ~o_dir() override = default;
};

class ro_dir : public o_dir {
 public:
  ~ro_dir() override = default;
};

// Both sides. Its o_dir view is a sub-object of its own.
class rio_dir : public ri_dir, public ro_dir {
 public:
  ri_file* OpenFile(const char16_t* name, bool noLock) override = 0;
  ri_file* OpenFile(iterator* entry, bool noLock) override = 0;
  ri_file* OpenFile(const file_identifier* entry, bool noLock) override = 0;
  rio_dir* OpenDir(const char16_t* name) override = 0;
  rio_dir* OpenDir(iterator* entry) override = 0;
  rio_dir* OpenDir(const file_identifier* entry) override = 0;
  rio_dir* OpenParentDir(const char16_t*& path) override = 0;
  // OpenDir(".").
  rio_dir* Duplicate() override;
  rio_dir* OpenSpecialDir(int kind) override;
  // Unsupported: 0x4000e, whatever was pending.
  void IOCTL(void* request) override;
  ~rio_dir() override = default;

  ro_file* OpenFileForWriting(const char16_t* name, bool noLock) override = 0;
  virtual ro_file* OpenFileForWriting(iterator* entry, bool noLock) = 0;
  virtual ro_file* OpenFileForWriting(const file_identifier* entry, bool noLock) = 0;
  // Opens an existing file for reading and writing.
  virtual rio_file* OpenFileForUpdate(const char16_t* name, bool noLock) = 0;
  virtual rio_file* OpenFileForUpdate(iterator* entry, bool noLock) = 0;
  virtual rio_file* OpenFileForUpdate(const file_identifier* entry, bool noLock) = 0;
  rio_file* Create(const char16_t* name, bool noLock, const access_rights* rights) override = 0;
  // OpenDir and OpenParentDir seen through the o_dir view.
  o_dir* OpenDirForWriting(const char16_t* name) override;
  o_dir* OpenParentDirForWriting(const char16_t*& path) override;
};
