// The constants of every source unit of data-type writers.
#include "enterprise/serialize/unit_constants.h"

#include <memory>

#include "enterprise/common/strings/utf8.h"

namespace Serialization {
namespace {

// The temporary from WidenCopy lives until the full expression ends, so the pointer from get()
// stays valid throughout the conversion.
std::string Widened(const char* literal) { return Common::MakeUtf8String(Common::WidenCopy(literal).get()); }

}  // namespace

// Spellings differ from member names: ChannelId holds "ChannelID" and ClassId is keyed "ClassID".
// The two keys take their literals directly, without Widened.
UnitConstants::UnitConstants()
    : TimeNowOffset(Widened("TimeNowOffset")),
      CacheReadDisabled(Widened("CacheReadDisabled")),
      ChannelId(Widened("ChannelID")),
      ChannelCreation(Widened("ChannelCreation")),
      ChannelRemoval(Widened("ChannelRemoval")),
      ChannelError(Widened("ChannelError")),
      ClassId("ClassID", false),
      Object("Object", false) {}

}  // namespace Serialization
