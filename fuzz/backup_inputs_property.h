// The property the backup-inputs fuzz target checks, shared with the test that replays its
// inputs. The first byte picks a row, the rest is the row's input: 0 meminfo text, whose swap
// figures read as a plain reading of the text does (or the text is incomplete in both); 1 the
// bytes of a mount-points file, whose mounts are those of a walk of the tree the XML reader
// loads from the same bytes; 2 an old and a new item-progress record, whose news the progress
// reader turns into the fork calls the records ask for.
#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "core/common/error.h"
#include "core/file/memfile.h"
#include "core/xml/xml.h"
#include "fuzz/item_progress_news_row.h"
#include "enterprise/hrl/managers/reboot/utils.h"
#include "enterprise/migration/commands/common/memory_usage_monitor.h"

namespace BackupInputsFuzz {

inline constexpr size_t kRowCount = 3;

// The swap figures in kB, read byte by byte over the whole text; none when a label is missing.
struct ReferenceSwap {
  uint64_t total_kb = 0;
  uint64_t free_kb = 0;
};

inline bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The number that a run of decimal digits spells, held at 2^64 - 1 past it.
inline uint64_t DigitsValue(std::string_view digits) {
  static constexpr std::string_view kLargest = "18446744073709551615";
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() > kLargest.size() || (digits.size() == kLargest.size() && digits > kLargest)) return UINT64_MAX;
  uint64_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<uint64_t>(c - '0');
  return value;
}

inline std::optional<ReferenceSwap> ReadReferenceSwap(std::string_view text) {
  ReferenceSwap swap;
  bool total_known = false;
  bool free_known = false;
  size_t start = 0;
  while (start <= text.size() && !(total_known && free_known)) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const bool is_total = line.substr(0, 9) == "SwapTotal";
    const bool is_free = !is_total && line.substr(0, 8) == "SwapFree";
    if (!is_total && !is_free) continue;
    size_t at = 0;
    while (at < line.size() && !IsBlank(static_cast<unsigned char>(line[at]))) ++at;
    while (at < line.size() && IsBlank(static_cast<unsigned char>(line[at]))) ++at;
    size_t digits_end = at;
    while (digits_end < line.size() && line[digits_end] >= '0' && line[digits_end] <= '9') ++digits_end;
    const uint64_t kb = DigitsValue(line.substr(at, digits_end - at));
    if (is_total) {
      swap.total_kb = kb;
      total_known = true;
    } else {
      swap.free_kb = kb;
      free_known = true;
    }
  }
  if (!(total_known && free_known)) return std::nullopt;
  return swap;
}

inline bool MemoryInfoAgrees(std::string_view text, std::string& why) {
  const std::optional<ReferenceSwap> expected = ReadReferenceSwap(text);
  std::istringstream stream{std::string(text)};
  try {
    const MigrationManagement::MemoryInfo info = MigrationManagement::GetMemoryInfo(stream);
    if (!expected) {
      why = "meminfo: read although a label is missing";
      return false;
    }
    if (info.swap_total_mb != expected->total_kb / 1024 || info.swap_free_mb != expected->free_kb / 1024) {
      why = "meminfo: the figures differ from the plain reading";
      return false;
    }
    return true;
  } catch (const Common::Error& error) {
    if (error.GetCode() != MigrationManagement::kMemoryInfoIncompleteCode) {
      why = "meminfo: an error other than 0x007280BD";
      return false;
    }
    if (expected) {
      why = "meminfo: incomplete although both labels are there";
      return false;
    }
    return true;
  }
}

// The mounts of a walk of the tree loaded from `bytes`; none when it does not load or its
// root has another name.
inline std::optional<RebootManagement::MountPoints> WalkMountPoints(std::string_view bytes) {
  std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
  uint64_t written = 0;
  file->Write(bytes.data(), bytes.size(), &written);
  file->Rewind();
  XmlTag* loaded = nullptr;
  uint32_t line = 0;
  uint32_t column = 0;
  const bool ok = LoadXml(loaded, file.get(), line, column);
  const std::unique_ptr<XmlTag> root(loaded);
  if (!ok || root == nullptr || root->Name != "mount_points") return std::nullopt;
  RebootManagement::MountPoints mounts;
  for (const XmlTag* child : root->Children) {
    if (child->Name != "mount_point") continue;
    const Common::String mount_point = child->getString("mount_point", Common::String());
    if (mounts.count(mount_point) != 0) continue;
    mounts[mount_point] = child->getString("strid", Common::String());
  }
  return mounts;
}

// `scratch_file` is replaced by the bytes.
inline bool MountPointsAgree(std::string_view bytes, const std::string& scratch_file, std::string& why) {
  {
    std::ofstream out(scratch_file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      why = "mount points: the scratch file cannot be written";
      return false;
    }
  }
  const std::optional<RebootManagement::MountPoints> expected = WalkMountPoints(bytes);
  RebootManagement::MountPoints mounts;
  const bool read = RebootManagement::GetMountPoints(mounts, scratch_file.c_str());
  if (read != expected.has_value()) {
    why = read ? "mount points: read although the tree does not load as mount points"
               : "mount points: refused although the tree loads as mount points";
    return false;
  }
  if (read && mounts != *expected) {
    why = "mount points: the mounts differ from the walk of the tree";
    return false;
  }
  return true;
}

// True when the row's property holds; `why` says what broke. `scratch_file` is a path the
// mount-points row may replace.
inline bool InputHolds(const uint8_t* data, size_t size, const std::string& scratch_file, std::string& why) {
  if (size == 0) return true;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % kRowCount) {
    case 0: return MemoryInfoAgrees(rest, why);
    case 1: return MountPointsAgree(rest, scratch_file, why);
    default: return ItemProgressNews::NewsAgree(data + 1, size - 1, why);
  }
}

}  // namespace BackupInputsFuzz
