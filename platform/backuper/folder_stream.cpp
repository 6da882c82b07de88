// The folder's chunk stream file: the writer over a descriptor and the restore into a folder.
#include "platform/backuper/folder_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error_location.h"
#include "core/common/file_object.h"
#include "core/common/uri/utils.h"
#include "core/file/backup.h"
#include "core/file/name_encoding.h"
#include "core/file/unix/posix_backup.h"
#include "core/file/unix/posix_dir.h"

namespace FolderStream {
namespace {

// The first byte of a record tells its kind. An entry is 01, a 4-byte count of UTF-16 units, the
// path, its chunks and a closing 00 byte; the end record is 00 and an 8-byte entry count. Numbers
// are little-endian, so an entry for the path "a" starts 01 01 00 00 00 61 00.
constexpr uint8_t kEntryKind = 1;
constexpr uint8_t kEndKind = 0;
// Two times of 12 bytes: 8 of seconds and 4 of nanoseconds each.
constexpr uint64_t kTimesSize = 24;
// Also the threshold in ReadAt from which a read bypasses the buffer.
constexpr uint64_t kReadBufferSize = 256 * 1024;
constexpr uint32_t kNanoseconds = 1000000000;
// No entry type: what a restored entry is when it cannot be examined.
constexpr uint32_t kNoType = 0xFFFFFFFF;

// Stores the low `bytes` bytes, lowest first, whatever the host's byte order: 258 in 4 bytes gives
// 02 01 00 00. Higher bytes of `value` are dropped silently, so the caller picks a width that
// holds it.
void PutLe(uint8_t* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Undoes PutLe. The cast before the shift matters: without it a byte would be shifted as an int,
// too narrow for the upper half of an 8-byte number.
uint64_t GetLe(const uint8_t* in, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return value;
}

// `errno_value` is passed in because the calls made here could change errno before it is recorded.
Common::Error PosixFailure(uint32_t code, int errno_value, const Common::ErrorLocation& location) {
  Common::Error error = FileError::Make(code, location);
  error.AddPosixError(errno_value);
  return error;
}

Common::Error Malformed(const char* what, uint64_t offset, const Common::ErrorLocation& location) {
  const std::string text = "The folder stream is malformed at byte " + std::to_string(offset) + ": " + what + ".";
  return Common::Error(kMalformedCode, text.c_str(), location);
}

// The payload of the one chunk being written. Its size is unknown until the last Submit, so the
// destructor fills it in; the writer must therefore be destroyed before anything else is appended
// to the sink, or the size would cover those bytes too.
class StreamChunkWriter final : public ChunkWriter {
 public:
  StreamChunkWriter(StreamWriter& sink, uint64_t size_offset) : sink_(sink), size_offset_(size_offset) {}
  // The chunk's size goes into its header; a failure stays in the sink's slot.
  ~StreamChunkWriter() override {
    // After a failed append the stream is already broken, and the first failure is the one to
    // keep.
    if (sink_.HasPendingFailure()) return;
    uint8_t size[8];
    // `size_offset_` is where the 8-byte size field starts, so the payload starts 8 bytes later.
    // With the field at 101 and the sink at 159, the size is 159 - 101 - 8 = 50.
    PutLe(size, sink_.Offset() - size_offset_ - 8, 8);
    sink_.Patch(size_offset_, size, 8);
  }
  void Submit(std::unique_ptr<raw_data>& buffer) override {
    if (HasPendingFailure()) return;
    // The failure is copied into this writer's own slot, so that the code submitting buffers sees
    // it without knowing the sink.
    if (!sink_.Append(buffer->Payload(), buffer->size)) error = sink_.error;
  }

 private:
  StreamWriter& sink_;
  uint64_t size_offset_;
};

class StreamReader;

// One chunk's payload, read through the stream reader's buffer.
class PayloadFile final : public i_file {
 public:
  // Keeps its own position, apart from the reader's, which has already moved past this payload. It
  // refers to the reader and must not outlive it.
  PayloadFile(StreamReader& reader, uint64_t offset, uint64_t size) : reader_(reader), at_(offset), end_(offset + size) {}
  void Read(void* buffer, uint64_t size, uint64_t* done) override;

 private:
  StreamReader& reader_;
  uint64_t at_;
  uint64_t end_;
};

// Entry times to the nanosecond: modification, then access.
struct EntryTimes {
  timespec times[2] = {};
};

// Reads the stream in two ways over one buffer: Take moves a position through records and chunk
// headers, while ReadAt serves payloads at offsets of their own. A failure met by Take or in the
// stream's form stays in `failure_` and stops later Takes; one met while reading a payload goes to
// the PayloadFile alone. `at_` never exceeds `size_`, which lets the bounds checks subtract
// without wrapping.
class StreamReader final : public ChunkSource {
 public:
  StreamReader(int fd, uint64_t size) : fd_(fd), size_(size), buffer_(new uint8_t[kReadBufferSize]) {}

  // Copies `count` bytes at `offset` of the file through the buffer; false with the reason in
  // `failure` (0x40001 for a read that failed, 0x40004 for a file that ends first).
  bool ReadAt(uint64_t offset, uint8_t* out, uint64_t count, Common::Error& failure) {
    while (count > 0) {
      // The part that the buffer holds is served first and the loop goes round for the rest. With
      // bytes 1000 to 1099 buffered, a read of 50 at 1080 copies 20, then refills from 1100 for
      // the other 30.
      if (offset >= buffer_at_ && offset < buffer_at_ + buffered_) {
        const uint64_t piece = std::min(count, buffer_at_ + buffered_ - offset);
        std::memcpy(out, buffer_.get() + (offset - buffer_at_), piece);
        out += piece;
        offset += piece;
        count -= piece;
        continue;
      }
      // A long read goes straight into `out`; a short one fills the buffer from `offset`.
      const bool direct = count >= kReadBufferSize;
      uint8_t* into = direct ? out : buffer_.get();
      // The comparison keeps the subtraction from wrapping when `offset` is at or past the end;
      // `wanted` is then 0 and the read fails as incomplete.
      const uint64_t wanted = direct ? count : std::min(kReadBufferSize, size_ > offset ? size_ - offset : 0);
      if (wanted == 0) {
        failure = FileError::Make(FileError::kReadIncomplete, COMMON_ERROR_LOCATION());
        return false;
      }
      ssize_t got;
      do {
        got = pread(fd_, into, wanted, static_cast<off_t>(offset));
      } while (got < 0 && errno == EINTR);
      // A return of 0 means that the file is now shorter than the size taken when it was opened. A
      // short positive count is no failure: the loop asks again for what is missing.
      if (got <= 0) {
        failure = got < 0 ? PosixFailure(FileError::kReadFailed, errno, COMMON_ERROR_LOCATION())
                          : FileError::Make(FileError::kReadIncomplete, COMMON_ERROR_LOCATION());
        return false;
      }
      if (direct) {
        out += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<uint64_t>(got);
      } else {
        // The buffer now describes only what this read brought, and the next turn of the loop
        // copies from it.
        buffer_at_ = offset;
        buffered_ = static_cast<uint64_t>(got);
      }
    }
    return true;
  }

  // Reads `count` bytes at the position and moves past them; false (with the failure kept)
  // when the file ends first.
  bool Take(uint8_t* out, uint64_t count, const char* what) {
    if (failure_.IsFailure()) return false;
    // Compared with what is left rather than as `at_ + count > size_`, which a huge count could
    // wrap.
    if (count > size_ - at_) {
      failure_ = Malformed(what, at_, COMMON_ERROR_LOCATION());
      return false;
    }
    Common::Error failure;
    if (!ReadAt(at_, out, count, failure)) {
      // The range was inside the size taken at opening, so an incomplete read here means that the
      // file shrank. It is reported as a malformed stream, while a real read error keeps its own
      // code.
      failure_ = failure.GetCode() == FileError::kReadIncomplete ? Malformed(what, at_, COMMON_ERROR_LOCATION())
                                                                 : failure;
      return false;
    }
    at_ += count;
    return true;
  }

  // The next byte, left unread.
  bool Peek(uint8_t& byte, const char* what) {
    // Stepping back costs no second read as a rule, as the byte is still in the buffer for the
    // next Take.
    if (!Take(&byte, 1, what)) return false;
    --at_;
    return true;
  }

  // The next chunk of the current entry; null at its end or on a failure. A times chunk is
  // taken here and kept for TakeTimes; a hard-link chunk is refused (it is read before).
  std::unique_ptr<i_file> NextChunk(uint8_t* type) override {
    // Loops because a times chunk is consumed without being returned. Null has two meanings, so a
    // caller must look at Failure() or EntryEnded() to tell an entry that ended from one that
    // broke.
    for (;;) {
      // Once the closing byte is taken, the next byte belongs to another record; further calls
      // must not read it as a chunk.
      if (entry_ended_) return nullptr;
      // Remembered so that an error names the chunk's first byte and not the place where reading
      // stopped.
      const uint64_t chunk_start = at_;
      uint8_t header[9];
      if (!Take(header, 1, "a chunk ends early")) return nullptr;
      if (header[0] == 0) {
        entry_ended_ = true;
        return nullptr;
      }
      if (!Take(header + 1, 8, "a chunk header ends early")) return nullptr;
      const uint64_t size = GetLe(header + 1, 8);
      // Checked before `at_` is moved by `size`, so a false size can neither carry the position
      // past the end nor wrap it.
      if (size > size_ - at_) {
        failure_ = Malformed("a chunk is longer than the file", at_, COMMON_ERROR_LOCATION());
        return nullptr;
      }
      if (header[0] == kTimesChunk) {
        if (!ReadTimes(size, chunk_start)) return nullptr;
        continue;
      }
      if (header[0] == kHardLinkChunk) {
        failure_ = Malformed("a hard link is not the entry's only chunk", chunk_start, COMMON_ERROR_LOCATION());
        return nullptr;
      }
      *type = header[0];
      auto payload = std::make_unique<PayloadFile>(*this, at_, size);
      at_ += size;  // what the restore leaves unread of the payload is skipped
      return payload;
    }
  }

  // At an entry's first chunk: when it is a hard link, its target path (else empty), with the
  // entry's end read too.
  bool ReadHardLink(std::u16string& target) {
    // An empty target is how the caller learns that the entry is no hard link, so what an earlier
    // call left must go.
    target.clear();
    const uint64_t chunk_start = at_;
    uint8_t type = 0;
    if (!Peek(type, "a chunk ends early")) return false;
    // The type was only peeked at, so NextChunk still finds this chunk whole.
    if (type != kHardLinkChunk) return true;
    // The type byte, the 8-byte chunk size and the 4-byte count of path units.
    uint8_t header[13];
    if (!Take(header, sizeof header, "a hard link ends early")) return false;
    const uint64_t size = GetLe(header + 1, 8);
    const uint64_t units = GetLe(header + 9, 4);
    // The size and the count must agree: a path of 3 units such as "a/b" takes 4 + 2 * 3 = 10
    // bytes. The limit on the units comes before the allocation below, which would otherwise be as
    // large as the stream asked for.
    if (units == 0 || units > kMaxPathUnits || size != 4 + 2 * units) {
      failure_ = Malformed("a hard link's path is empty, too long or of another size", chunk_start,
                           COMMON_ERROR_LOCATION());
      return false;
    }
    std::string bytes(static_cast<size_t>(units) * 2, '\0');
    if (!Take(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), "a hard link ends early")) return false;
    target.assign(static_cast<size_t>(units), u'\0');
    for (size_t i = 0; i < target.size(); ++i) {
      target[i] = static_cast<char16_t>(GetLe(reinterpret_cast<const uint8_t*>(bytes.data()) + 2 * i, 2));
    }
    uint8_t end = 0;
    if (!Take(&end, 1, "an entry's chunks do not end")) return false;
    if (end != 0) {
      failure_ = Malformed("a hard link is not the entry's only chunk", at_ - 1, COMMON_ERROR_LOCATION());
      return false;
    }
    // The closing byte was taken here and not by NextChunk, so the flag is set by hand; a
    // NextChunk that follows returns null at once.
    entry_ended_ = true;
    return true;
  }

  // The times of the entry read last, if it had them.
  bool TakeTimes(EntryTimes& times) {
    if (!has_times_) return false;
    has_times_ = false;
    times = times_;
    return true;
  }

  // Called after an entry's header and before its first chunk. Clearing `has_times_` keeps times
  // that nobody took, as in CheckEntries, from passing to the next entry.
  void StartEntry() {
    entry_ended_ = false;
    has_times_ = false;
  }
  bool EntryEnded() const { return entry_ended_; }
  uint64_t Position() const { return at_; }
  bool AtEnd() const { return at_ == size_; }
  const Common::Error& Failure() const { return failure_; }

 private:
  // If an entry holds several times chunks, the last one wins, as each overwrites `times_`.
  bool ReadTimes(uint64_t size, uint64_t chunk_start) {
    uint8_t raw[kTimesSize];
    if (size != kTimesSize) {
      failure_ = Malformed("a times chunk is of another size", chunk_start, COMMON_ERROR_LOCATION());
      return false;
    }
    if (!Take(raw, sizeof raw, "a times chunk ends early")) return false;
    for (int i = 0; i < 2; ++i) {
      const uint8_t* at = raw + 12 * i;
      const uint32_t nanoseconds = static_cast<uint32_t>(GetLe(at + 8, 4));
      // utimensat refuses a nanosecond part of a second or more, and gives some values above that
      // range a special meaning, so the number is checked before it becomes a timespec.
      if (nanoseconds >= kNanoseconds) {
        failure_ = Malformed("a times chunk holds more than a second of nanoseconds", chunk_start,
                             COMMON_ERROR_LOCATION());
        return false;
      }
      // Through int64_t, so that times before 1970 come back negative: eight FF bytes are -1.
      times_.times[i].tv_sec = static_cast<time_t>(static_cast<int64_t>(GetLe(at, 8)));
      times_.times[i].tv_nsec = static_cast<long>(nanoseconds);
    }
    has_times_ = true;
    return true;
  }

  int fd_;
  uint64_t size_;
  uint64_t at_ = 0;
  // True until StartEntry, so NextChunk gives nothing before an entry is open.
  bool entry_ended_ = true;
  bool has_times_ = false;
  EntryTimes times_;
  Common::Error failure_;
  std::unique_ptr<uint8_t[]> buffer_;
  // The buffer mirrors the file's bytes from `buffer_at_` to `buffer_at_ + buffered_`; at 0
  // buffered bytes no offset matches.
  uint64_t buffer_at_ = 0;
  uint64_t buffered_ = 0;
};

void PayloadFile::Read(void* buffer, uint64_t size, uint64_t* done) {
  *done = 0;
  if (HasPendingFailure()) return;
  // A read past the payload's end is cut short, and one at the end gives 0 bytes without an error.
  // The bytes of the next chunk can't be reached from here.
  const uint64_t wanted = std::min(size, end_ - at_);
  if (wanted == 0) return;
  if (!reader_.ReadAt(at_, static_cast<uint8_t*>(buffer), wanted, error)) return;
  at_ += wanted;
  *done = wanted;
}

// The parent path of a valid relative path ("" for a top entry) and its last name; false when a
// name is empty, "." or "..".
bool SplitPath(const std::u16string& path, std::u16string& parent, std::u16string& name) {
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find(u'/', start);
    const std::u16string_view component(path.data() + start,
                                        (slash == std::u16string::npos ? path.size() : slash) - start);
    // A NUL is refused too: the path is later passed on as a C string, which would end there and
    // name another entry.
    if (component.empty() || component == u"." || component == u".." ||
        component.find(u'\0') != std::u16string_view::npos) {
      return false;
    }
    if (slash == std::u16string::npos) break;
    start = slash + 1;
  }
  const size_t last = path.rfind(u'/');
  parent = last == std::u16string::npos ? std::u16string() : path.substr(0, last);
  name = last == std::u16string::npos ? path : path.substr(last + 1);
  return true;
}

Common::Error ReadMagic(StreamReader& reader) {
  uint8_t magic[kMagicSize];
  if (!reader.Take(magic, kMagicSize, "the file is shorter than its magic")) return reader.Failure();
  if (std::memcmp(magic, kMagic, kMagicSize) != 0) return Malformed("the magic differs", 0, COMMON_ERROR_LOCATION());
  return Common::Success;
}

// The next record's kind and, for an entry, its path with the path's parent and name; `ended` on
// the end record.
Common::Error ReadEntryHeader(StreamReader& reader, bool& ended, std::u16string& path, std::u16string& parent,
                              std::u16string& name) {
  const uint64_t entry_start = reader.Position();
  uint8_t kind = 0;
  if (!reader.Take(&kind, 1, "the stream ends without its end record")) return reader.Failure();
  ended = kind == kEndKind;
  if (ended) return Common::Success;
  if (kind != kEntryKind) return Malformed("an unknown record kind", entry_start, COMMON_ERROR_LOCATION());
  uint8_t length_bytes[4];
  if (!reader.Take(length_bytes, 4, "an entry header ends early")) return reader.Failure();
  const uint64_t units = GetLe(length_bytes, 4);
  // Bounds the allocation below, as the count comes straight from the stream.
  if (units == 0 || units > kMaxPathUnits) {
    return Malformed("an entry path is empty or too long", entry_start, COMMON_ERROR_LOCATION());
  }
  std::string bytes(static_cast<size_t>(units) * 2, '\0');
  if (!reader.Take(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), "an entry path ends early")) {
    return reader.Failure();
  }
  path.assign(static_cast<size_t>(units), u'\0');
  for (size_t i = 0; i < path.size(); ++i) {
    path[i] = static_cast<char16_t>(GetLe(reinterpret_cast<const uint8_t*>(bytes.data()) + 2 * i, 2));
  }
  if (!SplitPath(path, parent, name)) {
    return Malformed("an entry path holds a name that is no entry name", entry_start, COMMON_ERROR_LOCATION());
  }
  return Common::Success;
}

