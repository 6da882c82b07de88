// Tables of merge cases: a target, a diff and either the merged tree or the error chain.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace LyxTest {

using ViewPtr = std::unique_ptr<Lyx::View::Unit>;

inline std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// The unit with a flag trait (a nil value) of that name.
inline UnitPtr Flag(UnitPtr unit, const Lyx::StaticName& name) { return WithTrait(std::move(unit), name, Nil()); }
// A diff root: the unit marked "PackedDiff".
inline UnitPtr Packed(UnitPtr unit) { return Flag(std::move(unit), "PackedDiff"); }

// One record of an error chain.
struct Site {
  uint32_t code;
  const char* function;  // null: only the code is compared
  uint32_t line;

  friend bool operator==(const Site& a, const Site& b) {
    if (a.code != b.code) return false;
    if (a.function == nullptr || b.function == nullptr) return true;
    return a.line == b.line && std::string(a.function) == b.function;
  }
  friend std::ostream& operator<<(std::ostream& out, const Site& s) {
    return out << std::hex << "0x" << s.code << std::dec << " " << (s.function ? s.function : "?") << " " << s.line;
  }
};

// The records of the chain, outermost first.
inline std::vector<Site> Chain(const Common::Error& error) {
  std::vector<Site> sites;
  for (Common::Error record = error; record.IsFailure(); record = record.GetReason()) {
    sites.push_back({record.GetCode(), record.GetLocation().function, record.GetLocation().line});
  }
  return sites;
}

inline constexpr uint32_t kNotApplicable = 0xfa000c;
inline constexpr Site kMergeImplSite{kNotApplicable, "MergeImpl", 90};

struct MergeCase {
  const char* name;
  ViewPtr (*target)();
  ViewPtr (*diff)();
  // The merged tree, or null when the merge fails with `chain` below its MergeImpl record.
  UnitPtr (*expected)();
  std::vector<Site> chain = {};
};

inline void RunMergeCase(const MergeCase& c) {
  SCOPED_TRACE(c.name);
  const ViewPtr target = c.target();
  const ViewPtr diff = c.diff();
  if (c.expected != nullptr) {
    UnitPtr merged;
    try {
      merged = Lyx::Util::Merge(*target, *diff, Factory());
    } catch (const Common::Error& e) {
      ADD_FAILURE() << "merge failed: " << ConvertToUtf8(Common::Error::GetDescription(e));
      return;
    }
    const UnitPtr expected = c.expected();
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*merged, *expected)) << "merged:\n"
                                                           << Printed(*merged) << "expected:\n"
                                                           << Printed(*expected);
    return;
  }
  try {
    const UnitPtr merged = Lyx::Util::Merge(*target, *diff, Factory());
    ADD_FAILURE() << "merged into:\n" << Printed(*merged);
  } catch (const Lyx::ModuleError& e) {
    std::vector<Site> expected = {kMergeImplSite};
    expected.insert(expected.end(), c.chain.begin(), c.chain.end());
    EXPECT_EQ(Chain(e), expected);
  }
}

}  // namespace LyxTest
