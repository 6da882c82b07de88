// The argument and result of the staging command, and the shell command's.
#include "enterprise/managers/vesk/workflow/staging_command_data.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/workflow/shell_command_data.h"
#include "enterprise/serialize/scopes.h"
#include "enterprise/serialize/serializer.h"
#include "fuzz/data_object_rows.h"
#include "tests/support/error_matchers.h"
#include "tests/support/registered_types.h"

namespace {

using namespace TestSupport;
using Serialization::Key;
using Serialization::ObjectScope;
using Staging::StageResponses;
using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

const Lyx::View::Unit& Field(const Lyx::BaseObject& object, const char* name) {
  return Lyx::Util::GetProperty(object.Branch(), Lyx::StaticName::Owning(name)).GetValue();
}

// One map entry as the staging command writes it; `text_number` writes "first" as a dword and
// `text_element` adds an element that is a text.
struct Entry {
  std::u16string text;
  std::vector<uint32_t> numbers;
  bool text_element = false;
};
using Map = std::vector<Entry>;

UnitPtr ResponsesUnit(const std::vector<Map>& maps) {
  UnitPtr unit;
  {
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), unit);
    ObjectScope root(*s, Key("Root", false));
    ObjectScope list(*s, Key("list", false));
    for (const Map& map : maps) {
      ObjectScope item(*s, Key("item", false));
      ObjectScope node(*s, Key("map", false));
      for (const Entry& entry : map) {
        ObjectScope element(*s, Key("item", false));
        s->Write(Key("first", false), entry.text);
        ObjectScope second(*s, Key("second", false));
        ObjectScope set(*s, Key("set", false));
        for (uint32_t number : entry.numbers) s->Write(Key("item", false), number);
        if (entry.text_element) s->Write(Key("item", false), std::u16string(u"3"));
      }
    }
  }
  return unit;
}

std::string Text(const StageResponses& responses) {
  std::string out;
  for (const Staging::StageResponse& map : responses) {
    out += "{";
    for (const auto& [text, numbers] : map) {
      out += ConvertToUtf8(text) + ":";
      for (uint32_t n : numbers) out += std::to_string(n) + ",";
      out += ";";
    }
    out += "}";
  }
  return out;
}

TEST(StageResponses, TheReaderBuildsOneMapPerElementInOrder) {
  struct Case {
    const char* name;
    std::vector<Map> maps;
    const char* read;
    const char* reported;
  };
  const Case cases[] = {
      {"no element", {}, "", ""},
      {"one empty map", {{}}, "{}", ""},
      {"a repeated first", {{{u"a", {1}}, {u"a", {2}}}}, "{a:1,;}", ""},
      {"3, 1, 3", {{{u"b", {3, 1, 3}}}}, "{b:1,3,;}", ""},
      {"list order kept", {{{u"z", {3}}}, {{u"a", {3}}, {u"", {3}}}, {}}, "{z:3,;}{:3,;a:3,;}{}", ""},
      {"texts by code unit, then length", {{{u"ab", {}}, {u"a", {}}, {u"B", {}}}}, "{B:;a:;ab:;}", ""},
      {"a non-dword element", {{{u"a", {3}}}, {{u"b", {1}, true}}}, "", "failed StageResponses 16384010\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Staging::Response response(Factory());
    Lyx::Util::AddProperty(response.Branch(), Lyx::StaticName("StageResponses"), ResponsesUnit(c.maps), Factory());
    DataObjectRows::RecordingHandler handler;
    const Staging::Response viewed(Lyx::PlainObjectData(response.Root(), Factory(), &handler));
    EXPECT_EQ(Text(viewed.GetStageResponses()), c.read);
    EXPECT_EQ(handler.log, c.reported);
    EXPECT_TRUE(viewed.HasStageResponses());
  }
}

TEST(StageResponses, TheDefaultIsAnEmptyListAndAMissingOrForeignFieldThrows) {
  Staging::Response response(Factory());
  EXPECT_FALSE(response.HasStageResponses());
  // The default empty array is the unit form of an empty list.
  EXPECT_TRUE(response.GetStageResponses().empty());
  EXPECT_TRUE(response.HasStageResponses());
  Lyx::Util::AddProperty(response.Branch(), Lyx::StaticName("StageResponses"), Factory().CreateString(u"x"), Factory());
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)response.GetStageResponses(); }), HasCode(0xfa0001));
  Lyx::Util::RemoveProperty(response.Branch(), Lyx::StaticName("StageResponses"));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)response.GetStageResponses(); }), HasCode(0xfa000d));
  DataObjectRows::RecordingHandler handler;
  const Staging::Response viewed(Lyx::PlainObjectData(response.Root(), Factory(), &handler));
  EXPECT_TRUE(viewed.GetStageResponses().empty());
  EXPECT_EQ(handler.log, "missing StageResponses\n");
}

