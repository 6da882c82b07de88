// Builders of view options (full-object news, sorting, limit, counter) and the key pattern of
// a write.
//
//   Zud::ViewSpec latest = Zud::SetLimit(Zud::SortByTimeStamp(view, factory), 1, factory);
//   std::unique_ptr<Lyx::Construction::Unit> pattern = Zud::MakeKeyPattern(Zud::GetObjectKey(*object), factory);
//
// The view builders never change a unit a view holds: they copy the options (none give a new
// empty composite), change the copy and return a view with the source's pattern and the copy.
// Options that are not a composite throw the object model's type mismatch. Failures of the
// factory pass through.
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/zud/view_spec.h"

namespace Zud {

// "FullObjectNotifications" = true.
ViewSpec SetFullObjectNotifications(const ViewSpec& view, const Lyx::Construction::UnitFactory& factory);
// Appends the sort key {"ZudTimeStamp": 0} with the flag "Ascending " on its leaf.
ViewSpec SortByTimeStamp(const ViewSpec& view, const Lyx::Construction::UnitFactory& factory);
// "LimitOptions" = `limit`.
ViewSpec SetLimit(const ViewSpec& view, uint32_t limit, const Lyx::Construction::UnitFactory& factory);
// "Counter" with a template {"ID": a new random GUID marked "PrimaryKey"}.
ViewSpec SetIdCounter(const ViewSpec& view, const Lyx::Construction::UnitFactory& factory);

// On an options composite under construction.

// The value of the option `name`, added when absent with its default (false for
// "FullObjectNotifications", an empty array for "SortingOptions", 0 as an unsigned 32-bit for
// "LimitOptions", an empty composite for "Counter", nil for any other name). The caller sets
// the value in place; valid until the options change.
Lyx::Construction::Unit& GetOrAddOption(Lyx::Construction::Unit& options, const Lyx::StaticName& name,
                                        const Lyx::Construction::UnitFactory& factory);
void SetFullObjectNotificationsOption(Lyx::Construction::Unit& options, const Lyx::Construction::UnitFactory& factory);
void SetLimitOption(Lyx::Construction::Unit& options, uint32_t limit, const Lyx::Construction::UnitFactory& factory);
// The "SortingOptions" array.
Lyx::Construction::Unit& GetSortingOptions(Lyx::Construction::Unit& options,
                                           const Lyx::Construction::UnitFactory& factory);
// Appends a copy of `field` whose leaf (the last property through nested composites) carries
// the flag `trait_name`; a leaf that is an array or a composite adds nothing.
void AddSortingField(Lyx::Construction::Unit& options, const Lyx::View::Unit& field, const Lyx::StaticName& trait_name,
                     const Lyx::Construction::UnitFactory& factory);
// The same with "Ascending ".
void AddAscendingSortingField(Lyx::Construction::Unit& options, const Lyx::View::Unit& field,
                              const Lyx::Construction::UnitFactory& factory);
// "Counter" holding "CounterObjectTemplate" = a copy of `counter_template`; a template without
// a key throws GetObjectKey's 0x00fc000a, with nothing changed.
void AddCounterOption(Lyx::Construction::Unit& options, const Lyx::View::Unit& counter_template,
                      const Lyx::Construction::UnitFactory& factory);
// AddCounterOption with {"ID": a new random GUID marked "PrimaryKey"}.
void AddIdCounterOption(Lyx::Construction::Unit& options, const Lyx::Construction::UnitFactory& factory);
// {"ZudTimeStamp": 0 as a signed 64-bit}.
std::unique_ptr<Lyx::Construction::Unit> MakeTimeStampField(const Lyx::Construction::UnitFactory& factory);
// AddAscendingSortingField with MakeTimeStampField.
void MakeTimeStampSortedOptions(Lyx::Construction::Unit& options, const Lyx::Construction::UnitFactory& factory);

// The object's "CounterValue"; 0 when it is absent or not an unsigned 32-bit.
uint32_t GetCounterValue(const Lyx::View::Unit& object);

// A deep copy of `key` marked as a key pattern (MarkKeyPattern).
std::unique_ptr<Lyx::Construction::Unit> MakeKeyPattern(const Lyx::View::Unit& key,
                                                        const Lyx::Construction::UnitFactory& factory);
// Adds the flag "PrimaryKey" unless the unit carries "PrimaryKey" or "ForeignKey", then
// AddObjectIdTrait.
void MarkKeyPattern(Lyx::Construction::Unit& key, const Lyx::Construction::UnitFactory& factory);
// Adds the flag "ObjectID".
void AddObjectIdTrait(Lyx::Construction::Unit& key, const Lyx::Construction::UnitFactory& factory);

}  // namespace Zud
