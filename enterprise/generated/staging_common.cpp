// The staging run type.
#include "enterprise/generated/staging_common.h"

#include "enterprise/serialize/serializer.h"
#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;

}  // namespace

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const StagingRunType& value) {
  Serialization::WriteEnum(serializer, value);
  return serializer;
}
