// Restore engine of the chunk stream: chunk handling, content copies, creation of the item and
// the finishing steps (attributes, times, owner, permissions, flags).
#include "core/file/backup.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/common/file_object.h"
#include "core/common/random_bytes.h"
#include "core/common/safe_assert.h"
#include "core/file/dir_helpers.h"

namespace RestoreHelpers {
namespace {

constexpr uint32_t kDirectoryAttribute = 0x10;
constexpr uint32_t kUnknown = 0xFFFFFFFF;
constexpr uint64_t kBlockSize = 16384;
constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();
// Permission bits a restore applies: the mode's type bits are the item's kind.
constexpr uint32_t kPermissionBits = 07777;
// Nodes whose record gives no mode.
constexpr uint32_t kDefaultNodeMode = 0600;
// A new regular file, before its record's mode is applied.
constexpr uint32_t kNewFilePermissions = 0644;
// Staged files are this prefix and 16 random hex digits; a name found taken is drawn again, this
// many times in all.
constexpr const char16_t* kStagingPrefix = u".restore-";
constexpr int kStagingAttempts = 16;

uint16_t Le16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint32_t Le32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint64_t Le64(const uint8_t* bytes) { return Le32(bytes) | static_cast<uint64_t>(Le32(bytes + 4)) << 32; }

Common::Error Fail(uint32_t code, const Common::ErrorLocation& location) { return FileError::Make(code, location); }

// Reads exactly `size` bytes; a failure of the payload is moved into the target.
bool ReadExactly(i_file& payload, void* buffer, uint64_t size, RestoreTarget& target) {
  Read(payload, buffer, size);
  if (!payload.HasPendingFailure()) return true;
  target.Error = TakeFileObjectError(payload);
  return false;
}

// Moves the directory's pending error into the target; true when it was success or `tolerated`
// (0 tolerates nothing), which then leaves success in the target.
bool TakeDirectoryError(RestoreTarget& target, uint32_t tolerated) {
  target.Error = TakeFileObjectError(*target.Dir);
  if (target.Error.IsSuccess() || (tolerated != 0 && target.Error.GetCode() == tolerated)) {
    target.Error = Common::Success;
    return true;
  }
  return false;
}

// The kind of what stands at the target's name, links not followed; kUnknown when nothing does
// or the directory cannot say.
uint32_t ExistingType(RestoreTarget& target) {
  auto* dir = dynamic_cast<i_dir*>(target.Dir);
  if (dir == nullptr) return kUnknown;
  std::unique_ptr<i_dir::iterator> entry(dir->GetIterator(target.Name));
  if (entry == nullptr) {
    (void)TakeFileObjectError(*dir);
    return kUnknown;
  }
  const uint32_t type = entry->GetType();
  return entry->HasPendingFailure() ? kUnknown : type;
}

// True when the item exists with `kind`; with another kind the item fails.
bool Confirm(RestoreTarget& target, uint32_t kind) {
  if (target.Kind == kind) return true;
  target.Error = Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION_AT(
                                                    Common::Detail::SourceFileConstant(__FILE__), "MayCreate", __LINE__));
  return false;
}

// A fresh staging name: one entry name that no item name predicts.
std::u16string StagingName() {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  uint8_t random[8];
  (void)Common::ReadRandomBytes(random, sizeof random);
  std::u16string name(kStagingPrefix);
  for (uint8_t byte : random) {
    name.push_back(kDigits[byte >> 4]);
    name.push_back(kDigits[byte & 0xF]);
  }
  return name;
}

// A new file under a staging name, never an entry that exists: a name someone else holds is
// passed over for another one.
ro_file* CreateStaged(RestoreTarget& target) {
  for (int attempt = 1;; ++attempt) {
    std::u16string name = StagingName();
    NewFileRequest request{MakeRequestTag("CNEW"), name.c_str(), kNewFilePermissions, 0, nullptr};
    target.Dir->IOCTL(&request);
    const bool taken = target.Dir->error.GetCode() == FileError::kExists;
    if (request.file != nullptr || !taken || attempt == kStagingAttempts) {
      if (request.file != nullptr) target.StagedName = std::move(name);
      return request.file;
    }
    (void)TakeFileObjectError(*target.Dir);
  }
}

// Removes a staged file not renamed yet; what stands at the item's name stays.
void RemoveStaged(RestoreTarget& target) {
  if (target.StagedName.empty()) return;
  target.Dir->Remove(target.StagedName.c_str());
  (void)TakeFileObjectError(*target.Dir);
  target.StagedName.clear();
}

// A regular file. What stands at the name must be a regular file itself, or nothing; the item
// is made as a new file that replaces it when the item completes.
bool MayCreate(RestoreTarget& target) {
  if (target.Kind != RestoreTarget::kUnset) return Confirm(target, EntryType::kRegular);
  const uint32_t existing = ExistingType(target);
  if (existing != kUnknown && existing != EntryType::kRegular) {
    target.Error = Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
    return false;
  }
  target.FileTarget.reset(CreateStaged(target));
  const bool result = TakeDirectoryError(target, 0);
  const ro_file* FileTarget = target.FileTarget.get();  // the name the check reports
  COMMON_SAFE_ASSERT((FileTarget != 0) == result);
  if (!result) {
    target.FileTarget.reset();
    RemoveStaged(target);
    return false;
  }
  target.Kind = EntryType::kRegular;
  return true;
}

// Where the item stands now: its staged name until it is renamed, else its own.
const char16_t* CurrentName(const RestoreTarget& target) {
  return target.StagedName.empty() ? target.Name : target.StagedName.c_str();
}

// A directory; an existing one is reused, anything else at the name fails the item.
bool MayCreate(RestoreTarget& target, uint32_t kind) {
  if (target.Kind != RestoreTarget::kUnset) return Confirm(target, kind);
  target.Dir->CreateDir(target.Name, nullptr);
  const bool existed = target.Dir->error.GetCode() == FileError::kExists;
  if (!TakeDirectoryError(target, FileError::kExists)) return false;
  if (existed && ExistingType(target) != EntryType::kDirectory) {
    target.Error = Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
    return false;
  }
  target.Kind = kind;
  return true;
}

// A device node, FIFO or socket of `kind` (1..4).
bool MayCreate(RestoreTarget& target, uint32_t kind, uint32_t mode, uint32_t major, uint32_t minor) {
  if (target.Kind != RestoreTarget::kUnset) return Confirm(target, kind);
  const uint32_t permissions = mode == kUnknown ? kDefaultNodeMode : (mode & kPermissionBits);
  target.Dir->CreateDeviceNode(target.Name, kind, permissions, major, minor);
  if (!TakeDirectoryError(target, 0)) return false;
  target.Kind = kind;
  return true;
}

// A symbolic link to `link_target`.
bool MayCreate(RestoreTarget& target, const char16_t* link_target) {
  if (target.Kind != RestoreTarget::kUnset) return Confirm(target, EntryType::kSymbolicLink);
  target.Dir->CreateSymLink(target.Name, link_target);
  if (!TakeDirectoryError(target, 0)) return false;
  target.Kind = EntryType::kSymbolicLink;
  return true;
}

struct NameTimesRequest {
  uint64_t tag;
  const char16_t* name;
  uint64_t modification;
  uint64_t creation;
  uint64_t access;
};

struct FileTimesRequest {
  uint64_t tag;
  uint64_t modification;
  uint64_t creation;
  uint64_t access;
};

// Access and modification time become `first` (or `second` when `first` is 0), unless `third`
// names the access time.
void SetTimes(RestoreTarget& target, uint64_t first, uint64_t second, uint64_t third) {
  if (target.Error.IsFailure()) return;
  const uint64_t modification = first != 0 ? first : second;
  const uint64_t access = third != 0 ? third : modification;
  if (target.FileTarget == nullptr) {
    NameTimesRequest request{MakeRequestTag("STME"), target.Name, modification, second, access};
    target.Dir->IOCTL(&request);
    (void)TakeDirectoryError(target, FileError::kNotSupported);
    return;
  }
  FileTimesRequest request{MakeRequestTag("SFTM"), modification, second, access};
  file_object& file = *target.FileTarget;
  file.IOCTL(&request);
  target.Error = TakeFileObjectError(file);
}

struct FileOwnerRequest {
  uint64_t tag;
  uint32_t user;
  uint32_t group;
};

struct FileModeRequest {
  uint64_t tag;
  uint32_t mode;
  uint32_t padding;
};

// Owner, then permission bits (a new owner may clear set-id bits), each skipped while a failure
// is pending; 0x4000e is tolerated. A regular file gets them through its open file, anything
// else by name.
void SetOwnerAndPermissions(RestoreTarget& target, uint32_t user, uint32_t group, uint32_t mode) {
  if (target.FileTarget == nullptr) {
    if (target.Error.IsSuccess()) {
      target.Dir->SetUnixOwner(target.Name, user, group);
      (void)TakeDirectoryError(target, FileError::kNotSupported);
    }
    // An unknown mode is left alone: chmod would read it as every permission bit.
    if (target.Error.IsSuccess() && mode != kUnknown) {
      target.Dir->SetUnixPermissions(target.Name, mode & kPermissionBits);
      (void)TakeDirectoryError(target, FileError::kNotSupported);
    }
    return;
  }
  file_object& file = *target.FileTarget;
  const auto take_file_error = [&target, &file] {
    target.Error = TakeFileObjectError(file);
    if (target.Error.GetCode() == FileError::kNotSupported) target.Error = Common::Success;
  };
  if (target.Error.IsSuccess()) {
    FileOwnerRequest request{MakeRequestTag("SFOW"), user, group};
    file.IOCTL(&request);
    take_file_error();
  }
  if (target.Error.IsSuccess() && mode != kUnknown) {
    FileModeRequest request{MakeRequestTag("SFMD"), mode & kPermissionBits, 0};
    file.IOCTL(&request);
    take_file_error();
  }
}

// Renames a staged regular file over the item's name: what stood there is replaced, never
// written through.
void Commit(RestoreTarget& target) {
  if (target.Error.IsFailure() || target.StagedName.empty()) return;
  target.Dir->Rename(target.StagedName.c_str(), target.Name);
  if (TakeDirectoryError(target, 0)) target.StagedName.clear();
}

// True when the flag word was applied; the outcome never reaches the target.
bool ApplyFlagWord(RestoreTarget& target, uint32_t flags) {
  if (target.FileTarget != nullptr) return SetFileFlags(target.FileTarget.get(), flags).IsSuccess();
  return SetFlagsByName(target.Dir, target.Name, flags).IsSuccess();
}

// The callback's answer to the owner or permission failure in the target. Without a callback
// nobody can allow the item to go missing, so it fails (0).
uint32_t Ask4SecurityWriting(RestoreTarget& target, const RestoreContext& context) {
  if (context.Callback == nullptr) return 0;
  std::u16string path;
  if (auto* dir = dynamic_cast<i_dir*>(target.Dir); dir != nullptr) {
    if (const char16_t* full = dir->GetFullPath(); full != nullptr) path = full;
  }
  path += target.Name;
  Common::Error question = Fail(FileError::kItemRightsFailed, COMMON_ERROR_LOCATION());
  question.SetReason(target.Error);
  return context.Callback->AskOnError(question, path.c_str());
}

bool Cancelled(OperationCallback* callback) { return callback != nullptr && callback->IsCancelled(); }

Common::Error RestorePlainStream(i_file& payload, ro_file& file, int64_t limit, OperationCallback* callback) {
  uint8_t buffer[kBlockSize];
  int64_t total = 0;
  for (;;) {
    if (Cancelled(callback)) return Fail(FileError::kCancelled, COMMON_ERROR_LOCATION());
    const uint64_t wanted = std::min<uint64_t>(static_cast<uint64_t>(limit - total), kBlockSize);
    uint64_t done = 0;
    payload.Read(buffer, wanted, &done);
    if (payload.HasPendingFailure()) return TakeFileObjectError(payload);
    if (done == 0) return Common::Success;
    if (Cancelled(callback)) return Fail(FileError::kCancelled, COMMON_ERROR_LOCATION());
    Write(file, buffer, done);
    if (file.HasPendingFailure()) return TakeFileObjectError(file);
    total += static_cast<int64_t>(done);
    if (callback != nullptr) callback->Progress(done);
    if (total >= limit) return Common::Success;
  }
}

// Copies `length` bytes of the payload to the file in blocks.
Common::Error CopyBlock(i_file& payload, ro_file& file, int64_t length, OperationCallback* callback) {
  uint8_t buffer[kBlockSize];
  while (length > 0) {
    const uint64_t piece = std::min<uint64_t>(static_cast<uint64_t>(length), kBlockSize);
    if (Cancelled(callback)) return Fail(FileError::kCancelled, COMMON_ERROR_LOCATION_AT(
                                                         Common::Detail::SourceFileConstant(__FILE__),
                                                         "RestoreWindowsStream", __LINE__));
    Read(payload, buffer, piece);
    if (payload.HasPendingFailure()) return TakeFileObjectError(payload);
    if (Cancelled(callback)) return Fail(FileError::kCancelled, COMMON_ERROR_LOCATION_AT(
                                                         Common::Detail::SourceFileConstant(__FILE__),
                                                         "RestoreWindowsStream", __LINE__));
    Write(file, buffer, piece);
    if (file.HasPendingFailure()) return TakeFileObjectError(file);
    if (callback != nullptr) callback->Progress(piece);
    length -= static_cast<int64_t>(piece);
  }
  return Common::Success;
}

// Reads and drops `count` bytes of the payload.
Common::Error SkipBytes(i_file& payload, int64_t count, OperationCallback* callback) {
  uint8_t buffer[kBlockSize];
  while (count > 0) {
    if (Cancelled(callback)) return Fail(FileError::kCancelled, COMMON_ERROR_LOCATION_AT(
                                                         Common::Detail::SourceFileConstant(__FILE__),
                                                         "RestoreWindowsStream", __LINE__));
    const uint64_t piece = std::min<uint64_t>(static_cast<uint64_t>(count), kBlockSize);
    Read(payload, buffer, piece);
    if (payload.HasPendingFailure()) return TakeFileObjectError(payload);
    count -= static_cast<int64_t>(piece);
  }
  return Common::Success;
}

// Writes the framed streams of a type-2 payload, which it takes over. Data blocks come in
// ascending order without overlap; the gaps between them stay holes.
Common::Error RestoreWindowsStream(RestoreChunkProcessor& processor, std::unique_ptr<i_file>& holder, ro_file& file,
                                   OperationCallback* callback) {
  const std::unique_ptr<i_file> payload = std::move(holder);
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t current = 0;
  int64_t expected_end = 0;
  for (;;) {
    uint8_t raw[kStreamHeaderSize];
    uint64_t done = 0;
    payload->Read(raw, sizeof raw, &done);
    if (payload->HasPendingFailure()) return TakeFileObjectError(*payload);
    if (done == 0) break;
    if (done < sizeof raw) return Fail(FileError::kReadIncomplete, COMMON_ERROR_LOCATION());
    const StreamHeader header{Le32(raw), Le32(raw + 4), Le64(raw + 8), Le32(raw + 16)};

    Common::Error hook = processor.ProcessWinntStream(*payload, header, callback);
    if (hook.IsSuccess()) continue;
    if (hook.GetCode() != FileError::kNotSupported) return hook;

    int64_t offset = 0;
    int64_t length = 0;
    if (header.id == 1 && header.name_size == 0) {
      if (header.body_size > static_cast<uint64_t>(kMax)) return Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
      length = static_cast<int64_t>(header.body_size);
    } else if (header.id == 9 && header.name_size == 0) {
      if (header.body_size < 8) return Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
      uint8_t raw_offset[8];
      Read(*payload, raw_offset, sizeof raw_offset);
      if (payload->HasPendingFailure()) return TakeFileObjectError(*payload);
      const uint64_t unsigned_offset = Le64(raw_offset);
      if (unsigned_offset > static_cast<uint64_t>(kMax) || header.body_size - 8 > static_cast<uint64_t>(kMax)) {
        return Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
      }
      offset = static_cast<int64_t>(unsigned_offset);
      length = static_cast<int64_t>(header.body_size - 8);
    } else {
      // Another stream, or a named one: skipped by its length.
      if (header.body_size > static_cast<uint64_t>(kMax) - header.name_size) {
        return Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
      }
      Common::Error skipped =
          SkipBytes(*payload, static_cast<int64_t>(header.body_size + header.name_size), callback);
      if (skipped.IsFailure()) return skipped;
      continue;
    }
    // Blocks must ascend without overlap, and the end of one must stay representable.
    if (expected_end > offset || length < 0 || length > kMax - offset) {
      return Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
    }
    expected_end = offset + length;
    if (length == 0) continue;
    if (current < offset) {
      file.SeekCurrent(offset - current);
      if (file.HasPendingFailure()) return TakeFileObjectError(file);
    }
    Common::Error copied = CopyBlock(*payload, file, length, callback);
    if (copied.IsFailure()) return copied;
    current = expected_end;
  }
  if (current < expected_end) {
    // An empty last block: one zero byte gives the file its full size.
    file.SeekCurrent(expected_end - current - 1);
    if (file.HasPendingFailure()) return TakeFileObjectError(file);
    const uint8_t zero = 0;
    Write(file, &zero, 1);
    if (file.HasPendingFailure()) return TakeFileObjectError(file);
  }
  return Common::Success;
}

}  // namespace

