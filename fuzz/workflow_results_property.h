// The property the workflow-results fuzz target checks, shared with the test that replays its
// inputs.
//
// The input: byte 0 switches (bit 0: the plan has more than one stage); then four pieces, each
// a length in two bytes (little-endian, held at what follows) and that many bytes: the unit byte
// forms of the backup result, of the before-backup and of the after-backup staging response
// (a piece that does not read gives an empty object), and a location URI as UTF-8; the rest is
// a stream path as UTF-8.
//
// From those answers the workflow's last steps take the slices to eject, the archive file name
// of the stream path and the archive name at the location: only Common::Error may leave; the
// slice set holds exactly the non-empty URIs with operation 3 of both responses (several
// stages) or the non-empty URIs of the "SliceCreated" events (one stage), each once, in
// ascending order of their UTF-16 code units; the file name is what follows the last '/' or
// '\\' of the stream path's path (of the path of the URI in its query for "omvx"), empty
// without a separator; the archive name is the one the parser of the location's kind gives.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/uri/uri.h"
#include "enterprise/backup/archive/archive_name_parser.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/management_server/managers/location/impl/helper.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/workflow_results.h"

namespace WorkflowResultsFuzz {

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// The pieces of one input.
struct Pieces {
  bool several_stages = false;
  std::vector<uint8_t> result;
  std::vector<uint8_t> before;
  std::vector<uint8_t> after;
  std::string location;
  std::string stream_path;
};

inline Pieces Split(const uint8_t* data, size_t size) {
  Pieces pieces;
  if (size == 0) return pieces;
  pieces.several_stages = (data[0] & 1) != 0;
  size_t at = 1;
  auto take = [&]() {
    if (size - at < 2) {
      at = size;
      return std::vector<uint8_t>();
    }
    const size_t length = std::min<size_t>(data[at] | (static_cast<size_t>(data[at + 1]) << 8), size - at - 2);
    std::vector<uint8_t> piece(data + at + 2, data + at + 2 + length);
    at += 2 + length;
    return piece;
  };
  pieces.result = take();
  pieces.before = take();
  pieces.after = take();
  const std::vector<uint8_t> location = take();
  pieces.location.assign(location.begin(), location.end());
  pieces.stream_path.assign(data + at, data + size);
  return pieces;
}

// The unit of a byte form, or an empty composite when it does not read.
inline std::unique_ptr<Lyx::Construction::Unit> ReadUnit(const std::vector<uint8_t>& bytes) {
  try {
    if (std::unique_ptr<Lyx::Construction::Unit> unit = Lyx::Util::UnitFromBinary(bytes, Factory())) return unit;
  } catch (const Common::Error&) {
  }
  return Factory().CreateComposite();
}

// Code unit by code unit, a proper prefix first.
inline bool Before(const Common::String& left, const Common::String& right) {
  const size_t common = std::min(left.size(), right.size());
  for (size_t i = 0; i < common; ++i) {
    if (left[i] != right[i]) return left[i] < right[i];
  }
  return left.size() < right.size();
}

// Every qualifying URI in walking order, duplicates kept; none when a reading throws.
inline std::optional<std::vector<Common::String>> WalkSlices(bool several_stages, const Staging::Response& before,
                                                             const Staging::Response& after,
                                                             const NRV::BackupOperationResult& result) {
  std::vector<Common::String> found;
  try {
    if (several_stages) {
      for (const Staging::Response* response : {&before, &after}) {
        if (!response->HasStageResponses()) continue;
        for (const Staging::StageResponse& entry : response->GetStageResponses()) {
          for (const auto& [uri, operations] : entry) {
            bool three = false;
            for (const uint32_t operation : operations) three = three || operation == 3;
            if (three && !uri.empty()) found.push_back(uri);
          }
        }
      }
    } else if (result.HasOperationResult()) {
      for (const NRV::ArchiveEvent& event : result.GetOperationResult()) {
        if (event.first == u"SliceCreated" && !event.second.Uri.empty()) found.push_back(event.second.Uri);
      }
    }
  } catch (const Common::Error&) {
    return std::nullopt;
  }
  return found;
}

// `found` sorted by Before, each URI once.
inline std::vector<Common::String> Ascending(std::vector<Common::String> found) {
  std::sort(found.begin(), found.end(), Before);
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

inline bool SlicesAgree(const Pieces& pieces, std::string& why, std::vector<Common::String>* collected) {
  const NRV::BackupOperationResult result(Lyx::PlainObjectData(ReadUnit(pieces.result), Factory()));
  const Staging::Response before(Lyx::PlainObjectData(ReadUnit(pieces.before), Factory()));
  const Staging::Response after(Lyx::PlainObjectData(ReadUnit(pieces.after), Factory()));
  std::optional<Vesk::Backup::SliceSet> slices;
  try {
    slices = Vesk::Backup::CollectSlicesToEject(pieces.several_stages ? 2 : 1, before, after, result);
  } catch (const Common::Error&) {
  }
  const std::optional<std::vector<Common::String>> walked = WalkSlices(pieces.several_stages, before, after, result);
  if (slices.has_value() != walked.has_value()) {
    why = slices ? "the slices were collected where the walk throws" : "the collection threw where the walk does not";
    return false;
  }
  if (!slices) return true;
  const std::vector<Common::String> got(slices->begin(), slices->end());
  for (size_t i = 1; i < got.size(); ++i) {
    if (!Before(got[i - 1], got[i])) {
      why = "the slices are not ascending";
      return false;
    }
  }
  if (got != Ascending(*walked)) {
    std::ostringstream text;
    text << "the slice set of " << got.size() << " differs from the walk's " << Ascending(*walked).size();
    why = text.str();
    return false;
  }
  if (collected != nullptr) *collected = got;
  return true;
}

inline Common::String Utf16(const std::string& bytes) {
  Common::String text;
  (void)Common::Utf8ToUtf16(text, bytes.data(), bytes.size());
  return text;
}

// The file name by a walk back from the path's end.
inline Common::String LastComponent(const Common::String& path) {
  size_t at = path.size();
  while (at > 0 && path[at - 1] != u'/' && path[at - 1] != u'\\') --at;
  return at == 0 ? Common::String() : path.substr(at);
}

inline bool NamesAgree(const Pieces& pieces, std::string& why, std::optional<Common::String>* file_name,
                       std::optional<Common::String>* archive_name) {
  const Common::String stream_path = Utf16(pieces.stream_path);
  const Common::String location = Utf16(pieces.location);
  std::optional<Common::String> file;
  try {
    file = Vesk::Backup::ArchiveFileNameFromStreamPath(stream_path);
  } catch (const Common::Error&) {
  }
  if (file) {
    const Uri uri(stream_path);
    const bool online = uri.GetScheme() == u"omvx" && stream_path.compare(0, 4, u"omvx") == 0;
    const Common::String path = online ? Uri(uri.GetQuery()).GetPath() : uri.GetPath();
    if (*file != LastComponent(path)) {
      why = "the file name '" + ConvertToUtf8(*file) + "' does not follow the last separator of '" +
            ConvertToUtf8(path) + "'";
      return false;
    }
  }
  if (file_name != nullptr) *file_name = file;

  const Common::String asked = file.value_or(stream_path);
  std::optional<Common::String> name;
  try {
    name = Vesk::Backup::ArchiveNameFromFileName(location, asked);
  } catch (const Common::Error&) {
  }
  std::optional<LocationManagement::LocationKind> kind;
  try {
    kind = LocationManagement::AnalyzeScheme(location);
  } catch (const Common::Error&) {
  }
  if (name.has_value() != kind.has_value()) {
    why = "the archive name and the location kind disagree on failing";
    return false;
  }
  if (name) {
    const auto parser = *kind == LocationManagement::LocationKind::ONLINE_LOCATION
                            ? Backup::Impl::CreateOnlineNameParser()
                            : Backup::Impl::CreateFolderNameParser();
    if (*name != parser->Parse(asked).Name) {
      why = "the archive name is not the one of the location kind's parser";
      return false;
    }
  }
  if (archive_name != nullptr) *archive_name = name;
  return true;
}

// What one input gave, for the replay test.
struct Seen {
  std::vector<Common::String> slices;
  std::optional<Common::String> file_name;
  std::optional<Common::String> archive_name;
};

inline bool PropertiesHold(const uint8_t* data, size_t size, std::string& why, Seen* seen = nullptr) {
  const Pieces pieces = Split(data, size);
  Seen local;
  Seen& out = seen != nullptr ? *seen : local;
  return SlicesAgree(pieces, why, &out.slices) && NamesAgree(pieces, why, &out.file_name, &out.archive_name);
}

}  // namespace WorkflowResultsFuzz
