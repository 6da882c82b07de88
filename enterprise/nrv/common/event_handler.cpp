// The names of the archive events.
#include "enterprise/nrv/common/event_handler.h"

namespace NRV {

const Common::String kArchiveCreated = u"ArchiveCreated";
const Common::String kArchiveDeleted = u"ArchiveDeleted";
const Common::String kSliceCreated = u"SliceCreated";
const Common::String kSliceDeleted = u"SliceDeleted";
const Common::String kSliceMetaUpdated = u"SliceMetaUpdated";

}  // namespace NRV