RestoreTarget::~RestoreTarget() {
  FileTarget.reset();
  // A regular file only ever has its staged file removed: what stands at the name stays.
  RemoveStaged(*this);
  if (Kind == kUnset || Kind == EntryType::kDirectory || Kind == EntryType::kRegular || Error.IsSuccess()) return;
  Dir->Remove(Name);
  (void)TakeFileObjectError(*Dir);
}

CommonRestoreChunkProcessor::CommonRestoreChunkProcessor(ro_dir* dir, const char16_t* name) noexcept
    : target_(dir, name) {}

Common::Error CommonRestoreChunkProcessor::ProcessWinntStream(i_file&, const StreamHeader&, OperationCallback*) {
  return Fail(FileError::kNotSupported, COMMON_ERROR_LOCATION());
}

Common::Error CommonRestoreChunkProcessor::ProcessChunk(uint8_t type, std::unique_ptr<i_file>& payload,
                                                        const RestoreContext& context) {
  switch (type) {
    case ChunkType::kAttributes: {
      uint8_t raw[4];
      if (!ReadExactly(*payload, raw, sizeof raw, target_)) return target_.Error;
      attributes_ = Le32(raw);
      if ((attributes_ & kDirectoryAttribute) != 0) (void)MayCreate(target_, EntryType::kDirectory);
      return Common::Success;
    }
    case ChunkType::kFlagWord: {
      uint8_t raw[4];
      if (!ReadExactly(*payload, raw, sizeof raw, target_)) return target_.Error;
      flag_word_ = Le32(raw);
      return Common::Success;
    }
    case ChunkType::kTimes: {
      if ((context.Flags & RestoreFlags::kNoTimes) != 0) return Common::Success;
      uint8_t raw[16];
      if (!ReadExactly(*payload, raw, sizeof raw, target_)) return target_.Error;
      first_time_ = Le64(raw);
      second_time_ = Le64(raw + 8);
      return Common::Success;
    }
    case ChunkType::kRecord: {
      uint8_t raw[kRecordHeaderSize];
      if (!ReadExactly(*payload, raw, sizeof raw, target_)) return target_.Error;
      record_size_ = Le32(raw);
      record_kind_ = Le32(raw + 4);
      record_user_ = Le32(raw + 8);
      record_group_ = Le32(raw + 12);
      record_mode_ = Le32(raw + 16);
      // The size field sizes an allocation: nothing longer than a link record can be.
      if (record_size_ > kMaxRecordSize) {
        target_.Error = Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
        return target_.Error;
      }
      std::vector<uint8_t> extra(record_size_ > kRecordHeaderSize ? record_size_ - kRecordHeaderSize : 0);
      if (!extra.empty() && !ReadExactly(*payload, extra.data(), extra.size(), target_)) return target_.Error;
      switch (record_kind_) {
        case 0:
        case 6:
          (void)MayCreate(target_);
          break;
        case EntryType::kCharacterDevice:
        case EntryType::kBlockDevice:
          if (extra.size() < 8) {
            target_.Error = Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
            return target_.Error;
          }
          (void)MayCreate(target_, record_kind_, record_mode_, Le32(extra.data()), Le32(extra.data() + 4));
          break;
        case EntryType::kFifo:
        case EntryType::kSocket:
          (void)MayCreate(target_, record_kind_, record_mode_, 0, 0);
          break;
        case EntryType::kSymbolicLink: {
          // u16 length, the target, its terminating 0: all inside the record.
          const size_t length = extra.size() >= 2 ? Le16(extra.data()) : 0;
          if (extra.size() < 2 + 2 * length + 2 || Le16(extra.data() + 2 + 2 * length) != 0) {
            target_.Error = Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
            return target_.Error;
          }
          std::u16string link_target(length, u'\0');
          for (size_t i = 0; i < length; ++i) link_target[i] = static_cast<char16_t>(Le16(extra.data() + 2 + 2 * i));
          (void)MayCreate(target_, link_target.c_str());
          break;
        }
        case EntryType::kDirectory:
          (void)MayCreate(target_, EntryType::kDirectory);
          break;
        default:
          Common::SafeAssert("!\"What type is it? You shall create this item.\"", __FILE__, __LINE__);
          if (target_.Kind == RestoreTarget::kUnset) (void)MayCreate(target_);
          break;
      }
      return Common::Success;
    }
    case ChunkType::kFramedContent:
    case ChunkType::kContent: {
      if (target_.Kind == RestoreTarget::kUnset && !MayCreate(target_)) return Common::Success;
      if (target_.FileTarget == nullptr) return Common::Success;
      if (type == ChunkType::kContent) {
        target_.Error = RestorePlainStream(*payload, *target_.FileTarget, kNoLimit, context.Callback);
      } else {
        target_.Error = RestoreWindowsStream(*this, payload, *target_.FileTarget, context.Callback);
      }
      if (target_.Error.IsFailure()) return Common::Success;
      if ((context.Flags & RestoreFlags::kNoFlush) == 0) target_.FileTarget->Flush();
      target_.Error = TakeFileObjectError(*target_.FileTarget);
      return Common::Success;
    }
    case ChunkType::kUnsupported:
      if (target_.Kind != RestoreTarget::kUnset) return Common::Success;
      target_.Error = Fail(FileError::kNotSupported, COMMON_ERROR_LOCATION());
      return target_.Error;
    default:
      return Common::Success;
  }
}

