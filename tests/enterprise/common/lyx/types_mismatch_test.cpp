// The type-mismatch errors: codes, texts, locations and parameters.
#include "enterprise/common/lyx/types_mismatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/trace.h"
#include "enterprise/common/lyx/module_error.h"
#include "tests/support/error_matchers.h"

namespace Lyx::Util::Detail {
namespace {

using TestSupport::HasCode;
using TestSupport::TextIs;

constexpr char kModuleName[] = "vesk_backup_command_addon_glxa64_42608";

void ExpectObjectModelParameters(const Common::Error& e) {
  EXPECT_STREQ(e.GetParameterNames(), "TraceLevel,$module");
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(e.GetAsciiParameter("$module"), kModuleName);
}

struct SiteCase {
  const char* label;
  Common::Error error;
  const char* text;
  const char* function;
  uint32_t line;
  uint64_t location_id;
};

TEST(TypesMismatch, ErrorsCarryTheirTextLocationAndParameters) {
  const SiteCase cases[] = {
      {"plain", MakeTypeMismatchError(), "The unit holds a value of another type than expected.",
       "MakeTypeMismatchError", 50, 0x40b7f506922567fd},
      {"array expected, composite found", MakeTypeMismatchError(15, 16),
       "Type mismatch: a value of type array was expected, but the unit holds a value of type composite.",
       "MakeTypeMismatchError", 62, 0x40b7f50692256809},
      {"index past the kinds", MakeTypeMismatchError(0, 17),
       "Type mismatch: a value of type nil was expected, but the unit holds a value of type 17.",
       "MakeTypeMismatchError", 62, 0x40b7f50692256809},
      {"property", MakePropertyTypeMismatchError(StaticName("Size"), 6, 13),
       "Type mismatch in property \"Size\": a value of type dword was expected, but the property holds a value of "
       "type string.",
       "MakePropertyTypeMismatchError", 69, 0x40b7f50692256810},
  };
  for (const SiteCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_THAT(c.error, HasCode(0xfa000a));
    EXPECT_THAT(c.error, TextIs(c.text));
    const Common::ErrorLocation location = c.error.GetLocation();
    EXPECT_STREQ(location.function, c.function);
    EXPECT_EQ(location.line, c.line);
    EXPECT_EQ(location.id, c.location_id);
    ExpectObjectModelParameters(c.error);
  }
}

TEST(TypesMismatch, PropertyNameIsReadAsUtf8) {
  Common::Error e = MakePropertyTypeMismatchError(StaticName::Owning("Gr\xc3\xb6\xc3\x9f" "e"), 1, 0);
  EXPECT_EQ(e.GetText(),
            u"Type mismatch in property \"Gr\u00f6\u00dfe\": a value of type boolean was expected, but the property "
            u"holds a value of type nil.");
}

TEST(TypesMismatch, ExhaustedMemoryGivesTheOutOfMemoryError) {
  TestSupport::FailNthRecordAllocation fail(1, true);
  EXPECT_EQ(MakeTypeMismatchError().GetHead(), Common::Error::GetOutOfMemoryRecord());
  EXPECT_EQ(MakeTypeMismatchError(1, 2).GetHead(), Common::Error::GetOutOfMemoryRecord());
  EXPECT_EQ(MakePropertyTypeMismatchError(StaticName("a"), 1, 2).GetHead(), Common::Error::GetOutOfMemoryRecord());
}

// Keeps the texts of the level-2 events it receives.
class TraceCapture : public Common::TraceLogic {
 public:
  TraceCapture() { Common::AddTraceLogic(this); }
  ~TraceCapture() override { Common::RemoveTraceLogic(this); }
  void Trace(uintptr_t, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) override {
    if (level == 2 && facility == 0 && code == 0) texts.push_back(ConvertToUtf8(text ? text : u""));
  }
  bool ForceAll() const override { return true; }
  std::vector<std::string> texts;
};

TEST(TypesMismatch, EveryMakerFirstLogsTheCallStack) {
  struct LogCase {
    const char* heading;
    Common::Error (*make)();
  };
  const LogCase cases[] = {
      {"Stack logging from 'Lyx::Util::Detail::MakeTypeMismatchError'", [] { return MakeTypeMismatchError(); }},
      {"Stack logging from 'Lyx::Util::Detail::MakeTypeMismatchError'", [] { return MakeTypeMismatchError(1, 2); }},
      {"Stack logging from 'Lyx::Util::Detail::MakePropertyTypeMismatchError'",
       [] { return MakePropertyTypeMismatchError(StaticName("p"), 1, 2); }},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.heading);
    TraceCapture capture;
    c.make();
    ASSERT_GE(capture.texts.size(), 2u);
    EXPECT_EQ(capture.texts[0], c.heading);
    EXPECT_LE(capture.texts.size(), 33u);
    for (size_t i = 1; i < capture.texts.size(); ++i) {
      const std::string prefix = "Stack frame " + std::to_string(i - 1) + ": '";
      EXPECT_EQ(capture.texts[i].rfind(prefix, 0), 0u) << capture.texts[i];
      EXPECT_EQ(capture.texts[i].back(), '\'');
    }
  }
}

TEST(TypesMismatch, ThrowTypeMismatchThrowsAModuleError) {
  ModuleError thrown = TestSupport::ExpectThrows<ModuleError>([] { ThrowTypeMismatch(13, 1); });
  EXPECT_THAT(thrown, HasCode(0xfa000a));
  EXPECT_THAT(thrown,
              TextIs("Type mismatch: a value of type string was expected, but the unit holds a value of type boolean."));
  EXPECT_EQ(thrown.GetLocation().line, 62u);
  // A handler of the common error type catches it as well.
  Common::Error caught = TestSupport::ExpectThrows<Common::Error>([] { ThrowTypeMismatch(13, 1); });
  EXPECT_THAT(caught, HasCode(0xfa000a));
}

}  // namespace
}  // namespace Lyx::Util::Detail
