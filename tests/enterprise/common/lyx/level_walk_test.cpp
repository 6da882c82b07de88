#include "enterprise/common/lyx/level_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using LyxTest::Array;
using LyxTest::Composite;
using LyxTest::DWord;
using LyxTest::Prop;
using LyxTest::UnitPtr;

// Names each unit it gets by a short form of its value, and stops at `stop_at`.
class Recorder final : public Lyx::ItemProcessor<const Lyx::View::Unit> {
 public:
  explicit Recorder(std::string stop_at = "") : stop_at_(std::move(stop_at)) {}
  bool Process(const Lyx::View::Unit& unit) override {
    const std::string name = Name(unit);
    seen.push_back(name);
    return name == stop_at_;
  }
  std::vector<std::string> seen;

 private:
  static std::string Name(const Lyx::View::Unit& unit) {
    const long long dword = LyxTest::DWordOf(unit);
    if (dword >= 0) return std::to_string(dword);
    std::string text = Common::MakeUtf8String(Lyx::Util::ToString(unit).c_str());
    return text.substr(0, text.find('\n'));
  }
  std::string stop_at_;
};

UnitPtr Sample() {
  return Composite(Prop("a", Composite(Prop("c", DWord(1)))), Prop("b", Array(DWord(2), DWord(3))));
}

TEST(EnumerateUnitsByLevel, ReportsLevelByLevelAndStopsWhenAsked) {
  struct Case {
    const char* stop_at;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"", {" Root (Composite)", " Root (Composite)", " Root (Array)", "1", "2", "3"}},
      {"2", {" Root (Composite)", " Root (Composite)", " Root (Array)", "1", "2"}},
      {"1", {" Root (Composite)", " Root (Composite)", " Root (Array)", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_at);
    UnitPtr tree = Sample();
    Recorder recorder(c.stop_at);
    Lyx::EnumerateUnitsByLevel(recorder, *tree);
    EXPECT_EQ(recorder.seen, c.seen);
  }
}

// Stops at the value of 'a', the first composite below the root.
class StopAtSecondUnit final : public Lyx::ItemProcessor<const Lyx::View::Unit> {
 public:
  bool Process(const Lyx::View::Unit&) override { return ++count == 2; }
  int count = 0;
};

TEST(EnumerateUnitsByLevel, StopAtTheValueOfAEndsTheWalk) {
  UnitPtr tree = Sample();
  StopAtSecondUnit stopper;
  Lyx::EnumerateUnitsByLevel(stopper, *tree);
  EXPECT_EQ(stopper.count, 2);
}

TEST(EnumerateUnitsByLevel, ScalarsAndEmptyContainers) {
  UnitPtr text = LyxTest::Str(u"x");
  Recorder on_text;
  Lyx::EnumerateUnitsByLevel(on_text, *text);
  EXPECT_EQ(on_text.seen.size(), 1u);
  UnitPtr empty = Composite();
  Recorder on_empty;
  Lyx::EnumerateUnitsByLevel(on_empty, *empty);
  EXPECT_EQ(on_empty.seen, std::vector<std::string>{" Root (Composite)"});
  UnitPtr nested = Array(Array(), Composite());
  Recorder on_nested;
  Lyx::EnumerateUnitsByLevel(on_nested, *nested);
  EXPECT_EQ(on_nested.seen, (std::vector<std::string>{" Root (Array)", " Root (Array)", " Root (Composite)"}));
}

}  // namespace