// The end record's entry count, which must be `entries`, and nothing after it.
Common::Error ReadEndRecord(StreamReader& reader, uint64_t entries) {
  uint8_t count[8];
  if (!reader.Take(count, 8, "the end record ends early")) return reader.Failure();
  if (GetLe(count, 8) != entries) {
    return Malformed("the entry count differs", reader.Position() - 8, COMMON_ERROR_LOCATION());
  }
  if (!reader.AtEnd()) return Malformed("bytes follow the end record", reader.Position(), COMMON_ERROR_LOCATION());
  return Common::Success;
}

// The local path of `relative` (a valid stream path) under `folder`; empty when a name cannot
// be converted.
std::string LocalPath(const std::string& folder, const std::u16string& relative) {
  const std::string local = ConvertUnicodeToLocal(relative.c_str());
  if (local.empty()) return std::string();
  // The root is a case of its own, so that the result starts with one slash and not two.
  return folder == "/" ? folder + local : folder + "/" + local;
}

Common::Error SetTimes(const std::string& path, const EntryTimes& times) {
  // utimensat takes the access time first.
  const timespec values[2] = {times.times[1], times.times[0]};
  // With AT_SYMLINK_NOFOLLOW a symbolic link's own times are set; the file it points to, perhaps
  // outside the folder, is left alone.
  if (utimensat(AT_FDCWD, path.c_str(), values, AT_SYMLINK_NOFOLLOW) != 0) {
    return PosixFailure(FileError::kWriteFailed, errno, COMMON_ERROR_LOCATION());
  }
  return Common::Success;
}

