// The rows of the first half of the protection configuration records, instantiated here for round_trip_test.cpp.
#include "enterprise/generated/protection_configuration_common.h"
#include "tests/enterprise/generated/round_trip.h"

namespace RoundTripTest {

ROUND_TRIP_CONFIGURATION_TYPES(ROUND_TRIP_ROW)

}  // namespace RoundTripTest
