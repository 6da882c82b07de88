// Names the data-management client defines for its requests; no code of the module reads
// them, the host may.
#pragma once
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/serialize/key.h"

namespace Zud::HeaderNames {

// Each keeps its own copy of the text; hash 0.
inline const Lyx::StaticName kTimeNowOffset = Lyx::StaticName::Owning("TimeNowOffset", 0);
inline const Lyx::StaticName kCacheReadDisabled = Lyx::StaticName::Owning("CacheReadDisabled", 0);
inline const Lyx::StaticName kChannelId = Lyx::StaticName::Owning("ChannelID", 0);
inline const Lyx::StaticName kChannelCreation = Lyx::StaticName::Owning("ChannelCreation", 0);
inline const Lyx::StaticName kChannelRemoval = Lyx::StaticName::Owning("ChannelRemoval", 0);
inline const Lyx::StaticName kChannelError = Lyx::StaticName::Owning("ChannelError", 0);

inline constexpr const char16_t* kRegistry = u"Registry";

// Flags 0.
inline const Serialization::Key kClassIdKey("ClassID", false);
inline const Serialization::Key kObjectKey("Object", false);

}  // namespace Zud::HeaderNames