// Checks the form of a hard link's target path: an earlier entry's, not the entry's own.
Common::Error CheckLinkTarget(const std::u16string& target, const std::u16string& path, uint64_t entry_start) {
  std::u16string parent;
  std::u16string name;
  if (!SplitPath(target, parent, name) || target == path) {
    return Malformed("a hard link's path is no path of an earlier entry", entry_start, COMMON_ERROR_LOCATION());
  }
  return Common::Success;
}

// The entries of a restore made on disk under a folder: every entry through PosixRestoreFile,
// hard links by linkat, times by name (a folder's once everything in it is made).
class DiskTree {
 public:
  // Keeps a reference to `folder`, so the string must outlive the tree.
  DiskTree(const std::string& folder, uint32_t flags) : folder_(folder), flags_(flags) {
    // The target stands under the empty path, which is the parent SplitPath gives for a top entry,
    // so top entries need no case of their own.
    folders_.emplace(std::u16string(), std::make_unique<posix_dir>(folder));
  }

  uint32_t Flags() const { return flags_; }

  // The folder this restore made at `path` ("" the target itself), or null.
  ro_dir* Folder(const std::u16string& path) {
    const auto found = folders_.find(path);
    return found == folders_.end() ? nullptr : found->second.get();
  }

  // `dir` must come from this tree's Folder: the cast to posix_dir is not checked.
  Common::Error Restore(ro_dir& dir, const std::u16string& name, const RestoreContext& context) {
    auto& folder = static_cast<posix_dir&>(dir);
    return PosixRestoreFile(&folder, folder.GetFullPath(), name.c_str(), context);
  }

