// What the last steps of the backup workflow make of the answers of other components: the
// slices to eject from the staging responses or the backup's events, and the archive file and
// archive names of the backup's stream path.
//
//   Vesk::Backup::SliceSet slices;
//   Vesk::Backup::CollectEjectableSlices(before_staging, slices);
//   const Common::String file = Vesk::Backup::ArchiveFileNameFromStreamPath(u"file:///b/Arch1.jvx");
//   const Common::String name = Vesk::Backup::ArchiveNameFromFileName(u"file:///b", file);
//
// Functions of their arguments; the objects they read are used by one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/managers/vesk/workflow/staging_command_data.h"
#include "enterprise/nrv/common/operation_result.h"

namespace Vesk::Backup {

inline constexpr uint32_t kTaskManagerServiceId = 144;
// The operation code of a staging response that marks a slice for ejection.
inline constexpr uint32_t kEjectableSliceOperation = 3;

// "E0D08CFE-0C57-11E0-9424-0D4CE0D72085".
const Common::Guid& ArchiveValidationCommandId();
// "1D5F0726-C13D-4B48-B7E5-58EB313CEEE2".
const Common::Guid& MediaEjectionCommandId();

// Slice URIs, ordered by their UTF-16 code units (a proper prefix first), each once.
using SliceSet = std::set<Common::String>;

// Adds the slices of `response` whose URI is not empty and whose operations hold 3. Nothing
// without a "StageResponses" field (or with its "Nil" mark); the response's reading errors
// pass on as Common::Error.
void CollectEjectableSlices(const Staging::Response& response, SliceSet& slices);
// Adds the non-empty URIs of the "SliceCreated" events of `result`. Nothing without an
// "OperationResult" field (or with its "Nil" mark); reading errors pass on as Common::Error.
void CollectCreatedSlices(const NRV::BackupOperationResult& result, SliceSet& slices);
// The slices a run wrote: with more than one stage those of both staging responses, else the
// backup's created slices.
SliceSet CollectSlicesToEject(size_t stage_count, const Staging::Response& before, const Staging::Response& after,
                              const NRV::BackupOperationResult& result);

// The "StreamPath" of `result`; empty when the field is missing or of another kind, or the
// result has no unit.
Common::String StreamPathOf(const NRV::BackupOperationResult& result);
// The archive file that a stream path names: the part after the last '/' or '\\' of the path
// of its URI, or of the URI in its query when the scheme is "omvx"; empty when the path has no
// separator. The URI value's Common::Error passes on.
Common::String ArchiveFileNameFromStreamPath(const Common::String& stream_path);
// The archive that the file `file_name` belongs to at `location_uri`: read by the online name
// parser for an online location, by the folder name parser otherwise. The location kind's
// Common::Error passes on (an empty URI among them).
Common::String ArchiveNameFromFileName(const Common::String& location_uri, const Common::String& file_name);

}  // namespace Vesk::Backup
