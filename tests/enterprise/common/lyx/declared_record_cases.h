// Cases of declared record classes: a new record's copy and the class's default, each against a
// hand-built tree.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "enterprise/common/lyx/unit.h"
#include "tests/enterprise/common/lyx/serialize/serialize_checks.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"

namespace SerializeTest {

struct RecordCase {
  const char* name;
  std::function<UnitPtr()> copy;
  const Lyx::Construction::Unit* (*default_unit)();
  std::function<UnitPtr()> expected;
};

template <typename Record>
std::function<UnitPtr()> CopyOfNew() {
  return [] { return Record(Factory()).Copy(); };
}

// Each case's new record and default equal its tree; the default is made once.
inline void ExpectRecordCases(const std::vector<RecordCase>& cases) {
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr expected = c.expected();
    ExpectUnit(c.copy().get(), expected);
    ExpectUnit(c.default_unit(), expected);
    EXPECT_EQ(c.default_unit(), c.default_unit());
  }
}

}  // namespace SerializeTest