TEST(StagingRequest, ANewRequestHoldsTheBeforeBackupRunTypeTheDefaultPlanAndUnsetNumbers) {
  const Staging::Request request(Factory());
  std::unique_ptr<Lyx::Construction::Unit> rest = request.Copy();
  Lyx::Util::RemoveProperty(*rest, Lyx::StaticName("BackupPlan"));
  EXPECT_EQ(Printed(*rest),
            " Root (Composite)\n"
            "   [Is (Common::String) = Staging::Request]\n"
            "   BackupSet (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   RunType (Composite)\n"
            "     [Nil (NIL)]\n"
            "     StagingRunType (Common::String) = STAGING_RUN_TYPE_BEFORE_BACKUP\n"
            "   StageIndex (j) = 0\n"
            "     [Nil (NIL)]\n");
  UnitPtr plan = Lyx::Serialization::SerializeToUnit(Vesk::Dto::BackupPlan{}, Factory());
  Lyx::Util::AddTrait(*plan, Lyx::StaticName("Nil"), Factory().CreateNil(), Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(Field(request, "BackupPlan"), *plan))
      << Printed(Field(request, "BackupPlan")) << "expected\n"
      << Printed(*plan);
}

TEST(StagingRequest, AfterBothSettersOnlyTheNumbersStayUnsetAndThePlanReadsBack) {
  Vesk::Dto::BackupPlan plan;
  plan.ID = Common::Guid::FromBytes(std::array<uint8_t, 16>{1, 2, 3});
  plan.Name = u"Nightly";
  Vesk::Dto::Stage stage;
  stage.LocationUri = u"file:///backups";
  stage.LocationCredentials = {u"alice", u"pw-stage"};
  plan.Route.Stages = {stage};
  Staging::Request request(Factory());
  request.SetRunType(STAGING_RUN_TYPE_AFTER_BACKUP);
  request.SetBackupPlan(plan);
  for (const char* name : {"RunType", "BackupPlan"})
    EXPECT_FALSE(Lyx::Util::HasTrait(Field(request, name), "Nil")) << name;
  for (const char* name : {"StageIndex", "BackupSet"})
    EXPECT_TRUE(Lyx::Util::HasTrait(Field(request, name), "Nil")) << name;
  Vesk::Dto::BackupPlan read;
  Lyx::Serialization::DeserializeFromUnit(Field(request, "BackupPlan"), read, Factory());
  EXPECT_TRUE(read == plan);
  EXPECT_TRUE(
      Lyx::Util::UnitsEqual(Field(request, "BackupPlan"), *Lyx::Serialization::SerializeToUnit(plan, Factory())));
}

TEST(StagingRequest, SetRunTypeWritesTheNameAndANumberForAValueWithoutOne) {
  struct Case {
    uint32_t value;
    const char* printed;
  };
  const Case cases[] = {
      {1, " Root (Composite)\n   StagingRunType (Common::String) = STAGING_RUN_TYPE_AFTER_BACKUP\n"},
      {2, " Root (Composite)\n   StagingRunType (Common::String) = STAGING_RUN_TYPE_ON_SCHEDULE\n"},
      {7, " Root (Composite)\n   StagingRunType (Common::String) = 7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Staging::Request request(Factory());
    request.SetRunType(static_cast<StagingRunType>(c.value));
    EXPECT_EQ(Printed(Field(request, "RunType")), c.printed);
  }
}

TEST(ShellCommandData, ParametersAreThreeTextsAndTheResultOneCode) {
  Shell::CommandParameters parameters(Factory());
  parameters.SetCommand(u"/usr/bin/sync");
  parameters.SetWorkingDirectory(u"/");
  EXPECT_EQ(Printed(parameters.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Shell::CommandParameters]\n"
            "   Arguments (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   Command (Common::String) = /usr/bin/sync\n"
            "   WorkingDirectory (Common::String) = /\n");
  EXPECT_EQ(Printed(Shell::CommandResult(Factory()).Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Shell::CommandResult]\n"
            "   ResultCode (j) = 0\n"
            "     [Nil (NIL)]\n");
}

TEST(StagingAndShell, TheFourClassesAreRegistered) {
  TestSupport::ExpectRegistered({
      {"Shell::CommandParameters", &Shell::CommandParameters::BuildSchema},
      {"Shell::CommandResult", &Shell::CommandResult::BuildSchema},
      {"Staging::Request", &Staging::Request::BuildSchema},
      {"Staging::Response", &Staging::Response::BuildSchema},
  });
}

}  // namespace
