// POSIX restore and backup of file items: the extended-attribute chunk on both sides and the
// inode and file-layer flag chunks of a backup.
#include "core/file/unix/posix_backup.h"

#include <sys/xattr.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/common/file_object.h"
#include "core/file/backup.h"
#include "core/file/backup_writer.h"
#include "core/file/dir_helpers.h"
#include "core/file/name_encoding.h"
#include "core/file/unix/posix_file.h"
#include "core/file/unix/posixsp.h"

namespace {

// Limits of the entry fields of an attribute chunk: the kernel's own name and value limits.
constexpr uint64_t kMaxAttributeName = 256;  // terminating 0 included
constexpr uint64_t kMaxAttributeValue = 65536;
constexpr uint64_t kEntryHeaderSize = 10;

Common::Error Fail(uint32_t code, const Common::ErrorLocation& location) { return FileError::Make(code, location); }

uint64_t Le64(const uint8_t* bytes) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

void PutLe16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutLe64(uint8_t* out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A single entry name: no path, not the directory itself or its parent.
bool IsEntryName(const char16_t* name) {
  if (name == nullptr || name[0] == 0) return false;
  if (name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0))) return false;
  for (const char16_t* c = name; *c != 0; ++c) {
    if (*c == u'/') return false;
  }
  return true;
}

// fsetxattr on the open file, flags 0 (create or replace).
Common::Error SetXattr(int descriptor, const char* item_path, const char* name, const void* value, uint64_t size) {
  if (fsetxattr(descriptor, name, value, size, 0) == 0) return Common::Success;
  return MakeFileError(FileError::kWriteFailed, FileError::GetText(FileError::kWriteFailed), item_path, name,
                       COMMON_ERROR_LOCATION());
}

bool IsForgiven(const char* name) {
  return std::strcmp(name, "security.selinux") == 0 || std::strcmp(name, "trusted.pfcache") == 0;
}

class PosixRestoreChunkProcessor final : public RestoreHelpers::CommonRestoreChunkProcessor {
 public:
  PosixRestoreChunkProcessor(ro_dir* dir, const char16_t* path, const char16_t* name)
      : CommonRestoreChunkProcessor(dir, name), directory_path_(path != nullptr ? path : u""), item_name_(name) {}

  Common::Error ProcessChunk(uint8_t type, std::unique_ptr<i_file>& payload, const RestoreContext& context) override {
    if (directory_path_.empty()) return Fail(FileError::kReadFailed, COMMON_ERROR_LOCATION());
    Common::Error base = CommonRestoreChunkProcessor::ProcessChunk(type, payload, context);
    if (base.IsFailure()) return base;
    if (type != ChunkType::kExtendedAttributes) return Common::Success;
    // Attributes are restored on regular files only.
    auto* file = dynamic_cast<posix_file*>(Target().FileTarget.get());
    if (file == nullptr) return Common::Success;
    return RestoreAttributes(*payload, file->GetDescriptor());
  }

 private:
  Common::Error RestoreAttributes(i_file& payload, int descriptor) {
    const std::string item_path = ConvertUnicodeToLocal((directory_path_ + item_name_).c_str());
    for (;;) {
      uint8_t header[kEntryHeaderSize];
      uint64_t done = 0;
      payload.Read(header, sizeof header, &done);
      if (payload.HasPendingFailure()) return TakeFileObjectError(payload);
      if (done == 0) return Common::Success;
      if (done != sizeof header) return Fail(FileError::kReadIncomplete, COMMON_ERROR_LOCATION());
      const uint64_t name_length = static_cast<uint64_t>(header[0] | header[1] << 8);
      const uint64_t value_length = Le64(header + 2);
      // The lengths size allocations: nothing the kernel would accept is longer.
      if (name_length > kMaxAttributeName || value_length > kMaxAttributeValue) {
        return Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
      }
      std::vector<char> name(name_length + 1, '\0');
      Read(payload, name.data(), name_length);
      if (payload.HasPendingFailure()) return TakeFileObjectError(payload);
      name[name_length] = 0;
      std::vector<uint8_t> value(value_length);
      Read(payload, value.data(), value_length);
      if (payload.HasPendingFailure()) return TakeFileObjectError(payload);
      Common::Error set = SetXattr(descriptor, item_path.c_str(), name.data(), value.data(), value_length);
      if (set.IsSuccess()) continue;
      if (set.GetCode() == FileError::kNotSupported && IsForgiven(name.data())) continue;
      return set;
    }
  }

  std::u16string directory_path_;
  std::u16string item_name_;
};

