// The old and new units of the diff and merge worked example.
#pragma once

#include "tests/enterprise/common/lyx/unit_maker.h"

namespace LyxTest {

// A class trait, one changed, one removed and one added property, one equal property, and an
// added trait.
inline UnitPtr ExampleOld() {
  return WithTrait(Composite(Prop("Count", DWord(1)), Prop("Old", Bool(true)), Prop("Size", QWord(10))), "Is",
                   Str(u"Job"));
}
inline UnitPtr ExampleNew() {
  return WithTrait(WithTrait(Composite(Prop("Count", DWord(2)), Prop("New", Double(0.5)), Prop("Size", QWord(10))),
                             "Is", Str(u"Job")),
                   "Version", DWord(3));
}

}  // namespace LyxTest
