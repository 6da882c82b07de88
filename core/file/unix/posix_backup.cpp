// POSIX restore and backup of file items: the extended-attribute chunk on both sides and the
// inode and file-layer flag chunks of a backup.
#include "core/file/unix/posix_backup.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cstring>
#include <string>
#include <vector>

#include "core/common/file_object.h"
#include "core/file/backup.h"
#include "core/file/backup_writer.h"
#include "core/file/dir_helpers.h"
#include "core/file/name_encoding.h"
#include "core/file/unix/posix_dir_iterator.h"
#include "core/file/unix/posix_file.h"
#include "core/file/unix/posixsp.h"

namespace {

// Limits of the entry fields of an attribute chunk: the kernel's own name and value limits.
constexpr uint64_t kMaxAttributeName = 256;  // terminating 0 included
constexpr uint64_t kMaxAttributeValue = 65536;
// An entry starts with a 2-byte name length and an 8-byte value length, both little-endian; the
// name with its terminating 0 and then the value follow.
constexpr uint64_t kEntryHeaderSize = 10;

Common::Error Fail(uint32_t code, const Common::ErrorLocation& location) { return FileError::Make(code, location); }

uint64_t Le64(const uint8_t* bytes) {
  uint64_t value = 0;
  // Starts at the highest byte, so bytes[0] ends up lowest: 05 01 followed by six zeros gives
  // 0x105, which is 261.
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
  // Only the exact names "." and ".." are refused; ".a" and "..." pass.
  if (name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0))) return false;
  for (const char16_t* c = name; *c != 0; ++c) {
    if (*c == u'/') return false;
  }
  return true;
}

// fsetxattr on the open file, flags 0 (create or replace).
Common::Error SetXattr(int descriptor, const char* item_path, const char* name, const void* value, uint64_t size) {
  // The attribute is set through the descriptor; the item path serves only the error.
  if (fsetxattr(descriptor, name, value, size, 0) == 0) return Common::Success;
  return MakeFileError(FileError::kWriteFailed, FileError::GetText(FileError::kWriteFailed), item_path, name,
                       COMMON_ERROR_LOCATION());
}

// Names are compared in full. RestoreAttributes skips these two only when the failure code is
// kNotSupported; any other failure on them still ends the restore.
bool IsForgiven(const char* name) {
  return std::strcmp(name, "security.selinux") == 0 || std::strcmp(name, "trusted.pfcache") == 0;
}

class PosixRestoreChunkProcessor final : public RestoreHelpers::CommonRestoreChunkProcessor {
 public:
  // A null path becomes an empty string, which ProcessChunk refuses at the first chunk. The name
  // must not be null, because a string is built from it; PosixRestoreFile checks that beforehand.
  PosixRestoreChunkProcessor(ro_dir* dir, const char16_t* path, const char16_t* name)
      : CommonRestoreChunkProcessor(dir, name), directory_path_(path != nullptr ? path : u""), item_name_(name) {}

