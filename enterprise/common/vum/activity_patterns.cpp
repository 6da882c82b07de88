// Query patterns over stored activity objects, progress units and the process-priority argument.
#include "enterprise/common/vum/activity_patterns.h"

#include <set>
#include <utility>

#include "enterprise/common/lyx/copy_utilities.h"
#include "enterprise/common/lyx/pattern_constraints.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/vum/history/activity_progress.h"
#include "enterprise/core/workers/progresses/progress_common.h"

namespace Vum {
namespace {

constexpr uint32_t kCompletedState = 5;

// A handle on a deep copy of the view's pattern (no root when there is none).
Lyx::Unit CopyPattern(const Zud::ViewSpec& spec) { return Lyx::Unit(Lyx::ConstUnit(spec.pattern).Copy()); }

Zud::ViewSpec Finish(const Lyx::Unit& pattern, const Zud::ViewSpec& spec) {
  return Zud::ViewSpec{pattern.GetShared(), spec.options};
}

}  // namespace

Zud::ViewSpec MakeCompletedStatePattern(const Zud::ViewSpec& spec) {
  Lyx::Unit pattern = CopyPattern(spec);
  pattern["State"].Set(pattern.GetUnitFactory()->CreateDWord(kCompletedState));
  return Finish(pattern, spec);
}

Zud::ViewSpec MakeUnfinishedStatePattern(const Zud::ViewSpec& spec) {
  Lyx::Unit pattern = CopyPattern(spec);
  pattern["State"].ApplyConstraint(
      std::make_unique<Lyx::Detail::ValueInConstraint<uint32_t>>(std::set<uint32_t>{0, 1, 2, 3, 4}));
  return Finish(pattern, spec);
}

Zud::ViewSpec MakeSourceMachinePattern(const Zud::ViewSpec& spec, const Common::Guid& machine) {
  Lyx::Unit pattern = CopyPattern(spec);
  pattern["__source_machine"].Set(pattern.GetUnitFactory()->CreateGuid(machine));
  return Finish(pattern, spec);
}

std::shared_ptr<const Lyx::View::Unit> MakeActivityKeyPattern(const Common::Guid& activity_id) {
  Lyx::Unit pattern;
  pattern.ApplyConstraint(MakeIsConstraint(u"Vum::History::Plain::Activity"));
  pattern["ID"].Set(pattern.GetUnitFactory()->CreateGuid(activity_id));
  return pattern.GetShared();
}

Lyx::Unit MakeActivityProgressUnit(const Core::Progress& progress) {
  Lyx::Unit unit;
  unit.ApplyConstraint(MakeIsConstraint(History::Plain::ActivityProgress::ClassId()));
  unit.ApplyConstraint(MakeIsConstraint(u"Core::Progress"));
  const Lyx::Construction::UnitFactory& factory = *unit.GetUnitFactory();
  unit["Total"].Set(factory.CreateDWord(progress.GetTotal()));
  unit["Current"].Set(factory.CreateDWord(progress.GetCurrent()));
  unit["Timestamp"].Set(factory.CreateSQWord(progress.GetTimestamp()));
  unit.GetTrait("VolatileData").Add(Lyx::MakeNilUnit(factory));
  if (!progress.GetMessage().empty()) unit["Message"].Set(factory.CreateString(progress.GetMessage()));
  if (progress.GetApplicationDataSize() != 0) {
    const uint8_t* data = progress.GetApplicationData();
    unit["ApplicationData"].Set(factory.CreateBlob(Lyx::ByteArray(data, data + progress.GetApplicationDataSize())));
  }
  return unit;
}

Lyx::Unit MakeInfiniteProgressUnit() {
  Lyx::Unit unit = MakeActivityProgressUnit(Core::Progress());
  unit.ApplyConstraint(MakeIsConstraint(History::Plain::InfiniteProgress::ClassId()));
  return unit;
}

std::shared_ptr<Lyx::Construction::Unit> WithProcessPriority(const std::shared_ptr<const Lyx::View::Unit>& argument,
                                                            const uint32_t& priority,
                                                            const Lyx::Construction::UnitFactory& factory) {
  const uint32_t value = priority == 0 ? 2 : priority - 1;
  std::shared_ptr<Lyx::Construction::Unit> copy = Lyx::Util::CopyComposite(argument.get(), factory);
  Lyx::Util::AddProperty(*copy, "ProcessPriority", factory.CreateDWord(value), factory);
  return copy;
}

}  // namespace Vum
