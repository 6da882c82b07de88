// Folder trees for the backuper tests: one of every kind of entry the backuper carries, and a
// line per entry that two trees are compared by.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/chunk_stream_property.h"
#include "tests/support/scratch_dir.h"

namespace BackuperTest {

inline constexpr size_t kDataSize = 40000;
inline constexpr off_t kSparseSize = 1 << 20;
inline constexpr off_t kSparseDataAt = 700000;

// Whether the tree got its extended attribute ("user.note" on "data"); some file systems
// refuse user attributes.
struct Tree {
  bool attribute = false;
};

// In `root` (an empty folder): "empty" (0 bytes), "data" (40000 bytes, mode 0640, a fixed
// modification time, "user.note" = "kept"), "sparse" (1 MiB with 5 bytes at 700000),
// "sub/inner", "sub/deeper/last", "link" -> "data", "fifo" (a FIFO). False when a step fails.
inline bool MakeTree(const std::string& root, Tree& tree) {
  if (!TestSupport::WriteWholeFile(root + "/empty", "")) return false;
  std::string data(kDataSize, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + (i * 7) % 26);
  if (!TestSupport::WriteWholeFile(root + "/data", data)) return false;
  if (chmod((root + "/data").c_str(), 0640) != 0) return false;
  const int sparse = open((root + "/sparse").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (sparse < 0) return false;
  const bool sparse_made = ftruncate(sparse, kSparseSize) == 0 && pwrite(sparse, "hole!", 5, kSparseDataAt) == 5;
  close(sparse);
  if (!sparse_made) return false;
  if (mkdir((root + "/sub").c_str(), 0750) != 0 || mkdir((root + "/sub/deeper").c_str(), 0700) != 0) return false;
  if (!TestSupport::WriteWholeFile(root + "/sub/inner", "inner text")) return false;
  if (!TestSupport::WriteWholeFile(root + "/sub/deeper/last", "last")) return false;
  if (symlink("data", (root + "/link").c_str()) != 0) return false;
  if (mkfifo((root + "/fifo").c_str(), 0600) != 0) return false;
  tree.attribute = setxattr((root + "/data").c_str(), "user.note", "kept", 4, 0) == 0;
  const timespec times[2] = {{1700000000, 250000000}, {1600000000, 125000000}};
  return utimensat(AT_FDCWD, (root + "/data").c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// One line per entry under `root`, in path order: path, kind, mode (not of links), size,
// content, link target, attributes and the modification time in ms (not of folders or links).
inline std::vector<std::string> Lines(const std::string& root) {
  std::vector<std::string> lines;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    const ChunkStreamFuzz::Item item = ChunkStreamFuzz::Describe(path);
    std::string line = path.substr(root.size() + 1) + " type=" + std::to_string(item.type >> 12);
    if (item.type != S_IFLNK) line += " mode=" + std::to_string(item.permissions);
    line += " size=" + std::to_string(item.size) + " content=" + std::to_string(std::hash<std::string>()(item.content));
    line += " link=" + item.link;
    for (const auto& [name, value] : item.attributes) line += " " + name + "=" + value;
    if (item.type != S_IFDIR && item.type != S_IFLNK) line += " mtime=" + std::to_string(item.modified_ms);
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The names in `folder`, sorted.
inline std::vector<std::string> Names(const std::string& folder) { return ChunkStreamFuzz::Listing(folder); }

}  // namespace BackuperTest
