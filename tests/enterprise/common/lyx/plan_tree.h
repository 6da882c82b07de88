// A plan-like unit tree for tests: a composite with class traits, an id, a name, a schedule and
// an array of item composites; every unit carries one or two traits. Each call builds a new,
// equal tree.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace LyxTest {

inline UnitPtr Flagged(UnitPtr unit, size_t index) {
  unit = WithTrait(std::move(unit), "Nil", Nil());
  if (index % 2 == 0) unit = WithTrait(std::move(unit), "State", Str(u"set"));
  return unit;
}

inline UnitPtr Classed(UnitPtr unit, const char16_t* class_name) {
  return WithTrait(WithTrait(std::move(unit), "Is", Str(class_name)), "Version", DWord(3));
}

inline UnitPtr PlanItem(size_t i) {
  const std::string path = "/srv/data/volume" + std::to_string(i % 17) + "/folder" + std::to_string(i) + "/file.dat";
  UnitPtr options = Classed(Composite(Prop("Compress", Flagged(Bool(i % 3 == 0), i)),
                                      Prop("Level", Flagged(DWord(static_cast<unsigned>(i % 10)), i + 1))),
                            u"ItemOptions");
  return Classed(
      Composite(Prop("Id", Flagged(Guid(GuidOf({static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 7})), i)),
                Prop("Modified", Flagged(SQWord(1700000000 + static_cast<long long>(i) * 37), i + 1)),
                Prop("Options", std::move(options)), Prop("Path", Flagged(Str(Common::MakeU16String(path.c_str())), i)),
                Prop("Size", Flagged(QWord(i * 4096ull), i + 1)),
                Prop("Weight", Flagged(Double(static_cast<double>(i) / 7.0), i))),
      u"BackupItem");
}

// About 10 units (trait values counted) per item, plus 25.
inline UnitPtr PlanTree(size_t items) {
  UnitPtr list = Array();
  for (size_t i = 0; i < items; ++i) ArrayOf(*list).PushBack(PlanItem(i));
  UnitPtr schedule =
      Classed(Composite(Prop("Enabled", Flagged(Bool(true), 0)), Prop("Interval", Flagged(DWord(86400), 1)),
                        Prop("Start", Flagged(SQWord(1700000000), 2))),
              u"Schedule");
  return Classed(Composite(Prop("Id", Flagged(Guid(GuidOf({9, 9, 9})), 0)), Prop("Items", Flagged(std::move(list), 1)),
                           Prop("Name", Flagged(Str(u"Nightly backup of the file servers"), 2)),
                           Prop("Schedule", std::move(schedule))),
                 u"BackupPlan");
}

}  // namespace LyxTest
