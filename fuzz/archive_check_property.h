// The archive-check fuzz property: the input, as a stream file, is checked and restored into a
// fresh folder. Only errors come out (no exception), a failed check is a malformed stream, a
// passed check counts what the end record says, a restore that succeeds has a check that
// succeeds with the same count, and nothing changes outside the restore's folder.
//
// A check passing says nothing of the restore: the check reads chunk headers only, not the
// entries' parents or their chunks' content.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "fuzz/stream_fuzz_support.h"
#include "platform/backuper/folder_stream.h"

namespace ArchiveCheckFuzz {

inline constexpr const char* kSentinel = "sentinel";
inline constexpr const char* kSentinelText = "outside";

struct Outcome {
  bool checked = false;
  bool restored = false;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using StreamFuzzSupport::Listing;

// `root` is an existing folder of its own for the check (a tmpfs folder in the fuzz target).
inline bool CheckAndRestoreAgree(const uint8_t* data, size_t size, const std::string& root, std::string& why,
                                 Outcome* outcome = nullptr) {
  const std::string stream = root + "/stream";
  const std::string target = root + "/target";
  const std::string sentinel = root + "/" + kSentinel;
  std::error_code ignored;
  std::filesystem::remove_all(target, ignored);
  std::filesystem::remove(stream, ignored);
  if (!std::filesystem::create_directory(target, ignored)) {
    why = "cannot make the target folder";
    return false;
  }
  if (!std::filesystem::exists(sentinel)) std::ofstream(sentinel) << kSentinelText;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(stream, std::ios::binary);
    out << bytes;
    if (!out) {
      why = "cannot write the stream file";
      return false;
    }
  }

  uint64_t entries = 0;
  Common::Error checked;
  Common::Error restored;
  try {
    checked = FolderStream::CheckFolderStream(stream, entries);
  } catch (...) {
    why = "the check threw";
    return false;
  }
  try {
    restored = FolderStream::RestoreFolderStream(stream, target);
  } catch (...) {
    why = "the restore threw";
    return false;
  }
  if (outcome != nullptr) *outcome = Outcome{checked.IsSuccess(), restored.IsSuccess()};

  if (checked.IsFailure() && checked.GetCode() != FolderStream::kMalformedCode) {
    why = "the check failed with another code than a malformed stream's: " + std::to_string(checked.GetCode());
    return false;
  }
  if (restored.IsFailure() && restored.GetCode() == 0) {
    why = "the restore failed without a code";
    return false;
  }
  if (checked.IsSuccess()) {
    uint64_t counted = 0;
    const bool framed = size >= FolderStream::kMagicSize + 9 &&
                        bytes.compare(0, FolderStream::kMagicSize, FolderStream::kMagic) == 0 && data[size - 9] == 0;
    for (int i = 0; framed && i < 8; ++i) counted |= static_cast<uint64_t>(data[size - 8 + i]) << (8 * i);
    if (!framed || entries != counted) {
      why = "a passed check of a stream without the magic, the end record or its count";
      return false;
    }
  }
  if (restored.IsSuccess() && checked.IsFailure()) {
    why = "the restore succeeded where the check failed: " + Common::Error::GetDescriptionUtf8(checked);
    return false;
  }
  if (ReadAll(stream) != bytes) {
    why = "the stream file changed";
    return false;
  }
  if (Listing(root) != std::vector<std::string>{kSentinel, "stream", "target"} ||
      ReadAll(sentinel) != kSentinelText) {
    why = "something changed outside the restore's folder";
    return false;
  }
  return true;
}

}  // namespace ArchiveCheckFuzz