  // The type of what the restore made at `name` in `dir`, kNoType when it cannot be examined.
  uint32_t TypeOf(ro_dir& dir, const std::u16string& name) {
    // Looks at what now stands on disk instead of relying on what the stream said of the entry.
    std::unique_ptr<i_dir::iterator> made(static_cast<posix_dir&>(dir).GetIterator(name.c_str()));
    return made != nullptr && !made->HasPendingFailure() ? made->GetType() : kNoType;
  }

  Common::Error AddFolder(const std::u16string& path, ro_dir& dir, const std::u16string& name) {
    // Opened only after the folder was restored. From here on Folder finds it, so its entries can
    // follow in the stream.
    std::unique_ptr<rio_dir> opened(static_cast<posix_dir&>(dir).OpenDir(name.c_str()));
    if (opened == nullptr) return TakeFileObjectError(static_cast<posix_dir&>(dir));
    folders_[path] = std::move(opened);
    return Common::Success;
  }

  // `path` made as a hard link to the regular file at `target`, both of this restore.
  Common::Error Link(const std::u16string& target, const std::u16string& path, ro_dir&, const std::u16string&) {
    const std::string from = LocalPath(folder_, target);
    const std::string to = LocalPath(folder_, path);
    if (from.empty() || to.empty()) return FileError::Make(FileError::kCreateFailed, COMMON_ERROR_LOCATION());
    // Flags of 0 link the name itself and do not follow a symbolic link at `from`. An existing
    // `to` makes the call fail; it is not replaced.
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) {
      return PosixFailure(FileError::kCreateFailed, errno, COMMON_ERROR_LOCATION());
    }
    return Common::Success;
  }

  Common::Error Times(const std::u16string& path, uint32_t type, const EntryTimes& times) {
    if ((flags_ & RestoreFlags::kNoTimes) != 0) return Common::Success;
    const std::string local = LocalPath(folder_, path);
    if (local.empty()) return FileError::Make(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
    // A folder's times wait for Finish, because each entry made in it later would change its
    // modification time again.
    if (type == EntryType::kDirectory) {
      folder_times_.emplace_back(local, times);
      return Common::Success;
    }
    return SetTimes(local, times);
  }

  // The folders' times, inner folders first (setting a folder's times leaves its parent's).
  Common::Error Finish() {
    // A parent comes before its entries in the stream, so going backwards reaches inner folders
    // first. The first failure ends the loop and the remaining folders keep the times they have.
    for (auto at = folder_times_.rbegin(); at != folder_times_.rend(); ++at) {
      if (Common::Error set = SetTimes(at->first, at->second); set.IsFailure()) return set;
    }
    return Common::Success;
  }

 private:
  const std::string& folder_;
  const uint32_t flags_;
  std::map<std::u16string, std::unique_ptr<rio_dir>> folders_;
  std::vector<std::pair<std::string, EntryTimes>> folder_times_;
};

