// Chunk stream writer: the common chunks of one item, its content in writer buffers, and the
// buffers passed between writer and sink.
#include "core/file/backup_writer.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/common/file_object.h"
#include "core/common/parameterized_error.h"

namespace {

constexpr uint64_t kBlockSize = 16384;
constexpr uint32_t kUnknown = 0xFFFFFFFF;
constexpr uint32_t kDirectoryAttribute = 0x10;

constexpr Common::ErrorParameterSpec kItemParameters[] = {{"path", Common::ErrorParameterType::kWide},
                                                          {"name", Common::ErrorParameterType::kWide}};
constinit const Common::ParameterizedErrorKind kItemKind("path,name,$module", kItemParameters);

Common::Error Fail(uint32_t code, const Common::ErrorLocation& location) { return FileError::Make(code, location); }

// Shifting instead of copying memory fixes the byte order on every host: 0x01020304 is stored as
// 04 03 02 01.
void PutLe32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutLe64(uint8_t* out, uint64_t value) {
  PutLe32(out, static_cast<uint32_t>(value));
  PutLe32(out + 4, static_cast<uint32_t>(value >> 32));
}

bool Cancelled(OperationCallback* callback) { return callback != nullptr && callback->IsCancelled(); }

// The item record: 20 bytes, then the device numbers or the link target.
Common::Error WriteRecord(ChunkSink& sink, i_dir::iterator& entry, uint32_t type, uint32_t mode) {
  std::u16string target;
  if (type == EntryType::kSymbolicLink) {
    if (const char16_t* link = entry.GetSymLinkTarget(); link != nullptr) target = link;
    // The record keeps the length in two bytes, so 65535 code units is the longest target it can
    // describe. The test stands before WriteChunk, so a longer target fails without a record chunk
    // being opened.
    if (target.size() > 0xFFFF) return Fail(FileError::kItemConflict, COMMON_ERROR_LOCATION());
  }
  uint32_t size = 20;
  if (type == EntryType::kCharacterDevice || type == EntryType::kBlockDevice) size = 28;
  // A link record is the 20 common bytes, a two-byte length, the code units, and two bytes that
  // keep the zero fill of `record`. For the target "a/b" the size is 24 + 2 * 3 = 30: the length
  // is at 20, the units at 22 to 27, and 28 and 29 stay zero.
  if (type == EntryType::kSymbolicLink) size = 24 + 2 * static_cast<uint32_t>(target.size());
  std::string record(size, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(record.data());
  PutLe32(bytes, size);
  PutLe32(bytes + 4, type);
  PutLe32(bytes + 8, entry.GetUnixOwner());
  PutLe32(bytes + 12, entry.GetUnixGroup());
  PutLe32(bytes + 16, mode);
  if (type == EntryType::kCharacterDevice || type == EntryType::kBlockDevice) {
    PutLe32(bytes + 20, entry.GetDeviceMajor());
    PutLe32(bytes + 24, entry.GetDeviceMinor());
  } else if (type == EntryType::kSymbolicLink) {
    bytes[20] = static_cast<uint8_t>(target.size());
    bytes[21] = static_cast<uint8_t>(target.size() >> 8);
    for (size_t i = 0; i < target.size(); ++i) {
      bytes[22 + 2 * i] = static_cast<uint8_t>(target[i]);
      bytes[23 + 2 * i] = static_cast<uint8_t>(target[i] >> 8);
    }
  }
  return BackupDetail::WriteChunk(sink, ChunkType::kRecord, bytes, size);
}

}  // namespace

// The array is not initialised, so whoever fills it must set `size` to the bytes really written
// before submitting it.
raw_data::raw_data(uint64_t bytes) : data(new uint8_t[bytes]), size(bytes), capacity(bytes) {}

std::unique_ptr<raw_data> ChunkWriter::AllocateBuffer(uint64_t bytes) {
  try {
    return std::make_unique<raw_data>(bytes);
  } catch (const std::bad_alloc&) {
    // Callers test for null and turn it into kOutOfMemory, so the exception does not leave the
    // writer.
    return nullptr;
  }
}

namespace BackupDetail {

Common::Error WriteChunk(ChunkSink& sink, uint8_t type, const void* payload, uint64_t size) {
  std::unique_ptr<ChunkWriter> writer = sink.NewChunk(type);
  if (writer == nullptr) return TakeFileObjectError(sink);
  std::unique_ptr<raw_data> buffer = writer->AllocateBuffer(size);
  if (buffer == nullptr) return Fail(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
  // An empty payload may come with a null pointer, which must not reach memcpy even for zero
  // bytes.
  if (size != 0) std::memcpy(buffer->Payload(), payload, size);
  // An overriding AllocateBuffer may return more room than was asked for, so the payload length is
  // set here explicitly.
  buffer->size = size;
  writer->Submit(buffer);
  buffer.reset();
  if (writer->HasPendingFailure()) return TakeFileObjectError(*writer);
  return Common::Success;
}

}  // namespace BackupDetail

// A short read is not the end; only a read of 0 bytes is. With full reads, 40000 bytes of content
// go out as 16384, 16384 and 7232, and Progress gets 16384, 32768 and 40000. Empty content returns
// success without any Submit, leaving the caller's open chunk empty.
Common::Error BackupPlainStream(i_file& content, ChunkWriter& writer, const BackupContext& context) {
  uint64_t total = 0;
  for (;;) {
    if (Cancelled(context.Callback)) return Fail(FileError::kCancelled, COMMON_ERROR_LOCATION());
    // A new buffer is needed in each round, because Submit may have taken the previous one.
    std::unique_ptr<raw_data> buffer = writer.AllocateBuffer(kBlockSize);
    if (buffer == nullptr) return Fail(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
    uint64_t done = 0;
    content.Read(buffer->Payload(), kBlockSize, &done);
    if (content.HasPendingFailure()) return TakeFileObjectError(content);
    if (done == 0) return Common::Success;
    buffer->size = done;
    // Reading can take long, so cancellation is tested again; the block just read is then dropped
    // instead of submitted.
    if (Cancelled(context.Callback)) return Fail(FileError::kCancelled, COMMON_ERROR_LOCATION());
    writer.Submit(buffer);
    buffer.reset();
    if (writer.HasPendingFailure()) return TakeFileObjectError(writer);
    total += done;
    if (context.Callback != nullptr) context.Callback->Progress(total);
  }
}

namespace BackupDetail {

Common::Error WriteItemChunks(i_dir::iterator& entry, const BackupContext& context, const ContentWriter& content) {
  if (context.Sink == nullptr) return Fail(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
  ChunkSink& sink = *context.Sink;
  const uint32_t type = entry.GetType();
  uint32_t attributes = entry.GetDOSAttributes();
  // An unknown word must be replaced before it is used: 0xFFFFFFFF has the directory bit set, so
  // the test below would withhold the times from every such item.
  if (attributes == kUnknown) attributes = type >= EntryType::kDirectory ? kDirectoryAttribute : 0;
  const bool content_only = (context.Flags & BackupFlags::kContentOnly) != 0;

  if (!content_only) {
    uint8_t word[4];
    PutLe32(word, attributes);
    if (Common::Error e = WriteChunk(sink, ChunkType::kAttributes, word, 4); e.IsFailure()) return e;
  }
  if (content) {
    if (Common::Error copied = content(sink); copied.IsFailure()) return copied;
  }
  // With kContentOnly set and no content writer, the item succeeds without writing a chunk.
  if (content_only) return Common::Success;

  // Directories get no times.
  if ((attributes & kDirectoryAttribute) == 0) {
    const uint64_t modification = entry.GetModificationTime();
    const uint64_t creation = entry.GetCreationTime();
    // One known time is enough for the chunk; the other is then written as 0.
    if (modification != 0 || creation != 0) {
      uint8_t times[16];
      PutLe64(times, modification);
      PutLe64(times + 8, creation);
      if (Common::Error e = WriteChunk(sink, ChunkType::kTimes, times, 16); e.IsFailure()) return e;
    }
  }
  const uint32_t mode = entry.GetUnixMode();
  const bool special = type >= EntryType::kCharacterDevice && type <= EntryType::kSymbolicLink;
  // Device numbers and link targets travel only in the record, so these types get one even when
  // the mode is unknown, with 0xFFFFFFFF in the mode field. Other items with an unknown mode get
  // none. The range test for `special` depends on the numeric order of the EntryType values.
  if (special || mode != kUnknown) return WriteRecord(sink, entry, type, mode);
  return Common::Success;
}

}  // namespace BackupDetail

Common::Error CommonBackupFile(i_file* content, i_dir::iterator* entry, const BackupContext& context) {
  if (entry == nullptr) return Fail(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
  if (context.Sink == nullptr) return Fail(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
  BackupDetail::ContentWriter plain;
  if (content != nullptr) {
    // Capturing by reference is enough, since the function runs only inside the WriteItemChunks
    // call below, while `content` and `context` are still alive.
    plain = [content, &context](ChunkSink& sink) {
      std::unique_ptr<ChunkWriter> writer = sink.NewChunk(ChunkType::kContent);
      if (writer == nullptr) return TakeFileObjectError(sink);
      Common::Error copied = BackupPlainStream(*content, *writer, context);
      // Destroying the writer ends chunk 4 before WriteItemChunks opens the chunk for the times or
      // the record.
      writer.reset();
      return copied;
    };
  }
  return BackupDetail::WriteItemChunks(*entry, context, plain);
}

Common::Error CommonBackupFile(i_dir* dir, const file_identifier* entry, const BackupContext& context) {
  std::unique_ptr<i_dir::iterator> item(entry != nullptr ? dir->GetIterator(entry) : dir->GetSelfIterator());
  if (item == nullptr) return TakeFileObjectError(*dir);
  const uint32_t type = item->GetType();
  std::unique_ptr<i_file> content;
  // Content is opened only for a named entry, never for the directory itself. When it stays null,
  // the call below passes no content writer and chunk 4 is left out.
  if (entry != nullptr && (type == EntryType::kRegular || type == 6) &&
      (context.Flags & BackupFlags::kNoContent) == 0) {
    content.reset(dir->OpenFile(item.get(), true));
    if (content == nullptr) return TakeFileObjectError(*dir);
  }
  Common::Error result = CommonBackupFile(content.get(), item.get(), context);
  if (result.IsFailure()) {
    const char16_t* path = dir->GetFullPath();
    Common::Error wrapped = kItemKind.Make(FileError::kItemWriteFailed, FileError::GetText(FileError::kItemWriteFailed),
                                           {path, item->GetName()}, COMMON_ERROR_LOCATION());
    // The first failure is kept as the reason, so a caller can still tell a cancellation from a
    // failed write below the item error.
    wrapped.SetReason(result);
    result = wrapped;
  }
  DeleteOwnedObject(content);
  return result;
}