Common::Error CommonRestoreChunkProcessor::DoRestore(const RestoreContext& context) {
  if (context.Source == nullptr) {
    target_.Error = Fail(FileError::kNotSupported, COMMON_ERROR_LOCATION());
    return target_.Error;
  }
  for (;;) {
    if (target_.Error.IsFailure()) return target_.Error;
    if (Cancelled(context.Callback)) {
      target_.Error = Fail(FileError::kCancelled, COMMON_ERROR_LOCATION());
      return target_.Error;
    }
    uint8_t type = 0;
    std::unique_ptr<i_file> payload = context.Source->NextChunk(&type);
    if (payload == nullptr) break;
    Common::Error result = ProcessChunk(type, payload, context);
    if (result.IsFailure()) {
      target_.Error = result;
      return result;
    }
  }

  if (target_.Error.IsFailure()) return target_.Error;
  // An item no chunk created becomes an empty regular file.
  if (target_.Kind == RestoreTarget::kUnset && !MayCreate(target_)) return target_.Error;
  if (attributes_ != kUnknown && target_.Error.IsSuccess()) {
    target_.Dir->SetDOSAttributes(CurrentName(target_), attributes_);
    (void)TakeDirectoryError(target_, FileError::kNotSupported);
  }
  if (first_time_ != 0 || second_time_ != 0) SetTimes(target_, first_time_, second_time_, 0);
  if (record_size_ > kRecordHeaderSize - 1) {
    SetOwnerAndPermissions(target_, record_user_, record_group_, record_mode_);
    if (target_.Error.IsFailure()) {
      const uint32_t answer = Ask4SecurityWriting(target_, context);
      if (answer == 2) return Common::Success;  // skipped: what was made is removed with the target
      if (answer == 0) return target_.Error;
      if (answer == 1) Common::SafeAssert("false", __FILE__, __LINE__);
    }
  }
  if (flag_word_ != 0) (void)ApplyFlagWord(target_, flag_word_);
  Commit(target_);
  return target_.Error;
}

}  // namespace RestoreHelpers
