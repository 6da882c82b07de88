// Seeded random small unit trees for property tests: composites whose property names include
// the empty one, nil and dword values, nested composites and arrays, and now and then traits.
// The space is small, so equal trees come up often.
//
//   RandomUnits random(7);
//   UnitPtr a = random.Next();
#pragma once
#include <cstdint>
#include <random>

#include "tests/enterprise/common/lyx/unit_maker.h"

namespace LyxTest {

class RandomUnits {
 public:
  explicit RandomUnits(uint32_t seed) : random_(seed) {}

  // A composite of up to three properties, two levels deep at most.
  UnitPtr Next() { return MaybeTraits(RandomComposite(2)); }

 private:
  static constexpr const char* kNames[] = {"", "a", "b", "\xEF\xBF\xBF"};

  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  UnitPtr RandomComposite(int depth) {
    UnitPtr composite = Composite();
    const uint32_t count = Below(4);
    for (uint32_t i = 0; i < count; ++i) {
      CompositeOf(*composite).Set(Factory().CreateProperty(Lyx::StaticName::Borrowing(kNames[Below(4)]), RandomValue(depth)));
    }
    return composite;
  }

  UnitPtr RandomValue(int depth) {
    switch (Below(depth > 0 ? 6 : 3)) {
      case 0: return Nil();
      case 1: return DWord(0);
      case 2: return DWord(1);
      case 3: return MaybeTraits(RandomComposite(depth - 1));
      case 4: {
        UnitPtr array = Array();
        for (uint32_t n = Below(3); n > 0; --n) ArrayOf(*array).PushBack(RandomValue(depth - 1));
        return array;
      }
      default: return MaybeTraits(Nil());
    }
  }

  UnitPtr MaybeTraits(UnitPtr unit) {
    for (uint32_t n = Below(6) == 0 ? 1 + Below(2) : 0; n > 0; --n) {
      unit = WithTrait(std::move(unit), "X", Below(2) == 0 ? Nil() : DWord(Below(2)));
    }
    return unit;
  }

  std::mt19937 random_;
};

}  // namespace LyxTest
