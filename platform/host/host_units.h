// The host's own in-memory units, the backing of the view unit factory stand-in in programs
// that carry no module code (the host program and the test that loads the module).
//
//   PlatformStandin::InstallViewUnitBacking(Host::UnitFactory());
//   std::unique_ptr<Lyx::Construction::Unit> plan = Host::UnitFactory().CreateComposite();
//   std::string text = Host::UnitText(*plan);  // {"Name": "Weekly"}
#pragma once
#include <memory>
#include <string>

#include "core/common/guid.h"
#include "enterprise/common/lyx/forward.h"

namespace Host {

// Every kind, with traits and properties. Units are built and read by one thread at a time.
// Stand-in limits: traits are kept in name order without removing equal ones, and an index
// out of range throws std::out_of_range.
const Lyx::Construction::UnitFactory& UnitFactory();

// A deep copy of any unit, traits included, made of the host's units.
std::unique_ptr<Lyx::Construction::Unit> CopyUnit(const Lyx::View::Unit& unit);

// "8F01AC13-F59E-4851-9204-DE1FD77E36B4": upper case, no braces.
std::string GuidText(const Common::Guid& guid);

// One line: composites {"Name": value, ...} in property order, arrays [a, b], texts quoted in
// UTF-8, GUIDs upper case, blobs <N bytes>, errors <error 0x...>, nil null, the value of every
// property whose name ends in "Password" as ***; traits are not shown.
std::string UnitText(const Lyx::View::Unit& unit);

// Sets the property `name` (copied) of a composite to `value`; nothing for other kinds.
void SetProperty(Lyx::Construction::Unit& composite, const char* name, std::unique_ptr<Lyx::Construction::Unit> value);

// The text property `name` of a composite in UTF-8; "" when it is missing or not a text.
std::string TextProperty(const Lyx::View::Unit& unit, const char* name);

// The property `name` of a composite, or null.
const Lyx::View::Unit* FindProperty(const Lyx::View::Unit& unit, const char* name);

}  // namespace Host