// A file of a check: its bytes are counted and dropped.
class DropFile final : public ro_file {
 public:
  void Write(const void*, uint64_t size, uint64_t* done) override {
    error = Common::Success;
    // The position may lie past the size after a seek. A write of 5 bytes at 10 in an empty file
    // makes the size 15, as a file with a hole would have.
    position_ += size;
    size_ = std::max(size_, position_);
    *done = size;
  }
  void Rewind() override { position_ = 0; }
  uint64_t GetSize() override { return size_; }
  uint64_t Seek(uint64_t position) override { return position_ = position; }
  uint64_t SeekCurrent(int64_t delta) override {
    if (delta < 0 && static_cast<uint64_t>(-delta) > position_) {
      error = FileError::Make(FileError::kSeekFailed, COMMON_ERROR_LOCATION());
      return position_;
    }
    // A negative delta is added as an unsigned number and wraps to the right result: 10 with a
    // delta of -3 becomes 7. The check above keeps the position from going below 0.
    return position_ += static_cast<uint64_t>(delta);
  }
  uint64_t SeekEnd(int64_t delta) override {
    position_ = size_;
    return SeekCurrent(delta);
  }
  void Truncate(uint64_t size) override { size_ = size; }
  // Times, owner and permission bits are taken; anything else is not supported.
  void IOCTL(void* request) override {
    // A request begins with its 8-byte tag, which tells what the rest of it holds.
    const uint64_t tag = *static_cast<const uint64_t*>(request);
    if (tag == MakeRequestTag("SFTM") || tag == MakeRequestTag("SFOW") || tag == MakeRequestTag("SFMD")) {
      error = Common::Success;
      return;
    }
    ro_file::IOCTL(request);
  }

 private:
  uint64_t position_ = 0;
  uint64_t size_ = 0;
};

// A folder of a check: the names made in it and their types, nothing on disk. An entry made
// where one stands fails as it would on disk (0x40013), except a folder over a folder, which is
// reused.
class CheckFolder final : public ro_dir {
 public:
  uint32_t TypeOf(const std::u16string& name) const {
    const auto found = types_.find(name);
    return found == types_.end() ? kNoType : found->second;
  }

  // Makes `name` of `type`; false with 0x40013 in the error slot when it stands already.
  bool Make(const char16_t* name, uint32_t type) {
    // emplace leaves a standing name and its type unchanged, so a refused Make alters nothing but
    // the error slot.
    if (!types_.emplace(name, type).second) {
      error = FileError::Make(FileError::kExists, COMMON_ERROR_LOCATION());
      return false;
    }
    error = Common::Success;
    return true;
  }

  o_file* OpenFileForWriting(const char16_t*, bool) override { return Unsupported<o_file>(); }
  void Remove(const char16_t* name) override {
    const auto found = types_.find(name);
    if (found == types_.end() || found->second == EntryType::kDirectory) {
      error = FileError::Make(FileError::kRemoveFailed, COMMON_ERROR_LOCATION());
      return;
    }
    types_.erase(found);
    error = Common::Success;
  }
  // Like rename(2) of a file: it replaces an entry that is no folder.
  void Rename(const char16_t* name, const char16_t* new_name) override {
    const auto from = types_.find(name);
    if (from == types_.end() || from->second == EntryType::kDirectory || TypeOf(new_name) == EntryType::kDirectory) {
      error = FileError::Make(FileError::kRenameFailed, COMMON_ERROR_LOCATION());
      return;
    }
    // Copied before the erase, which invalidates `from`. Erasing first also lets an entry be
    // renamed to its own name and still stand afterwards.
    const uint32_t type = from->second;
    types_.erase(from);
    types_[new_name] = type;
    error = Common::Success;
  }
  void CreateSymLink(const char16_t* name, const char16_t*) override { (void)Make(name, EntryType::kSymbolicLink); }
  void CreateDir(const char16_t* name, const access_rights*) override {
    // The standing folder is kept as a success, where Make would report that the name exists.
    if (TypeOf(name) == EntryType::kDirectory) {
      error = Common::Success;
      return;
    }
    (void)Make(name, EntryType::kDirectory);
  }
  void RemoveDir(const char16_t*) override { (void)Unsupported<void>(); }
  void SetDOSAttributes(const char16_t* name, uint32_t) override { Exists(name); }
  void SetUnixPermissions(const char16_t* name, uint32_t) override { Exists(name); }
  void SetUnixOwner(const char16_t* name, uint32_t, uint32_t) override { Exists(name); }
  void CreateDeviceNode(const char16_t* name, uint32_t kind, uint32_t, uint32_t, uint32_t) override {
    (void)Make(name, kind);
  }
  // "CNEW": a new dropped file; "STME": times by name, taken.
  void IOCTL(void* request) override {
    const uint64_t tag = *static_cast<const uint64_t*>(request);
    if (tag == MakeRequestTag("CNEW")) {
      auto* made = static_cast<RestoreHelpers::NewFileRequest*>(request);
      // The file is handed out as a raw pointer in the request and the folder keeps no hold on it.
      // Null goes with the reason in the folder's error slot.
      made->file = Make(made->name, EntryType::kRegular) ? new DropFile : nullptr;
      return;
    }
    if (tag == MakeRequestTag("STME")) {
      error = Common::Success;
      return;
    }
    ro_dir::IOCTL(request);
  }
  o_file* Create(const char16_t*, bool, const access_rights*) override { return Unsupported<o_file>(); }
  o_dir* OpenDirForWriting(const char16_t*) override { return Unsupported<o_dir>(); }
  o_dir* OpenParentDirForWriting(const char16_t*&) override { return Unsupported<o_dir>(); }

 private:
  // `T` shapes only the returned null pointer, so one body serves the calls that return files,
  // folders or, with void, nothing.
  template <typename T>
  T* Unsupported() {
    error = FileError::Make(FileError::kNotSupported, COMMON_ERROR_LOCATION());
    return nullptr;
  }
  // Attributes, permissions and owners are not stored; what counts is that the entry they are
  // meant for was made.
  void Exists(const char16_t* name) {
    error = types_.count(name) != 0 ? Common::Success : FileError::Make(FileError::kNotFound, COMMON_ERROR_LOCATION());
  }

  std::map<std::u16string, uint32_t> types_;
};

