// A task execution window preset as a unit: its written form, its defaults, and reading back.
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/managers/vesk/backupers/task_execution_window/window_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using Vesk::Backup::TaskExecutionWindow::DefaultPreset;
using Vesk::Backup::TaskExecutionWindow::ReadPreset;
using Vesk::Backup::TaskExecutionWindow::WritePreset;
using WindowTest::Describe;
using WindowTest::Factory;
using WindowTest::MakePreset;

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

TEST(PresetUnit, WritesThePresetUnderRoot) {
  const std::unique_ptr<Lyx::Construction::Unit> unit = WritePreset(MakePreset("night", 5, 2, 30), Factory());
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(Printed(*unit),
            " Root (Composite)\n"
            "   [Is (Common::String) = ConfigurationManagement::TaskExecutionWindowPreset]\n"
            "   [Version (y) = 57]\n"
            "   CpuPriority (Composite)\n"
            "     [Is (Common::String) = ConfigurationManagement::PriorityConfiguration]\n"
            "     [Version (y) = 57]\n"
            "     Priority (j) = 5\n"
            "   PresetId (Common::String) = night\n"
            "   Speed (Composite)\n"
            "     [Is (Common::String) = ConfigurationManagement::SpeedConfiguration]\n"
            "     [Version (y) = 57]\n"
            "     Mode (j) = 2\n"
            "     Value (j) = 30\n");
}

TEST(PresetUnit, TheDefaultsAreTheNormalPriorityAtFullSpeed) {
  EXPECT_EQ(Describe(DefaultPreset()), " 3 0 100");
}

TEST(PresetUnit, ReadsWhatItWroteAndKeepsTheValuesOfFieldsItCannotRead) {
  struct Case {
    const char* name;
    std::shared_ptr<const Lyx::View::Unit> unit;
    const char* expected;
  };
  using namespace LyxTest;
  const Case cases[] = {
      {"a written preset", std::shared_ptr<const Lyx::View::Unit>(WritePreset(MakePreset("night", 5, 2, 30), Factory())),
       "night 5 2 30"},
      {"an empty composite", std::shared_ptr<const Lyx::View::Unit>(Composite()), " 3 0 100"},
      {"some fields", std::shared_ptr<const Lyx::View::Unit>(Composite(Prop("PresetId", Str(u"odd")),
                                                                     Prop("Speed", Composite(Prop("Mode", DWord(2)))))),
       "odd 3 2 100"},
      {"fields of other kinds",
       std::shared_ptr<const Lyx::View::Unit>(Composite(Prop("PresetId", DWord(4)), Prop("CpuPriority", Str(u"high")),
                                                        Prop("Speed", Composite(Prop("Value", Str(u"fast")))))),
       " 3 0 100"},
      {"not a composite", std::shared_ptr<const Lyx::View::Unit>(DWord(7)), " 3 0 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowTest::Preset preset = DefaultPreset();
    ReadPreset(*c.unit, preset, Factory());
    EXPECT_EQ(Describe(preset), c.expected);
  }
}

}  // namespace
