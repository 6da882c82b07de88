// The chunk-stream fuzz property: an item restored from the input's chunks, backed up and
// restored again elsewhere is the same item, and nothing appears outside the two targets.
//
// Input: one byte n (the name's length, at most kMaxName), n name bytes (each one UTF-16 unit),
// then chunks, each a type byte, a u32 payload length and the payload (cut at the input's end).
#pragma once
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/file/unix/posix_backup.h"
#include "core/file/unix/posix_dir.h"
#include "fuzz/chunk_stream_memory.h"
#include "fuzz/stream_fuzz_support.h"

namespace ChunkStreamFuzz {

// Turns a byte string into a name and chunks, restores an item from them under root/a, backs that
// item up into memory and restores the backup under root/b. When the first restore fails, the
// property holds if at most a directory is left behind; when it succeeds, the backup and the
// second restore must succeed too. The two items are compared through the records Describe reads
// from the file system. A sentinel file beside the two folders is examined after each restore, so
// a write that strays into the root is noticed.
inline constexpr size_t kMaxName = 32;
inline constexpr size_t kMaxChunks = 64;
inline constexpr const char* kSentinel = "sentinel";
inline constexpr const char* kSentinelText = "outside";

struct Input {
  std::u16string name;
  std::vector<ChunkStreamMemory::Chunk> chunks;
};

// Takes any bytes, since every read is bounded by `size`. The bytes 01 61 05 02 00 00 00 68 69
// give the name "a" and one chunk of type 5 with the payload "hi". A name length above kMaxName is
// cut, and the rest is not skipped: with 200, 32 bytes become the name and the next 168 are read
// as chunks.
inline Input Parse(const uint8_t* data, size_t size) {
  Input input;
  size_t at = 0;
  if (size == 0) return input;
  const size_t name_length = std::min<size_t>(data[at++], kMaxName);
  for (size_t i = 0; i < name_length && at < size; ++i) input.name.push_back(static_cast<char16_t>(data[at++]));
  while (at < size && input.chunks.size() < kMaxChunks) {
    ChunkStreamMemory::Chunk chunk;
    chunk.type = data[at++];
    uint32_t length = 0;
    // The lowest byte comes first, so 00 01 00 00 is 256. Length bytes past the end count as 0, so
    // a lone last type byte still makes a chunk with an empty payload.
    for (int i = 0; i < 4 && at < size; ++i) length |= static_cast<uint32_t>(data[at++]) << (8 * i);
    const size_t taken = std::min<size_t>(length, size - at);
    chunk.payload.assign(reinterpret_cast<const char*>(data + at), taken);
    at += taken;
    input.chunks.push_back(std::move(chunk));
  }
  return input;
}

// Writes the form Parse reads. Parse gives the same name and chunks back as long as the name has
// at most kMaxName bytes, there are at most kMaxChunks chunks and each payload's size fits in 32
// bits.
inline std::string Encode(const std::string& name, const std::vector<ChunkStreamMemory::Chunk>& chunks) {
  std::string out(1, static_cast<char>(name.size()));
  out += name;
  for (const auto& chunk : chunks) {
    out.push_back(static_cast<char>(chunk.type));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(chunk.payload.size() >> (8 * i)));
    out += chunk.payload;
  }
  return out;
}

// What a check compares of one item.
struct Item {
  bool exists = false;
  mode_t type = 0;
  mode_t permissions = 0;
  uid_t user = 0;
  gid_t group = 0;
  dev_t device = 0;
  off_t size = 0;
  uint64_t modified_ms = 0;
  std::string content;
  std::string link;
  std::vector<std::pair<std::string, std::string>> attributes;
};

inline Item Describe(const std::string& path) {
  Item item;
  struct stat status;
  // lstat describes a symbolic link itself and not what it points to. A path that cannot be
  // examined gives the default Item, with `exists` false.
  if (lstat(path.c_str(), &status) != 0) return item;
  item.exists = true;
  item.type = status.st_mode & S_IFMT;
  item.permissions = status.st_mode & 07777;
  item.user = status.st_uid;
  item.group = status.st_gid;
  // The device number has a meaning for device nodes alone, and the size of a directory depends on
  // the file system, so other kinds get 0 and compare equal.
  item.device = S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? status.st_rdev : 0;
  item.size = S_ISREG(status.st_mode) ? status.st_size : 0;
  // Nanoseconds are cut to whole milliseconds: 1 s and 999999999 ns give 1999. A time before 1970
  // wraps around in the unsigned arithmetic, which still serves a comparison for equality.
  item.modified_ms = static_cast<uint64_t>(status.st_mtim.tv_sec) * 1000 + static_cast<uint64_t>(status.st_mtim.tv_nsec) / 1000000;
  if (S_ISREG(status.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    item.content = bytes.str();
  }
  if (S_ISLNK(status.st_mode)) {
    char target[8192];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length > 0) item.link.assign(target, static_cast<size_t>(length));
  }
  const ssize_t listed = llistxattr(path.c_str(), nullptr, 0);
  if (listed > 0) {
    std::string names(static_cast<size_t>(listed), '\0');
    const ssize_t again = llistxattr(path.c_str(), names.data(), names.size());
    // The list holds names that each end in a 0 byte: for "user.a" and "user.b" `at` goes 0, 7,
    // 14. If the second call returns another length than the first, the loop does not run and no
    // attributes are recorded.
    for (size_t at = 0; again == listed && at < names.size();) {
      const std::string name(names.c_str() + at);
      at += name.size() + 1;
      char value[65536];
      const ssize_t length = lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
      item.attributes.emplace_back(name, length < 0 ? std::string("?") : std::string(value, static_cast<size_t>(length)));
    }
    // The system promises no order for the names, so they are sorted before two items are
    // compared.
    std::sort(item.attributes.begin(), item.attributes.end());
  }
  return item;
}

