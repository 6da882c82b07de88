// A store of activity objects for the tests of activity listening: the post office stand-in
// with the object model's matcher, merger and diff, and the activity stand-in over it.
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/vum/activity_patterns.h"
#include "enterprise/common/zud/view_spec.h"
#include "platform/stored_activities_standin.h"
#include "platform/post_office_standin.h"

namespace ListenTest {

using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// The object model's matcher; "ObjectID" marks a key, it is no test.
inline bool Selects(const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
  if (!Lyx::Util::HasTrait(pattern, "ObjectID")) return Lyx::MatchUnit(object, pattern);
  std::unique_ptr<Lyx::Construction::Unit> key = Lyx::Util::Copy(pattern, Factory());
  Lyx::Util::RemoveTrait(*key, "ObjectID");
  return Lyx::MatchUnit(object, *key);
}

inline UnitPointer DiffOf(const Lyx::View::Unit& before, const Lyx::View::Unit& after) {
  return UnitPointer(Lyx::Util::Diff(before, after, Factory()));
}

// A store that selects and merges as the object model does; `inline_mode`: every request and
// change is done inside the call that makes it.
struct Store {
  explicit Store(bool inline_mode) {
    post_office.SetMatcher(&Selects);
    post_office.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return UnitPointer(Lyx::Util::Merge(object, change, Factory()));
    });
    post_office.SetInline(inline_mode);
  }

  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::StoredActivitiesStandin activities{post_office, &DiffOf};
};

// Every stored activity object.
inline Zud::ViewSpec AllActivities() {
  std::unique_ptr<Lyx::Construction::Unit> pattern = Factory().CreateComposite();
  Lyx::Util::AddTrait(*pattern, "Is", Factory().CreateString(u"Vum::History::Plain::Activity"), Factory());
  return Zud::ViewSpec(UnitPointer(std::move(pattern)), nullptr);
}

// The objects of one activity ID.
inline Zud::ViewSpec OneActivity(const Common::Guid& id) {
  return Zud::ViewSpec(Vum::MakeActivityKeyPattern(id), nullptr);
}

}  // namespace ListenTest
