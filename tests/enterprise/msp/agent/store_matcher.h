// The store stand-in's matcher for the agent tests: a pattern whose "Is" holds "ValueIn"
// selects the objects with an "Is" equal to one of its texts, as the host's store reads a class
// filter; a key pattern ("ObjectID") and every other pattern go to the object model's matcher.
#pragma once
#include <memory>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_match.h"

namespace AgentTest {

inline bool Selects(const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
  if (Lyx::Util::HasTrait(pattern, "ObjectID")) {
    std::unique_ptr<Lyx::Construction::Unit> key = Lyx::Util::Copy(pattern, Lyx::GetDefaultUnitFactory());
    Lyx::Util::RemoveTrait(*key, "ObjectID");
    return Lyx::MatchUnit(object, *key);
  }
  if (Lyx::Util::HasTrait(pattern, "Is")) {
    const Lyx::View::Unit& is = Lyx::Util::GetUniqueTraitByName(pattern, "Is");
    if (Lyx::Util::HasTrait(is, "ValueIn")) {
      const Lyx::View::Unit& names = Lyx::Util::GetUniqueTraitByName(is, "ValueIn");
      for (uint64_t i = 0; i < Lyx::GetArraySize(names); ++i) {
        if (Lyx::Util::HasTraitWithValue(object, "Is", *Lyx::GetArrayElement(names, i))) return true;
      }
      return false;
    }
  }
  return Lyx::MatchUnit(object, pattern);
}

}  // namespace AgentTest
