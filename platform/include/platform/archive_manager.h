// The host's archive manager (service 365) as the module reaches it: it describes the archives
// at a storage location and finishes validated ones. Shared by the module and the host.
//
// The module calls only GetArchiveInfo, the operation in the interface's twenty-second
// virtual slot (the destructor fills the first two); the operations before it keep their
// places and are not the module's to call.
#pragma once
#include "core/common/error.h"
#include "core/common/string.h"
#include "enterprise/backup/archive/archive_info.h"
#include "enterprise/backup/archive/credentials.h"

namespace ArchiveManagement {

class ArchiveManagerInternal {
 public:
  ArchiveManagerInternal() = default;
  ArchiveManagerInternal(const ArchiveManagerInternal&) = delete;
  ArchiveManagerInternal& operator=(const ArchiveManagerInternal&) = delete;
  virtual ~ArchiveManagerInternal() = default;

  // Slots 3 to 21: the manager's other operations.
  virtual void ReservedOperation03() {}
  virtual void ReservedOperation04() {}
  virtual void ReservedOperation05() {}
  virtual void ReservedOperation06() {}
  virtual void ReservedOperation07() {}
  virtual void ReservedOperation08() {}
  virtual void ReservedOperation09() {}
  virtual void ReservedOperation10() {}
  virtual void ReservedOperation11() {}
  virtual void ReservedOperation12() {}
  virtual void ReservedOperation13() {}
  virtual void ReservedOperation14() {}
  virtual void ReservedOperation15() {}
  virtual void ReservedOperation16() {}
  virtual void ReservedOperation17() {}
  virtual void ReservedOperation18() {}
  virtual void ReservedOperation19() {}
  virtual void ReservedOperation20() {}
  virtual void ReservedOperation21() {}

  // Fills `info` with the description of the archive `archive_name` at `location_uri`, reached
  // with `credentials`. The empty error on success; otherwise `info` may be partly filled.
  // Blocks the calling thread until the manager answers.
  virtual Common::Error GetArchiveInfo(const Common::String& location_uri, const Common::String& archive_name,
                                       const Common::Credentials& credentials, ArchiveInfo& info) = 0;
};

// The archive manager's finishing of an archive after a validation. Shared by the module and
// the host.
class PostOperations {
 public:
  PostOperations() = default;
  PostOperations(const PostOperations&) = delete;
  PostOperations& operator=(const PostOperations&) = delete;
  virtual ~PostOperations() = default;

  // Slots 3 and 4: the interface's other operations, not the module's to call.
  virtual void ReservedPostOperation03() {}
  virtual void ReservedPostOperation04() {}
  // The fifth slot: the archive file `archive_file_name` at `location_uri`, reached with
  // `credentials`, has passed its validation. Blocks the calling thread until the manager
  // answers.
  virtual Common::Error FinishValidatedArchive(const Common::String& location_uri,
                                               const Common::String& archive_file_name,
                                               const Common::Credentials& credentials) = 0;
};

}  // namespace ArchiveManagement