using StreamFuzzSupport::Listing;

// `root` is an existing folder of its own for the check (a tmpfs folder in the fuzz target).
// `restored`, when given, tells whether the first restore succeeded.
inline bool RestoreBackupRestoreAgrees(const uint8_t* data, size_t size, const std::string& root, std::string& why,
                                       bool* restored = nullptr) {
  const Input input = Parse(data, size);
  const std::string first_folder = root + "/a";
  const std::string second_folder = root + "/b";
  const std::string sentinel = root + "/" + kSentinel;
  std::error_code ignored;
  std::filesystem::remove_all(first_folder, ignored);
  std::filesystem::remove_all(second_folder, ignored);
  // create_directory returns false for a folder that already exists, so leftovers that remove_all
  // could not delete end the run here and are not taken for restored entries.
  if (!std::filesystem::create_directory(first_folder, ignored) ||
      !std::filesystem::create_directory(second_folder, ignored)) {
    why = "cannot make the target folders";
    return false;
  }
  if (!std::filesystem::exists(sentinel)) std::ofstream(sentinel) << kSentinelText;

  const auto outside_unchanged = [&]() {
    // The comparison depends on order, so these names must stand in the order in which Listing
    // returns them.
    const std::vector<std::string> expected{"a", "b", kSentinel};
    if (Listing(root) != expected) {
      why = "something appeared beside the targets";
      return false;
    }
    const Item kept = Describe(sentinel);
    if (kept.type != S_IFREG || kept.content != kSentinelText) {
      why = "the file outside the targets changed";
      return false;
    }
    return true;
  };

  ChunkStreamMemory::Callback callback(0);
  const std::u16string name = input.name.c_str();  // up to a 0 unit
  posix_dir first(first_folder);
  ChunkStreamMemory::Source source(input.chunks);
  const RestoreContext restore{&source, &callback, 0};
  const Common::Error restored_item = PosixRestoreFile(&first, first.GetFullPath(), name.c_str(), restore);
  // Set before the later checks, so the caller learns the result even when the property fails. It
  // stays untouched if the target folders cannot be made.
  if (restored != nullptr) *restored = restored_item.IsSuccess();
  if (!outside_unchanged()) return false;
  const std::vector<std::string> first_listing = Listing(first_folder);
  if (first_listing.size() > 1) {
    why = "the first restore made more than one entry";
    return false;
  }
  if (restored_item.IsFailure()) {
    // A failed item is removed again, unless it is a directory.
    if (!first_listing.empty() && Describe(first_folder + "/" + first_listing[0]).type != S_IFDIR) {
      why = "a failed item was left behind";
      return false;
    }
    return true;
  }
  if (first_listing.size() != 1) {
    why = "a successful restore made nothing";
    return false;
  }
  const std::string item_name = first_listing[0];
  const Item original = Describe(first_folder + "/" + item_name);

  ChunkStreamMemory::Sink sink;
  const BackupContext backup{&sink, nullptr, 0};
  std::unique_ptr<i_dir::iterator> entry(first.GetIterator(name.c_str()));
  if (entry == nullptr) {
    why = "the restored item cannot be examined";
    return false;
  }
  std::unique_ptr<file_identifier> identifier(entry->GetIdentifier());
  const Common::Error backed_up = PosixBackupFile(&first, identifier.get(), backup);
  if (backed_up.IsFailure()) {
    why = "the backup failed: " + Common::Error::GetDescriptionUtf8(backed_up);
    return false;
  }

  posix_dir second(second_folder);
  // The second restore gets the chunks without their `buffers`, like the chunks from Parse, which
  // fills just the type and the payload.
  for (auto& chunk : sink.chunks) chunk.buffers.clear();
  ChunkStreamMemory::Source again(sink.chunks);
  const RestoreContext restore_again{&again, &callback, 0};
  const Common::Error second_result = PosixRestoreFile(&second, second.GetFullPath(), name.c_str(), restore_again);
  if (second_result.IsFailure()) {
    why = "the backup does not restore: " + Common::Error::GetDescriptionUtf8(second_result);
    return false;
  }
  if (!outside_unchanged()) return false;
  if (Listing(second_folder) != first_listing) {
    why = "the second restore made other entries";
    return false;
  }
  const Item copy = Describe(second_folder + "/" + item_name);
  // Directories and symbolic links are exempt from the comparison of modification times below;
  // their times are still recorded by Describe.
  const bool timed = original.type != S_IFDIR && original.type != S_IFLNK;
  const std::pair<bool, const char*> checks[] = {
      {copy.type == original.type, "kind"},
      {copy.permissions == original.permissions || original.type == S_IFLNK, "mode"},
      {copy.user == original.user && copy.group == original.group, "owner"},
      {copy.device == original.device, "device numbers"},
      {copy.size == original.size, "size"},
      {copy.content == original.content, "content"},
      {copy.link == original.link, "link target"},
      {copy.attributes == original.attributes, "attributes"},
      {!timed || copy.modified_ms == original.modified_ms, "modification time"},
  };
  for (const auto& [agrees, what] : checks) {
    if (!agrees) {
      why = std::string("the two restores differ in ") + what;
      return false;
    }
  }
  return true;
}

}  // namespace ChunkStreamFuzz
