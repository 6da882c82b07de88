// The rows of the backup plan's parts (its set, scheme, staging and stages), instantiated here
// for round_trip_test.cpp.
#include "tests/enterprise/generated/round_trip.h"

namespace RoundTripTest {

ROUND_TRIP_STAGE_TYPES(ROUND_TRIP_ROW)

}  // namespace RoundTripTest