// Chunk 7: the item's attributes in list order. A list that cannot be read counts as empty.
Common::Error WriteAttributes(ChunkSink& sink, const std::string& path) {
  std::unique_ptr<ChunkWriter> writer = sink.NewChunk(ChunkType::kExtendedAttributes);
  if (writer == nullptr) return TakeFileObjectError(sink);
  std::vector<char> list;
  const ssize_t listed = llistxattr(path.c_str(), nullptr, 0);
  if (listed > 0) {
    list.resize(static_cast<size_t>(listed));
    if (llistxattr(path.c_str(), list.data(), list.size()) != listed) list.clear();
  }
  for (size_t at = 0; at < list.size();) {
    const char* name = list.data() + at;
    const size_t name_length = strnlen(name, list.size() - at);
    at += name_length + 1;
    if (name_length == 0 || name_length > 0xFFFE) continue;
    uint64_t value_length = 0;
    if (Common::Error e = GetXattr(path.c_str(), name, nullptr, 0, &value_length); e.IsFailure()) return e;
    const uint64_t entry_size = name_length + 11 + value_length;
    std::unique_ptr<raw_data> buffer = writer->AllocateBuffer(entry_size);
    if (buffer == nullptr) return Fail(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
    uint8_t* payload = buffer->Payload();
    if (Common::Error e = GetXattr(path.c_str(), name, payload + 10 + name_length + 1, value_length, &value_length);
        e.IsFailure()) {
      return e;
    }
    PutLe16(payload, static_cast<uint16_t>(name_length + 1));
    PutLe64(payload + 2, value_length);
    std::memcpy(payload + 10, name, name_length + 1);
    buffer->size = name_length + 11 + value_length;
    writer->Submit(buffer);
    buffer.reset();
    if (writer->HasPendingFailure()) return TakeFileObjectError(*writer);
  }
  return Common::Success;
}

// A 4-byte chunk; the writer's error slot is not examined.
void WriteFlagChunk(ChunkSink& sink, uint8_t type, uint32_t flags) {
  std::unique_ptr<ChunkWriter> writer = sink.NewChunk(type);
  if (writer == nullptr) {
    (void)TakeFileObjectError(sink);
    return;
  }
  std::unique_ptr<raw_data> buffer = writer->AllocateBuffer(4);
  if (buffer == nullptr) return;
  PutLe32(buffer->Payload(), flags);
  buffer->size = 4;
  writer->Submit(buffer);
}

}  // namespace

Common::Error GetXattr(const char* path, const char* name, void* value, uint64_t size, uint64_t* length) {
  const ssize_t result = lgetxattr(path, name, value, value == nullptr ? 0 : size);
  if (result >= 0) {
    *length = static_cast<uint64_t>(result);
    return Common::Success;
  }
  return MakeFileError(FileError::kReadFailed, FileError::GetText(FileError::kReadFailed), path, name,
                       COMMON_ERROR_LOCATION());
}

Common::Error PosixRestoreFile(ro_dir* dir, const char16_t* path, const char16_t* name,
                               const RestoreContext& context) {
  Common::Error result;
  if (!IsEntryName(name)) {
    result = Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
  } else {
    PosixRestoreChunkProcessor processor(dir, path, name);
    result = processor.DoRestore(context);
    if (result.IsFailure() && result.GetCode() != FileError::kItemRestoreFailed) {
      Common::Error wrapped = Fail(FileError::kItemRestoreFailed, COMMON_ERROR_LOCATION());
      wrapped.SetReason(result);
      return wrapped;
    }
    return result;
  }
  Common::Error wrapped = Fail(FileError::kItemRestoreFailed, COMMON_ERROR_LOCATION());
  wrapped.SetReason(result);
  return wrapped;
}

Common::Error PosixBackupFile(i_dir* dir, const file_identifier* entry, const BackupContext& context) {
  if (Common::Error common = CommonBackupFile(dir, entry, context); common.IsFailure()) return common;
  // Content only means chunk 4 and nothing else.
  if ((context.Flags & BackupFlags::kContentOnly) != 0) return Common::Success;
  std::unique_ptr<i_dir::iterator> item(entry != nullptr ? dir->GetIterator(entry) : dir->GetSelfIterator());
  if (item == nullptr) return TakeFileObjectError(*dir);
  std::u16string full_path;
  if (const char16_t* directory_path = dir->GetFullPath(); directory_path != nullptr) full_path = directory_path;
  if (entry != nullptr) full_path += item->GetName();
  const std::string path = ConvertUnicodeToLocal(full_path.c_str());

  if (Common::Error e = WriteAttributes(*context.Sink, path); e.IsFailure()) return e;

  const uint32_t type = item->GetType();
  if (type != EntryType::kRegular && type != EntryType::kDirectory) return Common::Success;
  // The directory itself is "." inside itself.
  const char16_t* name = entry != nullptr ? item->GetName() : u".";
  uint32_t inode_flags = 0;
  if (GetFileFlags(dir, name, &inode_flags).IsSuccess() && inode_flags != 0) {
    WriteFlagChunk(*context.Sink, ChunkType::kInodeFlags, inode_flags);
  }
  uint32_t layer_flags = 0;
  if (auto* writable = dynamic_cast<o_dir*>(dir); writable != nullptr) {
    if (GetFlagsByName(writable, name, &layer_flags).IsSuccess() && layer_flags != 0) {
      WriteFlagChunk(*context.Sink, ChunkType::kFlagWord, layer_flags);
    }
  }
  return Common::Success;
}
