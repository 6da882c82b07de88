// The rows of scripts, times, users, schedules, virtual machines and policies, instantiated here
// for round_trip_test.cpp.
#include "enterprise/generated/activity_common.h"
#include "enterprise/generated/archive_event_common.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/scripts_common.h"
#include "enterprise/generated/security_manager_common.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/generated/user_common.h"
#include "tests/enterprise/generated/round_trip.h"

namespace RoundTripTest {

ROUND_TRIP_BASIC_TYPES(ROUND_TRIP_ROW)

}  // namespace RoundTripTest
