// The constants that every source unit of data-type writers builds at start-up, before its
// empty MetaInfo, its type records and its field-trait maps.
//
//   namespace {
//   const Serialization::UnitConstants kUnitConstants;   // first in the unit
//   const Serialization::MetaInfo kScriptRecord = Serialization::MakeTypeRecord("Core::Scripts::Dto::Script");
//   }
//
// Namespace-scope objects of one unit are built in declaration order and destroyed in reverse
// at unload; none is built per call.
#pragma once
#include <string>

#include "enterprise/serialize/key.h"

namespace Serialization {

struct UnitConstants {
  UnitConstants();

  // Property names of the data-object layer, widened from their 8-bit literals and converted
  // back to UTF-8.
  std::string TimeNowOffset;
  std::string CacheReadDisabled;
  std::string ChannelId;
  std::string ChannelCreation;
  std::string ChannelRemoval;
  std::string ChannelError;
  // The header keys, Flags 0 and no meta-information.
  Key ClassId;
  Key Object;
};

}  // namespace Serialization