  Common::Error ProcessChunk(uint8_t type, std::unique_ptr<i_file>& payload, const RestoreContext& context) override {
    if (directory_path_.empty()) return Fail(FileError::kReadFailed, COMMON_ERROR_LOCATION());
    // The base class gets every chunk first, so attributes are applied only after it has
    // succeeded.
    Common::Error base = CommonRestoreChunkProcessor::ProcessChunk(type, payload, context);
    if (base.IsFailure()) return base;
    if (type != ChunkType::kExtendedAttributes) return Common::Success;
    // Attributes are restored on regular files only.
    auto* file = dynamic_cast<posix_file*>(Target().FileTarget.get());
    // For a target of another kind the chunk is accepted and its payload is not parsed here, so
    // the restore goes on without the attributes.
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
      // The payload may end only between entries: 0 bytes here is the regular end, while 1 to 9
      // bytes is a torn header and fails.
      if (done == 0) return Common::Success;
      if (done != sizeof header) return Fail(FileError::kReadIncomplete, COMMON_ERROR_LOCATION());
      const uint64_t name_length = static_cast<uint64_t>(header[0] | header[1] << 8);
      const uint64_t value_length = Le64(header + 2);
      // The lengths size allocations: nothing the kernel would accept is longer.
      if (name_length > kMaxAttributeName || value_length > kMaxAttributeValue) {
        return Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
      }
      // The extra byte guarantees a terminated name even when the stored one lacks its 0. The
      // length was checked above, so at most 257 bytes are allocated.
      std::vector<char> name(name_length + 1, '\0');
      Read(payload, name.data(), name_length);
      if (payload.HasPendingFailure()) return TakeFileObjectError(payload);
      name[name_length] = 0;
      std::vector<uint8_t> value(value_length);
      Read(payload, value.data(), value_length);
      if (payload.HasPendingFailure()) return TakeFileObjectError(payload);
      Common::Error set = SetXattr(descriptor, item_path.c_str(), name.data(), value.data(), value_length);
      // Attributes set by earlier entries are not undone here when a later one fails.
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
  // The chunk is requested before the list is known, so an item without attributes goes through
  // NewChunk too.
  std::unique_ptr<ChunkWriter> writer = sink.NewChunk(ChunkType::kExtendedAttributes);
  if (writer == nullptr) return TakeFileObjectError(sink);
  std::vector<char> list;
  // The first call only asks for the size and the second fills the buffer. If the two sizes
  // differ, the list changed in between and is dropped. The l-variant looks at a link itself, not
  // at its target.
  const ssize_t listed = llistxattr(path.c_str(), nullptr, 0);
  if (listed > 0) {
    list.resize(static_cast<size_t>(listed));
    if (llistxattr(path.c_str(), list.data(), list.size()) != listed) list.clear();
  }
  // The list holds names that each end in a 0. For "user.a" and "user.bc" it is 15 bytes long, and
  // `at` goes 0, 7, 15.
  for (size_t at = 0; at < list.size();) {
    const char* name = list.data() + at;
    const size_t name_length = strnlen(name, list.size() - at);
    at += name_length + 1;
    // The stored length counts the terminating 0 and has 16 bits, so 0xFFFE is the longest name
    // that fits: it is stored as 0xFFFF.
    if (name_length == 0 || name_length > 0xFFFE) continue;
    uint64_t value_length = 0;
    if (Common::Error e = GetXattr(path.c_str(), name, nullptr, 0, &value_length); e.IsFailure()) return e;
    // The 11 is the 10-byte header plus the name's terminating 0. A 6-byte name with a 5-byte
    // value takes 22 bytes.
    const uint64_t entry_size = name_length + 11 + value_length;
    std::unique_ptr<raw_data> buffer = writer->AllocateBuffer(entry_size);
    if (buffer == nullptr) return Fail(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
    uint8_t* payload = buffer->Payload();
    // The value is written straight to its final place behind the name, and value_length is
    // replaced by the length really read. The header and the buffer size are set afterwards from
    // that length, so a value that shrank since the first call leaves no stray bytes in the chunk.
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
  // Flag chunks are best effort: the sink's error is taken and dropped, and the caller gets no
  // result, so a backup does not fail here for want of flags.
  if (writer == nullptr) {
    (void)TakeFileObjectError(sink);
    return;
  }
  std::unique_ptr<raw_data> buffer = writer->AllocateBuffer(4);
  if (buffer == nullptr) return;
  // The flags go out lowest byte first: 0x00080010 becomes 10 00 08 00.
  PutLe32(buffer->Payload(), flags);
  buffer->size = 4;
  writer->Submit(buffer);
}

// The attributes of an open descriptor: through the descriptor itself, or for one opened
// as O_PATH through its /proc name, which stands for the entry itself (a link included).
class DescriptorAttributes {
 public:
  DescriptorAttributes(int descriptor, bool path_only) : descriptor_(descriptor), path_only_(path_only) {
    // The descriptor calls for attributes refuse an O_PATH descriptor with EBADF, so descriptor 7
    // is reached as /proc/self/fd/7. The descriptor is borrowed and must stay open as long as this
    // object is used.
    if (path_only) proc_path_ = "/proc/self/fd/" + std::to_string(descriptor);
  }
  ssize_t List(char* list, size_t size) const {
    return path_only_ ? listxattr(proc_path_.c_str(), list, size) : flistxattr(descriptor_, list, size);
  }
  ssize_t Get(const char* name, void* value, size_t size) const {
    return path_only_ ? getxattr(proc_path_.c_str(), name, value, size) : fgetxattr(descriptor_, name, value, size);
  }

 private:
  int descriptor_;
  bool path_only_;
  std::string proc_path_;
};

// Chunk 7 from a descriptor, laid out as WriteAttributes lays it out; `name` names the entry in
// a failure.
Common::Error WriteDescriptorAttributes(ChunkSink& sink, const DescriptorAttributes& source, const char* name) {
  std::unique_ptr<ChunkWriter> writer = sink.NewChunk(ChunkType::kExtendedAttributes);
  if (writer == nullptr) return TakeFileObjectError(sink);
  std::vector<char> list;
  const ssize_t listed = source.List(nullptr, 0);
  if (listed > 0) {
    list.resize(static_cast<size_t>(listed));
    // As in WriteAttributes, a list whose size changed between the two calls counts as empty.
    if (source.List(list.data(), list.size()) != listed) list.clear();
  }
  for (size_t at = 0; at < list.size();) {
    const char* attribute = list.data() + at;
    const size_t name_length = strnlen(attribute, list.size() - at);
    at += name_length + 1;
    if (name_length == 0 || name_length > 0xFFFE) continue;
    const ssize_t length = source.Get(attribute, nullptr, 0);
    // A list that cannot be read is tolerated, but an attribute that was listed and cannot be read
    // fails the entry. This includes one removed since the listing.
    if (length < 0) {
      return MakeFileError(FileError::kReadFailed, FileError::GetText(FileError::kReadFailed), name, attribute,
                           COMMON_ERROR_LOCATION());
    }
    const uint64_t value_length = static_cast<uint64_t>(length);
    std::unique_ptr<raw_data> buffer = writer->AllocateBuffer(name_length + 11 + value_length);
    if (buffer == nullptr) return Fail(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
    uint8_t* payload = buffer->Payload();
    const ssize_t got = source.Get(attribute, payload + 10 + name_length + 1, value_length);
    if (got < 0) {
      return MakeFileError(FileError::kReadFailed, FileError::GetText(FileError::kReadFailed), name, attribute,
                           COMMON_ERROR_LOCATION());
    }
    PutLe16(payload, static_cast<uint16_t>(name_length + 1));
    // The length comes from the second read, not from the size query, so header, value and buffer
    // size agree even if the value shrank.
    PutLe64(payload + 2, static_cast<uint64_t>(got));
    std::memcpy(payload + 10, attribute, name_length + 1);
    buffer->size = name_length + 11 + static_cast<uint64_t>(got);
    writer->Submit(buffer);
    buffer.reset();
    if (writer->HasPendingFailure()) return TakeFileObjectError(*writer);
  }
  return Common::Success;
}

// An entry described by the fstat of its open descriptor.
class DescriptorEntry final : public posix_dir::stat_iterator {
 public:
  DescriptorEntry(const char* name, const struct stat& status, Common::String link_target) : local_name_(name) {
    status_ = status;
    examined_ = true;
    link_target_ = std::move(link_target);
  }
  // This iterator stands for one entry only, so moving on is an error and not an end of the list.
  void Next() override { error = Fail(FileError::kNotSupported, COMMON_ERROR_LOCATION()); }
  const char* GetLocalName() override { return local_name_.c_str(); }
  // The status was handed in at construction. A lookup by name could reach a different entry than
  // the open descriptor.
  void StatFile() override {}
  // Null means the entry is no link. A link whose target could not be read gives an empty string
  // instead.
  const char16_t* GetSymLinkTarget() override { return S_ISLNK(status_.st_mode) ? link_target_.c_str() : nullptr; }

 private:
  std::string local_name_;
};

// The content of a regular file read through its descriptor up to the size the walk saw. A
// read asks one byte more than what is left, so that a file that grew is noticed without a
// call of its own; a file that ends early or runs on counts as changed.
class BoundedContent final : public i_file {
 public:
  // The descriptor and the name are borrowed; both must outlive this object.
  BoundedContent(int descriptor, uint64_t size, const char* name)
      : descriptor_(descriptor), left_(size), name_(name) {}
  void Read(void* buffer, uint64_t size, uint64_t* done) override {
    *done = 0;
    if (HasPendingFailure() || size == 0) return;
    // While reading, left_ reaches 0 only together with ended_, so the probe runs just for a file
    // whose size was seen as 0.
    if (left_ == 0) {
      if (!ended_) Probe();
      return;
    }
    const uint64_t wanted = std::min(size, left_);
    uint8_t extra = 0;
    // The extra byte has a place of its own, so the caller's buffer never receives more than
    // `wanted` bytes. With 10 bytes left and reads of 4, the first two calls ask for 4 and the
    // last asks for 2 + 1: an answer of 2 means the file ended as expected, 3 means it grew.
    iovec pieces[2] = {{buffer, static_cast<size_t>(wanted)}, {&extra, 1}};
    ssize_t got;
    do {
      got = readv(descriptor_, pieces, wanted == left_ ? 2 : 1);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      error = MakeFileError(FileError::kReadFailed, FileError::GetText(FileError::kReadFailed), name_, nullptr,
                            COMMON_ERROR_LOCATION());
      return;
    }
    // A count below `wanted` is no end by itself: left_ shrinks by what came, and the next call
    // continues from there.
    uint64_t count = static_cast<uint64_t>(got);
    if (count == 0) {
      changed_ = true;  // ends before the size seen
      ended_ = true;
      left_ = 0;
      return;
    }
    if (count > wanted) {
      changed_ = true;  // runs on past the size seen
      ended_ = true;
      count = wanted;
    } else if (wanted == left_ && count == wanted) {
      ended_ = true;  // the extra byte found the end
    }
    left_ -= count;
    *done = count;
  }
  // Final only after the content has been read to its end, since growth is noticed by the last
  // read or by the probe.
  bool Changed() const { return changed_; }

 private:
  void Probe() {
    uint8_t extra = 0;
    ssize_t got;
    do {
      got = read(descriptor_, &extra, 1);
    } while (got < 0 && errno == EINTR);
    // A failed probe counts as the end of the file and is not reported.
    ended_ = true;
    if (got > 0) changed_ = true;
  }

  int descriptor_;
  uint64_t left_;
  const char* name_;
  bool ended_ = false;
  bool changed_ = false;
};

// pread of exactly `size` bytes at `offset`; bytes past the end of a file that shrank are
// zeros and set `short_read`.
bool ReadAt(int descriptor, uint8_t* out, uint64_t size, uint64_t offset, bool& short_read) {
  uint64_t done = 0;
  while (done < size) {
    // pread leaves the descriptor's position alone and may deliver less than asked, hence the loop
    // with a moving offset.
    const ssize_t got = pread(descriptor, out + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) {
      // The block header with its length has been submitted before the data is read, so the
      // promised byte count must be kept. If a piece of 16384 bytes finds only 10000, the other
      // 6384 become zeros and the call still succeeds.
      std::memset(out + done, 0, size - done);
      short_read = true;
      return true;
    }
    done += static_cast<uint64_t>(got);
  }
  return true;
}

// The data extents of the first `size` bytes of the file, as offset and length; false when
// the file system cannot tell (then the file is read as a whole).
bool DataExtents(int descriptor, uint64_t size, std::vector<std::pair<uint64_t, uint64_t>>& extents) {
  uint64_t at = 0;
  while (at < size) {
    // SEEK_DATA returns `at` itself when it already lies in data, otherwise the start of the next
    // data.
    const off_t data = lseek(descriptor, static_cast<off_t>(at), SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole follows
      return false;
    }
    if (static_cast<uint64_t>(data) >= size) break;
    off_t hole = lseek(descriptor, data, SEEK_HOLE);
    // Extents found so far stay in the vector, so a caller may use it only after true.
    if (hole < 0) return false;
    // The end is cut at `size`, so data appended later is left out. With size 100000 and data at 0
    // to 4096 and from 65536 on, the extents are (0, 4096) and (65536, 34464).
    const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(hole), size);
    extents.emplace_back(static_cast<uint64_t>(data), end - static_cast<uint64_t>(data));
    at = end;
  }
  return true;
}

// Chunk 2 of the file's data extents as sparse blocks, and an empty block at the size when
// the file ends in a hole. A file that shrank while read gets zeros and sets `changed`.
Common::Error WriteSparseContent(ChunkSink& sink, int descriptor, uint64_t size,
                                 const std::vector<std::pair<uint64_t, uint64_t>>& extents,
                                 const BackupContext& context, const char* name, bool& changed) {
  constexpr uint64_t kBlock = 16384;
  constexpr uint32_t kSparseBlock = 9;
  std::unique_ptr<ChunkWriter> writer = sink.NewChunk(ChunkType::kFramedContent);
  if (writer == nullptr) return TakeFileObjectError(sink);
  // Submits the header of one block; the `length` data bytes it announces must follow through the
  // same writer.
  const auto header = [&](uint64_t offset, uint64_t length) -> Common::Error {
    std::unique_ptr<raw_data> buffer = writer->AllocateBuffer(RestoreHelpers::kStreamHeaderSize + 8);
    if (buffer == nullptr) return Fail(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
    uint8_t* bytes = buffer->Payload();
    PutLe32(bytes, kSparseBlock);
    PutLe32(bytes + 4, 0);
    // The block's length covers the 8-byte offset field as well as the data: 4104 for an extent of
    // 4096 bytes, 8 for an empty block.
    PutLe64(bytes + 8, 8 + length);
    PutLe32(bytes + 16, 0);
    PutLe64(bytes + 20, offset);
    buffer->size = RestoreHelpers::kStreamHeaderSize + 8;
    writer->Submit(buffer);
    buffer.reset();
    if (writer->HasPendingFailure()) return TakeFileObjectError(*writer);
    return Common::Success;
  };
  uint64_t total = 0;
  uint64_t end = 0;
  for (const auto& [offset, length] : extents) {
    if (Common::Error e = header(offset, length); e.IsFailure()) return e;
    for (uint64_t at = 0; at < length;) {
      // Cancellation is checked before each piece, so at most one more piece of 16384 bytes is
      // read after a request. Without a callback there is neither cancellation nor progress.
      if (context.Callback != nullptr && context.Callback->IsCancelled()) {
        return Fail(FileError::kCancelled, COMMON_ERROR_LOCATION());
      }
      // An extent of 40000 bytes goes out as 16384, 16384 and 7232.
      const uint64_t piece = std::min(kBlock, length - at);
      std::unique_ptr<raw_data> buffer = writer->AllocateBuffer(piece);
      if (buffer == nullptr) return Fail(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
      bool short_read = false;
      if (!ReadAt(descriptor, buffer->Payload(), piece, offset + at, short_read)) {
        return MakeFileError(FileError::kReadFailed, FileError::GetText(FileError::kReadFailed), name, nullptr,
                             COMMON_ERROR_LOCATION());
      }
      // Only ever set, never cleared, so one short piece marks the whole file as changed.
      if (short_read) changed = true;
      buffer->size = piece;
      writer->Submit(buffer);
      buffer.reset();
      if (writer->HasPendingFailure()) return TakeFileObjectError(*writer);
      at += piece;
      // Only data bytes are counted, so for a file with holes the reported progress stays below
      // the file size.
      total += piece;
      if (context.Callback != nullptr) context.Callback->Progress(total);
    }
    end = offset + length;
  }
  // This also covers a file that is one single hole: there are no extents, `end` is still 0, and
  // the empty block alone carries the size.
  if (end < size) {
    if (Common::Error e = header(size, 0); e.IsFailure()) return e;
  }
  // A file that runs on past the size seen has changed.
  uint8_t extra = 0;
  if (pread(descriptor, &extra, 1, static_cast<off_t>(size)) > 0) changed = true;
  return Common::Success;
}

Common::Error BackupOpened(int descriptor, const char* name, uint64_t size, const BackupContext& context,
                           EntryBackup& result) {
  const struct stat& status = result.status;
  Common::String link_target;
  if (S_ISLNK(status.st_mode)) {
    char buffer[4096];
    // With an empty path, readlinkat reads the link the descriptor itself refers to, so a link
    // swapped in under the same name is not followed. One byte of the buffer is kept for the
    // terminating 0, which readlinkat does not write.
    const ssize_t length = readlinkat(descriptor, "", buffer, sizeof buffer - 1);
    if (length > 0) {
      buffer[length] = 0;
      link_target = ConvertLocalToUnicode(buffer);
    }
  }
  DescriptorEntry entry(name, status, std::move(link_target));
  BackupDetail::ContentWriter content;
  bool content_changed = false;
  const bool regular = S_ISREG(status.st_mode);
  std::vector<std::pair<uint64_t, uint64_t>> extents;
  if (regular && (context.Flags & BackupFlags::kNoContent) == 0) {
    // st_blocks counts units of 512 bytes: a file of 1 MiB with 8 blocks has 4096 bytes allocated
    // and is searched for holes. Taking the smaller of the two sizes keeps a file that merely
    // shrank from looking sparse. The extents are asked for only when the block count suggests
    // holes.
    const bool sparse = static_cast<uint64_t>(status.st_blocks) * 512 < std::min<uint64_t>(size, status.st_size) &&
                        DataExtents(descriptor, size, extents);
    if (sparse) {
      // Both writers capture locals by reference, so they may run only while this function does;
      // WriteItemChunks is called below with those locals still alive.
      content = [&](ChunkSink& sink) {
        return WriteSparseContent(sink, descriptor, size, extents, context, name, content_changed);
      };
    } else {
      content = [&](ChunkSink& sink) {
        std::unique_ptr<ChunkWriter> writer = sink.NewChunk(ChunkType::kContent);
        if (writer == nullptr) return TakeFileObjectError(sink);
        BoundedContent file(descriptor, size, name);
        Common::Error copied = BackupPlainStream(file, *writer, context);
        content_changed = file.Changed();
        return copied;
      };
    }
  }
  // `content` is still empty for anything but a regular file, and when kNoContent is set.
  if (Common::Error e = BackupDetail::WriteItemChunks(entry, context, content); e.IsFailure()) return e;
  result.changed = content_changed;
  if ((context.Flags & BackupFlags::kContentOnly) != 0) return Common::Success;

  // Must match the way PosixBackupAt opened the entry: regular files and directories have a real
  // descriptor, everything else an O_PATH one.
  const bool path_only = !regular && !S_ISDIR(status.st_mode);
  if (Common::Error e = WriteDescriptorAttributes(*context.Sink, DescriptorAttributes(descriptor, path_only), name);
      e.IsFailure()) {
    return e;
  }
  // An O_PATH descriptor does not accept ioctl, so such entries end here.
  if (path_only) return Common::Success;
  int inode_flags = 0;
  // A file system without inode flags makes the ioctl fail, which counts as having none; flags of
  // 0 give no chunk either.
  if (ioctl(descriptor, FS_IOC_GETFLAGS, &inode_flags) == 0 && inode_flags != 0) {
    WriteFlagChunk(*context.Sink, ChunkType::kInodeFlags, static_cast<uint32_t>(inode_flags));
  }
  return Common::Success;
}

}  // namespace

Common::Error GetXattr(const char* path, const char* name, void* value, uint64_t size, uint64_t* length) {
  // A null `value` turns the call into a size query. On failure *length is left untouched.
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
  // Checked before the processor is made, since its constructor needs a name that is not null.
  if (!IsEntryName(name)) {
    result = Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
  } else {
    PosixRestoreChunkProcessor processor(dir, path, name);
    result = processor.DoRestore(context);
    // Each failure leaves this function as kItemRestoreFailed with the cause as its reason. One
    // that already has this code is returned as it is, so it is not wrapped twice.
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
  // A null entry stands for the directory itself.
  std::unique_ptr<i_dir::iterator> item(entry != nullptr ? dir->GetIterator(entry) : dir->GetSelfIterator());
  if (item == nullptr) return TakeFileObjectError(*dir);
  std::u16string full_path;
  if (const char16_t* directory_path = dir->GetFullPath(); directory_path != nullptr) full_path = directory_path;
  // The name is appended without a separator, so the directory's full path has to end in one
  // already.
  if (entry != nullptr) full_path += item->GetName();
  const std::string path = ConvertUnicodeToLocal(full_path.c_str());

  if (Common::Error e = WriteAttributes(*context.Sink, path); e.IsFailure()) return e;

  const uint32_t type = item->GetType();
  if (type != EntryType::kRegular && type != EntryType::kDirectory) return Common::Success;
  // The directory itself is "." inside itself.
  const char16_t* name = entry != nullptr ? item->GetName() : u".";
  uint32_t inode_flags = 0;
  // A failure to read the flags is treated like having none: no chunk and no error.
  if (GetFileFlags(dir, name, &inode_flags).IsSuccess() && inode_flags != 0) {
    WriteFlagChunk(*context.Sink, ChunkType::kInodeFlags, inode_flags);
  }
  uint32_t layer_flags = 0;
  // The layer's flags are read through the o_dir interface, so a directory object without it gets
  // no such chunk.
  if (auto* writable = dynamic_cast<o_dir*>(dir); writable != nullptr) {
    if (GetFlagsByName(writable, name, &layer_flags).IsSuccess() && layer_flags != 0) {
      WriteFlagChunk(*context.Sink, ChunkType::kFlagWord, layer_flags);
    }
  }
  return Common::Success;
}

Common::Error PosixBackupAt(int folder, const char* name, const struct stat& seen, const BackupContext& context,
                            EntryBackup& result) {
  result = EntryBackup();
  if (context.Sink == nullptr) return Fail(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
  // O_PATH refers to the entry without opening it for data, so a FIFO does not block and a device
  // driver is not called.
  int flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
  // O_NONBLOCK matters if a FIFO has taken the name since it was seen: the open would otherwise
  // wait for a writer.
  if (S_ISREG(seen.st_mode)) flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  if (S_ISDIR(seen.st_mode)) flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const int descriptor = openat(folder, name, flags);
  if (descriptor < 0) {
    // Gone, or no longer of its kind (a link, a folder that became something else).
    if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR || errno == ENXIO) {
      // Reported as success with `changed` set: nothing has been written to the sink, and
      // result.folder is not set.
      result.changed = true;
      return Common::Success;
    }
    return MakeFileError(FileError::kOpenFailed, FileError::GetText(FileError::kOpenFailed), name, nullptr,
                         COMMON_ERROR_LOCATION());
  }
  if (fstat(descriptor, &result.status) != 0) {
    // The error is made before close, which may overwrite errno.
    Common::Error failed = MakeFileError(FileError::kReadFailed, FileError::GetText(FileError::kReadFailed), name,
                                         nullptr, COMMON_ERROR_LOCATION());
    close(descriptor);
    return failed;
  }
  // The name may have been given to another entry between the caller's look and the open.
  // Comparing kind, device and inode also catches a replacement of the same kind.
  if ((result.status.st_mode & S_IFMT) != (seen.st_mode & S_IFMT) || result.status.st_dev != seen.st_dev ||
      result.status.st_ino != seen.st_ino) {
    close(descriptor);
    result.changed = true;
    return Common::Success;
  }
  // The size is the one the caller saw, not that of the new fstat, so growth between the two also
  // shows up as a change.
  const uint64_t size = S_ISREG(seen.st_mode) ? static_cast<uint64_t>(seen.st_size) : 0;
  Common::Error backed_up = BackupOpened(descriptor, name, size, context, result);
  if (backed_up.IsSuccess() && S_ISDIR(result.status.st_mode) && !result.changed) {
    // An unchanged directory's descriptor passes to the caller, who must close it. In all other
    // cases it is closed here.
    result.folder = descriptor;
  } else {
    close(descriptor);
  }
  return backed_up;
}