// The entries of a check: made in CheckFolders in memory, every chunk read through the restore
// engine as a restore would, file contents dropped, times read and not set.
class CheckTree {
 public:
  // The root under the empty path, as in DiskTree.
  CheckTree() { folders_.emplace(std::u16string(), std::make_unique<CheckFolder>()); }

  uint32_t Flags() const { return RestoreFlags::kNoFlush; }

  ro_dir* Folder(const std::u16string& path) {
    const auto found = folders_.find(path);
    return found == folders_.end() ? nullptr : found->second.get();
  }

  Common::Error Restore(ro_dir& dir, const std::u16string& name, const RestoreContext& context) {
    // The folder's name in the engine's texts: the stream's own path.
    static constexpr char16_t kPath[] = u"./";
    return PosixRestoreFile(&dir, kPath, name.c_str(), context);
  }

  uint32_t TypeOf(ro_dir& dir, const std::u16string& name) { return static_cast<CheckFolder&>(dir).TypeOf(name); }

  Common::Error AddFolder(const std::u16string& path, ro_dir&, const std::u16string&) {
    // emplace keeps a folder already known at this path, so the names made in it still count when
    // the stream holds the same folder twice.
    folders_.emplace(path, std::make_unique<CheckFolder>());
    return Common::Success;
  }

  Common::Error Link(const std::u16string&, const std::u16string&, ro_dir& dir, const std::u16string& name) {
    auto& folder = static_cast<CheckFolder&>(dir);
    if (!folder.Make(name.c_str(), EntryType::kRegular)) {
      // The same code and errno that linkat gives DiskTree::Link for a name already taken, so a
      // check and a restore report it alike.
      Common::Error made = FileError::Make(FileError::kCreateFailed, COMMON_ERROR_LOCATION());
      made.AddPosixError(EEXIST);
      return made;
    }
    return Common::Success;
  }

  Common::Error Times(const std::u16string&, uint32_t, const EntryTimes&) { return Common::Success; }
  Common::Error Finish() { return Common::Success; }

 private:
  std::map<std::u16string, std::unique_ptr<CheckFolder>> folders_;
};

// The loop shared by a restore and a check. `Tree` is not a base class but any type with these
// functions, so DiskTree and CheckTree must keep them alike. A return before the end leaves the
// entries made so far in place and skips Finish, so folder times stay unset.
template <typename Tree>
Common::Error RestoreEntries(StreamReader& reader, Tree& tree, OperationCallback* callback) {
  if (Common::Error read = ReadMagic(reader); read.IsFailure()) return read;

  // The regular files this restore made: the only targets of a hard link.
  std::set<std::u16string> files;
  uint64_t entries = 0;
  for (;;) {
    // Asked once per entry here; the callback also goes into the context for the time an entry
    // takes.
    if (callback != nullptr && callback->IsCancelled()) {
      return FileError::Make(FileError::kCancelled, COMMON_ERROR_LOCATION());
    }
    const uint64_t entry_start = reader.Position();
    bool ended = false;
    std::u16string path;
    std::u16string parent;
    std::u16string name;
    if (Common::Error read = ReadEntryHeader(reader, ended, path, parent, name); read.IsFailure()) return read;
    if (ended) break;
    // A parent must come earlier in the stream and have been made as a folder. A path through a
    // file or a symbolic link of the stream finds no folder here.
    ro_dir* const dir = tree.Folder(parent);
    if (dir == nullptr) {
      return Malformed("an entry's parent is no folder of the stream", entry_start, COMMON_ERROR_LOCATION());
    }
    reader.StartEntry();
    std::u16string link_target;
    // Must come before Restore, since NextChunk treats a hard-link chunk as an error.
    if (!reader.ReadHardLink(link_target)) return reader.Failure();
    if (!link_target.empty()) {
      if (Common::Error bad = CheckLinkTarget(link_target, path, entry_start); bad.IsFailure()) return bad;
      // The linked path itself is not put into `files`, so several links to one file must all name
      // the path restored with its contents, not each other.
      if (files.count(link_target) == 0) {
        return Malformed("a hard link's path is no regular file of this restore", entry_start,
                         COMMON_ERROR_LOCATION());
      }
      if (Common::Error linked = tree.Link(link_target, path, *dir, name); linked.IsFailure()) return linked;
      ++entries;
      continue;
    }
    const RestoreContext context{&reader, callback, tree.Flags()};
    const Common::Error restored = tree.Restore(*dir, name, context);
    // Comes before `restored`: the engine sees a broken stream just as a null chunk, and may take
    // it for the end of the entry or report a failure that merely follows from it.
    if (reader.Failure().IsFailure()) return reader.Failure();
    if (restored.IsFailure()) return restored;
    // If the engine stopped with chunks left, the reader would stand inside the entry and take a
    // chunk for the next record.
    if (!reader.EntryEnded()) return Malformed("an entry's chunks do not end", entry_start, COMMON_ERROR_LOCATION());
    ++entries;
    const uint32_t type = tree.TypeOf(*dir, name);
    if (type == EntryType::kDirectory) {
      if (Common::Error added = tree.AddFolder(path, *dir, name); added.IsFailure()) return added;
    } else if (type == EntryType::kRegular) {
      files.insert(path);
    } else {
      // A path that held a regular file may now hold something else, which must no longer serve as
      // a link target.
      files.erase(path);
    }
    EntryTimes times;
    // Set after the contents and the type are in place, since writing a file would change its
    // times again.
    if (reader.TakeTimes(times)) {
      if (Common::Error set = tree.Times(path, type, times); set.IsFailure()) return set;
    }
  }
  // The count is checked before the folders' times are set, so a stream with a wrong end fails
  // first.
  if (Common::Error end = ReadEndRecord(reader, entries); end.IsFailure()) return end;
  return tree.Finish();
}

