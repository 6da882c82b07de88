// A narrow UTF-8 text as a string unit.
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

// A new string unit made by `factory` holding the UTF-16 form of `text` up to its first NUL;
// a sequence that is not UTF-8 becomes U+FFFD. Null reads as the empty text. Factory errors
// pass through.
std::unique_ptr<Lyx::Construction::Unit> NarrowStringToUnit(const char* text,
                                                            const Lyx::Construction::UnitFactory& factory);
