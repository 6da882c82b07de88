// A description of a folder tree by all that a backup and its restore must keep, one line per
// entry, so that two trees compare as two vectors of lines.
//
//   EXPECT_EQ(TestSupport::DescribeTree(restored), TestSupport::DescribeTree(source));
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

namespace TreeDetail {

// The bytes of `text` with every byte outside printable ASCII (and '\') as "\xNN".
inline std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

inline std::string Time(const timespec& time) {
  char text[40];
  std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(time.tv_sec), time.tv_nsec);
  return text;
}

// The attributes of the entry itself (links not followed), sorted by name.
inline std::string Attributes(const std::string& path) {
  std::vector<char> list(65536);
  const ssize_t listed = llistxattr(path.c_str(), list.data(), list.size());
  std::vector<std::pair<std::string, std::string>> found;
  for (ssize_t at = 0; at < listed;) {
    const std::string name(list.data() + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    std::vector<char> value(65536);
    const ssize_t length = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    found.emplace_back(name, length < 0 ? std::string("?") : std::string(value.data(), static_cast<size_t>(length)));
  }
  std::sort(found.begin(), found.end());
  std::string out;
  for (const auto& [name, value] : found) out += " " + name + "=" + Escaped(value);
  return out;
}

// The holes of a regular file as "start-end" ranges before the start of its last block (a
// restore writes one byte into the last block to give the file its size).
inline std::string Holes(const std::string& path, const struct stat& status) {
  const off_t block = status.st_blksize > 0 ? status.st_blksize : 4096;
  const off_t limit = status.st_size == 0 ? 0 : (status.st_size - 1) / block * block;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return " holes=?";
  std::string out;
  for (off_t at = 0; at < limit;) {
    const off_t hole = lseek(fd, at, SEEK_HOLE);
    if (hole < 0 || hole >= limit) break;
    off_t data = lseek(fd, hole, SEEK_DATA);
    if (data < 0 || data > limit) data = limit;
    out += " " + std::to_string(hole) + "-" + std::to_string(data);
    at = data;
  }
  close(fd);
  return " holes=[" + out + " ]";
}

inline std::string Content(const std::string& path) {
  std::string content;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "?";
  char buffer[65536];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<size_t>(got));
  close(fd);
  return std::to_string(std::hash<std::string>()(content));
}

}  // namespace TreeDetail

// One line per entry under `root` (the root left out), sorted: its path relative to `root`
// (odd bytes escaped), kind, permission bits (not of links), owner and group, size, content
// hash and holes of a regular file, link target, extended attributes, modification time to
// the nanosecond (of every kind, folders and links included), and for a file of several
// links the paths under `root` that share it. Access times are left out: reading a tree
// changes them.
inline std::vector<std::string> DescribeTree(const std::string& root) {
  namespace fs = std::filesystem;
  struct Found {
    std::string relative;
    std::string path;
    struct stat status;
  };
  std::vector<Found> found;
  std::map<std::pair<dev_t, ino_t>, std::vector<std::string>> links;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    Found item{entry.path().string().substr(root.size() + 1), entry.path().string(), {}};
    if (lstat(item.path.c_str(), &item.status) != 0) continue;
    if (S_ISREG(item.status.st_mode) && item.status.st_nlink > 1) {
      links[{item.status.st_dev, item.status.st_ino}].push_back(TreeDetail::Escaped(item.relative));
    }
    found.push_back(std::move(item));
  }
  std::vector<std::string> lines;
  for (const Found& item : found) {
    const struct stat& status = item.status;
    std::string line = TreeDetail::Escaped(item.relative) + " type=" + std::to_string(status.st_mode >> 12);
    if (!S_ISLNK(status.st_mode)) line += " mode=" + std::to_string(status.st_mode & 07777);
    line += " owner=" + std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid);
    if (!S_ISDIR(status.st_mode)) line += " size=" + std::to_string(status.st_size);
    if (S_ISREG(status.st_mode)) {
      line += " content=" + TreeDetail::Content(item.path) + TreeDetail::Holes(item.path, status);
    }
    if (S_ISLNK(status.st_mode)) {
      char target[4096];
      const ssize_t length = readlink(item.path.c_str(), target, sizeof target);
      line += " link=" + TreeDetail::Escaped(std::string(target, length > 0 ? static_cast<size_t>(length) : 0));
    }
    line += TreeDetail::Attributes(item.path);
    line += " mtime=" + TreeDetail::Time(status.st_mtim);
    if (const auto group = links.find({status.st_dev, status.st_ino}); group != links.end()) {
      std::vector<std::string> names = group->second;
      std::sort(names.begin(), names.end());
      line += " links=";
      for (const std::string& name : names) line += name + ",";
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace TestSupport