// Checks the form alone: nothing is made, payloads are stepped over, and neither an entry's parent
// nor a link's target is looked up. After a failure `entries` holds the entries completed before
// it, or the caller's value if the magic was already wrong.
Common::Error CheckEntries(StreamReader& reader, uint64_t& entries) {
  if (Common::Error read = ReadMagic(reader); read.IsFailure()) return read;
  entries = 0;
  for (;;) {
    const uint64_t entry_start = reader.Position();
    bool ended = false;
    std::u16string path;
    std::u16string parent;
    std::u16string name;
    if (Common::Error read = ReadEntryHeader(reader, ended, path, parent, name); read.IsFailure()) return read;
    if (ended) break;
    reader.StartEntry();
    std::u16string link_target;
    if (!reader.ReadHardLink(link_target)) return reader.Failure();
    if (!link_target.empty()) {
      if (Common::Error bad = CheckLinkTarget(link_target, path, entry_start); bad.IsFailure()) return bad;
    }
    uint8_t type = 0;
    // Each PayloadFile is dropped unread, as NextChunk has already moved past its bytes. After a
    // hard link the loop ends at once.
    while (reader.NextChunk(&type) != nullptr) {
    }
    if (reader.Failure().IsFailure()) return reader.Failure();
    ++entries;
  }
  return ReadEndRecord(reader, entries);
}

// Runs `read` over the regular file at `stream_path`.
template <typename Read>
Common::Error OverStreamFile(const std::string& stream_path, Read read) {
  // O_NOFOLLOW refuses a symbolic link as the last part of the path. The type and size are then
  // taken from the open descriptor, so they belong to the very file that is read.
  const int fd = open(stream_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return PosixFailure(FileError::kOpenFailed, errno, COMMON_ERROR_LOCATION());
  struct stat status;
  Common::Error result;
  if (fstat(fd, &status) != 0) {
    result = PosixFailure(FileError::kReadFailed, errno, COMMON_ERROR_LOCATION());
  } else if (!S_ISREG(status.st_mode)) {
    result = FileError::Make(FileError::kItemConflict, COMMON_ERROR_LOCATION());
  } else {
    // The size is fixed here for the whole run. The reader lives in this branch and is gone before
    // the descriptor is closed.
    StreamReader reader(fd, static_cast<uint64_t>(status.st_size));
    result = read(reader);
  }
  close(fd);
  return result;
}

}  // namespace

StreamWriter::StreamWriter(int fd) : fd_(fd), buffer_(new uint8_t[kWriteBufferSize]) {}
// Writes nothing: without Finish, bytes still in the buffer are lost and the stream has no end
// record.
StreamWriter::~StreamWriter() = default;

// Writes at a given offset without touching `offset_`, so Drain, Append and Patch can all use it.
// A short write goes on from where it stopped.
bool StreamWriter::WriteAt(uint64_t offset, const uint8_t* bytes, uint64_t size) {
  uint64_t done = 0;
  while (done < size) {
    ++writes_;
    const ssize_t put = pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    // A write that takes no bytes is treated as a full disk, as repeating it could loop forever.
    if (put <= 0) {
      error = put < 0 ? PosixFailure(errno == ENOSPC ? FileError::kDiskFull : FileError::kWriteFailed, errno,
                                     COMMON_ERROR_LOCATION())
                      : FileError::Make(FileError::kDiskFull, COMMON_ERROR_LOCATION());
      return false;
    }
    done += static_cast<uint64_t>(put);
  }
  // Writeback of what is written starts as it goes, so that the flush at the end waits for
  // little more than the last piece; a hint only, whose failure the flush reports.
  written_end_ = std::max(written_end_, offset + size);
  // Patch also writes behind the end; the maximum above keeps `written_end_` from falling back, so
  // this subtraction does not wrap.
  if (written_end_ - writeback_from_ >= kWritebackStep) {
    (void)sync_file_range(fd_, static_cast<off_t>(writeback_from_), static_cast<off_t>(written_end_ - writeback_from_),
                          SYNC_FILE_RANGE_WRITE);
    writeback_from_ = written_end_;
  }
  return true;
}

// The buffer holds the last `buffered_` bytes of the stream, so it belongs at `offset_ -
// buffered_`. `offset_` counts them already and does not change here.
bool StreamWriter::Drain() {
  if (buffered_ == 0) return true;
  if (!WriteAt(offset_ - buffered_, buffer_.get(), buffered_)) return false;
  buffered_ = 0;
  return true;
}

// A failure is lasting: once the error slot is set, each later Append and Patch returns false, so
// callers may notice it at the next step without losing the cause.
bool StreamWriter::Append(const void* bytes, uint64_t size) {
  if (HasPendingFailure()) return false;
  const auto* in = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    // A full buffer is drained only when more bytes come, which leaves the latest ones in memory
    // where Patch can change them without a write.
    if (buffered_ == kWriteBufferSize && !Drain()) return false;
    if (buffered_ == 0 && size >= kWriteBufferSize) {
      // A piece as long as the buffer goes to the file as it is.
      if (!WriteAt(offset_, in, size)) return false;
      offset_ += size;
      return true;
    }
    const uint64_t piece = std::min<uint64_t>(size, kWriteBufferSize - buffered_);
    std::memcpy(buffer_.get() + buffered_, in, piece);
    buffered_ += piece;
    offset_ += piece;
    in += piece;
    size -= piece;
  }
  return true;
}

