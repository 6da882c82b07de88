// The match pattern that selects stored objects by the classes a configuration filter includes.
//
//   Configuration::Filter filter(Lyx::GetDefaultUnitFactory());
//   filter.WriteIncludeClasses({u"Msp::Agent::Dto::Configuration"});
//   std::shared_ptr<const Lyx::View::Unit> pattern = MakeClassFilterPattern(filter);
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Configuration {
class Filter;
}  // namespace Configuration

// A new composite whose trait "Is" is an empty text carrying "ValueIn" = the filter's
// "IncludeClasses" texts, each once, ordered by UTF-16 code units. What reading the list
// throws (the filter's handler decides) passes on.
std::shared_ptr<const Lyx::View::Unit> MakeClassFilterPattern(const Configuration::Filter& filter);
