// Progress units as the operational context's progress records.
#include "enterprise/common/vum/unit_to_core_progress.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/vum/history/activity_progress.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/key.h"

namespace Vum {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x2E7B90C4A15D6F83ull;

Common::Error MakeError(uint32_t code, uint32_t text_key, uint32_t line) {
  return Common::Error(code, Common::LookupLocalizedText(text_key),
                       COMMON_ERROR_LOCATION_AT(kFileConstant, "Unit2CoreProgress", line));
}

// As Core::Progress::Read, except that a missing "Message" or "ApplicationData" reads as empty:
// the progress writer leaves them out when they are.
void ReadFields(Serialization::Deserializer& deserializer, const Lyx::View::Unit& unit, Core::Progress& record) {
  static const Lyx::StaticName kMessage("Message");
  static const Lyx::StaticName kApplicationData("ApplicationData");
  unsigned int total = 0;
  unsigned int current = 0;
  Common::String message;
  std::vector<unsigned char> data;
  long long timestamp = 0;
  deserializer.Read(Serialization::Key("Total", false), total);
  deserializer.Read(Serialization::Key("Current", false), current);
  if (Lyx::Util::HasProperty(unit, kMessage)) deserializer.Read(Serialization::Key("Message", false), message);
  if (Lyx::Util::HasProperty(unit, kApplicationData)) {
    deserializer.Read(Serialization::Key("ApplicationData", false), data);
  }
  bool has_timestamp = true;
  try {
    deserializer.Read(Serialization::Key("Timestamp", false), timestamp);
  } catch (const Common::Error&) {
    has_timestamp = false;
  }
  record.SetTotal(total);
  record.SetCurrent(current);
  record.SetMessage(message);
  if (!data.empty()) record.SetApplicationData(data.data(), data.size());
  if (has_timestamp) record.SetTimestamp(timestamp);
}

void ReadRecord(const Lyx::View::Unit& unit, Core::Progress& record, const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Serialization::Deserializer> deserializer = Lyx::Serialization::CreateDeserializer(&unit, 0, factory);
  const Serialization::Key root("Root", false);
  deserializer->EnterNode(root);
  ReadFields(*deserializer, unit, record);
  try {
    deserializer->LeaveNode(root);
  } catch (const Common::Error& error) {
    Common::TraceError(Common::kLogError, error);
  }
}

}  // namespace

bool IsCoreProgressUnit(const Lyx::View::Unit& unit) {
  static const Common::String kCoreProgress = u"Core::Progress";
  return Lyx::Util::HasTraitWithValue(unit, "Is", kCoreProgress);
}

bool IsInfiniteProgressUnit(const Lyx::View::Unit& unit) {
  return Lyx::Util::HasTraitWithValue(unit, "Is", History::Plain::InfiniteProgress::ClassId());
}

Common::Error Unit2CoreProgress(const Lyx::View::Unit& unit, Core::Progress& progress,
                                const Lyx::Construction::UnitFactory& factory) {
  if (!IsCoreProgressUnit(unit)) return MakeError(kProgressUnitNotTypedCode, Common::Texts::kProgressUnitNotTyped, 52);
  if (IsInfiniteProgressUnit(unit)) {
    progress = Core::Progress();
    progress.SetMessage(kInfiniteProgressMarker);
    return Common::Success;
  }
  Core::Progress record;
  try {
    ReadRecord(unit, record, factory);
  } catch (const Common::Error& reason) {
    Common::Error error = MakeError(kProgressUnitUnreadableCode, Common::Texts::kProgressUnitUnreadable, 64);
    error.SetReason(reason);
    return error;
  }
  progress = std::move(record);
  return Common::Success;
}

}  // namespace Vum