bool StreamWriter::Patch(uint64_t offset, const void* bytes, uint64_t size) {
  if (HasPendingFailure()) return false;
  // Only bytes already appended can be patched. The second test subtracts, so that `offset + size`
  // cannot wrap.
  if (offset > offset_ || size > offset_ - offset) {
    error = FileError::Make(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
    return false;
  }
  const auto* in = static_cast<const uint8_t*>(bytes);
  const uint64_t buffer_start = offset_ - buffered_;
  if (offset < buffer_start) {
    // A patch may straddle the file and the buffer. At an `offset_` of 100 with 4 bytes buffered,
    // the buffer starts at 96; 8 bytes at 92 go half to the file at 92 and half into the buffer's
    // first 4 bytes.
    const uint64_t written = std::min(size, buffer_start - offset);
    if (!WriteAt(offset, in, written)) return false;
    offset += written;
    in += written;
    size -= written;
  }
  if (size != 0) std::memcpy(buffer_.get() + (offset - buffer_start), in, size);
  return true;
}

// Comes first, as the reader expects the magic at byte 0. For each entry then follow BeginEntry,
// its chunks and EndEntry, and Finish closes the stream.
Common::Error StreamWriter::Begin() {
  if (!Append(kMagic, kMagicSize)) return error;
  return Common::Success;
}

Common::Error StreamWriter::BeginEntry(const std::u16string& relative_path) {
  // Refused before anything is appended and outside the error slot, so the writer stays usable.
  // Only the length is checked here: the caller must pass names that SplitPath accepts, or the
  // stream can't be read back.
  if (relative_path.empty() || relative_path.size() > kMaxPathUnits) {
    return Common::Error(kMalformedCode, "An entry path is empty or too long for the folder stream.",
                         COMMON_ERROR_LOCATION());
  }
  std::string header(5 + 2 * relative_path.size(), '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(header.data());
  bytes[0] = kEntryKind;
  PutLe(bytes + 1, relative_path.size(), 4);
  for (size_t i = 0; i < relative_path.size(); ++i) PutLe(bytes + 5 + 2 * i, relative_path[i], 2);
  if (!Append(bytes, header.size())) return error;
  return Common::Success;
}

// A chunk of 33 bytes: the type, the size 24, then the modification time at 9 and the access time
// at 21, the order in which ReadTimes takes them. Not for a hard link, whose entry may hold no
// other chunk.
Common::Error StreamWriter::EntryTimes(const struct stat& status) {
  uint8_t chunk[9 + kTimesSize];
  chunk[0] = kTimesChunk;
  PutLe(chunk + 1, kTimesSize, 8);
  const timespec* times[2] = {&status.st_mtim, &status.st_atim};
  for (int i = 0; i < 2; ++i) {
    PutLe(chunk + 9 + 12 * i, static_cast<uint64_t>(static_cast<int64_t>(times[i]->tv_sec)), 8);
    PutLe(chunk + 17 + 12 * i, static_cast<uint64_t>(times[i]->tv_nsec), 4);
  }
  if (!Append(chunk, sizeof chunk)) return error;
  return Common::Success;
}

// Must be the only call between BeginEntry and EndEntry, since ReadHardLink expects the closing
// byte right after the path. The target "a/b" gives a size of 10 and a chunk of 19 bytes.
Common::Error StreamWriter::HardLink(const std::u16string& target_path) {
  if (target_path.empty() || target_path.size() > kMaxPathUnits) {
    return Common::Error(kMalformedCode, "A hard link's path is empty or too long for the folder stream.",
                         COMMON_ERROR_LOCATION());
  }
  std::string chunk(13 + 2 * target_path.size(), '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(chunk.data());
  bytes[0] = kHardLinkChunk;
  PutLe(bytes + 1, 4 + 2 * target_path.size(), 8);
  PutLe(bytes + 9, target_path.size(), 4);
  for (size_t i = 0; i < target_path.size(); ++i) PutLe(bytes + 13 + 2 * i, target_path[i], 2);
  if (!Append(bytes, chunk.size())) return error;
  return Common::Success;
}

// Also where a failure to fill in the last chunk's size comes to light, since the chunk writer's
// destructor can return nothing. The entry is counted only once its closing byte is accepted.
Common::Error StreamWriter::EndEntry() {
  const uint8_t end = 0;
  if (!Append(&end, 1)) return error;
  ++entries_;
  return Common::Success;
}

Common::Error StreamWriter::Finish() {
  uint8_t end[9];
  end[0] = kEndKind;
  PutLe(end + 1, entries_, 8);
  // The end record may still sit in the buffer after Append, so Drain must come before the flush.
  if (!Append(end, sizeof end) || !Drain()) return error;
  if (fsync(fd_) != 0) return PosixFailure(FileError::kWriteFailed, errno, COMMON_ERROR_LOCATION());
  return Common::Success;
}

// The size is written as 0 and replaced when the returned writer is destroyed. `type` must not be
// 0, which the reader takes for the entry's end. Null means the failure is in the error slot.
std::unique_ptr<ChunkWriter> StreamWriter::NewChunk(uint8_t type) {
  uint8_t header[9];
  header[0] = type;
  PutLe(header + 1, 0, 8);
  if (!Append(header, sizeof header)) return nullptr;
  return std::make_unique<StreamChunkWriter>(*this, offset_ - 8);
}

Common::Error RestoreFolderStream(const std::string& stream_path, const std::string& folder,
                                  OperationCallback* callback, RestoreFlush flush) {
  DiskTree tree(folder, flush == RestoreFlush::kNone ? RestoreFlags::kNoFlush : 0);
  return OverStreamFile(stream_path, [&](StreamReader& reader) { return RestoreEntries(reader, tree, callback); });
}

// Runs the same loop as a restore, so parents, link targets and name clashes are checked and
// payloads go through the engine, unlike in CheckFolderStream.
Common::Error VerifyFolderStream(const std::string& stream_path, OperationCallback* callback) {
  CheckTree tree;
  return OverStreamFile(stream_path, [&](StreamReader& reader) { return RestoreEntries(reader, tree, callback); });
}

Common::Error CheckFolderStream(const std::string& stream_path, uint64_t& entries) {
  return OverStreamFile(stream_path, [&](StreamReader& reader) { return CheckEntries(reader, entries); });
}

bool LocalFolderPath(const std::string& location, std::string& folder) {
  std::string path;
  if (location.rfind('/', 0) == 0) {
    path = location;
  } else if (location.rfind("file:", 0) == 0) {
    std::string rest = location.substr(5);
    if (rest.rfind("//", 0) == 0) {
      const size_t end = rest.find('/', 2);
      const std::string host = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
      if (!host.empty() && host != "localhost") return false;
      rest = end == std::string::npos ? std::string() : rest.substr(end);
    }
    try {
      // Only the file: form is decoded; a plain path is taken literally.
      path = UriUtils::DecodeSymbols(rest);
    } catch (const Common::Error&) {
      return false;
    }
  }
  // Checked after the decoding, which may bring in characters that the location did not show.
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return false;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  folder = path;
  return true;
}

// The rule SplitPath applies to each part of a path, here for a single name in local encoding.
bool IsEntryName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace FolderStream
