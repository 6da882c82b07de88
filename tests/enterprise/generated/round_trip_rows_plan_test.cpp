// The rows of the backup plan, instantiated here for round_trip_test.cpp.
#include "tests/enterprise/generated/round_trip.h"

namespace RoundTripTest {

ROUND_TRIP_PLAN_TYPES(ROUND_TRIP_ROW)

}  // namespace RoundTripTest
