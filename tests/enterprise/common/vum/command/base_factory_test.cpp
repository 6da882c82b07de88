#include "enterprise/common/vum/command/base_factory.h"
#include "enterprise/common/vum/command/basic_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using CommandTest::Host;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::unique_ptr<Lyx::Construction::Unit> Argument(uint32_t value) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, "Value", Factory().CreateDWord(value), Factory());
  return unit;
}

uint32_t ValueOf(const Lyx::View::Unit& unit) {
  return Lyx::Util::GetValue<uint32_t>(Lyx::Util::GetProperty(unit, "Value").GetValue());
}

std::string TextProperty(const Lyx::View::Unit& unit, const char* name) {
  const Lyx::View::Property* property = Lyx::Util::FindProperty(unit, Lyx::StaticName::Borrowing(name));
  if (property == nullptr) return "(missing)";
  return ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(property->GetValue()));
}

class ArgumentCommand : public Vum::PublicCommand {
 public:
  explicit ArgumentCommand(int* alive = nullptr) : alive_(alive) {
    if (alive_ != nullptr) ++*alive_;
  }
  ~ArgumentCommand() override {
    if (alive_ != nullptr) --*alive_;
  }
  Common::String GetDescription() const override { return u"argument command"; }
  Common::Guid GetID() const override { return CommandTest::CommandId(); }
  std::unique_ptr<Lyx::Construction::Unit> ExecuteLogic() override { return nullptr; }
  void OnArgumentSet(const Lyx::Construction::Unit& argument) override {
    ++hook_calls;
    if (hook) hook(argument);
  }

  std::function<void(const Lyx::Construction::Unit&)> hook;
  int hook_calls = 0;

 private:
  int* alive_;
};

// Each creation path is scripted; without a script it makes nothing.
class ScriptedFactory : public Vum::BaseCommandFactory {
 public:
  explicit ScriptedFactory(const char16_t* kind = u"Business")
      : BaseCommandFactory({CommandTest::CommandId(), "default_queue", 2, kind}) {}
  std::unique_ptr<Vum::PublicCommand> CreateCommandWithoutArgument() override {
    ++without_calls;
    return without ? without() : nullptr;
  }
  std::unique_ptr<Vum::Command> CreateCommandFromArgument(const Lyx::View::Unit& argument) override {
    ++from_calls;
    return from ? from(argument) : nullptr;
  }

  std::function<std::unique_ptr<Vum::PublicCommand>()> without;
  std::function<std::unique_ptr<Vum::Command>(const Lyx::View::Unit&)> from;
  int without_calls = 0;
  int from_calls = 0;
};

TEST(BaseCommandFactory, ReportsItsParameters) {
  ScriptedFactory factory;
  EXPECT_EQ(factory.GetID().ToString(), "8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  EXPECT_EQ(factory.GetQueueName(), "default_queue");
  EXPECT_EQ(factory.GetNumber(), 2u);
  EXPECT_EQ(factory.Query(), nullptr);
  EXPECT_EQ(factory.GetProvider(), nullptr);
  Host host;
  factory.SetProvider(&host.services);
  EXPECT_EQ(factory.GetProvider(), &host.services);
}

TEST(BaseCommandFactory, IsBusinessOnlyForTheExactKind) {
  const struct {
    const char16_t* kind;
    bool business;
  } cases[] = {{u"Business", true},  {u"business", false}, {u"BUSINESS", false},       {u"Infrastructural", false},
               {u"System", false},   {u"", false},         {u"Business ", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(Common::String(c.kind)));
    EXPECT_EQ(ScriptedFactory(c.kind).IsBusiness(), c.business);
  }
}

TEST(BaseCommandFactory, CommandWithoutArgumentGetsAnIndependentCopy) {
  Host host;
  ScriptedFactory factory;
  factory.SetProvider(&host.services);
  ArgumentCommand* made = nullptr;
  factory.without = [&] {
    auto command = std::make_unique<ArgumentCommand>();
    made = command.get();
    return command;
  };
  std::unique_ptr<Lyx::Construction::Unit> argument = Argument(7);
  std::unique_ptr<Vum::Command> out;
  ASSERT_THAT(factory.CreateCommand(*argument, out), IsSuccess());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(out.get(), static_cast<Vum::Command*>(made));
  EXPECT_EQ(factory.from_calls, 0);
  EXPECT_EQ(made->hook_calls, 1);
  ASSERT_NE(made->GetArgument(), nullptr);
  EXPECT_NE(made->GetArgument(), argument.get());
  EXPECT_EQ(&made->GetUnitFactory(), Lyx::GetViewUnitFactory());

  Lyx::Util::AddProperty(*argument, "Later", Factory().CreateDWord(8), Factory());
  EXPECT_FALSE(Lyx::Util::HasProperty(*made->GetArgument(), "Later"));
  EXPECT_EQ(ValueOf(*made->GetArgument()), 7u);

  // The details hold a copy of the argument; the run adds the kind.
  std::shared_ptr<const Lyx::View::Unit> details = made->GetActivityDetails();
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(ValueOf(Lyx::Util::GetProperty(*details, "Argument").GetValue()), 7u);
  EXPECT_EQ(made->GetInfoDetails(), nullptr);
  EXPECT_THAT(out->Execute(host.context), IsSuccess());
  const auto published = host.context.Units(PlatformStandin::ActivityContextStandin::UnitKind::kDetails);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(TextProperty(*published[0], "Specific"), "Business");
  EXPECT_TRUE(Lyx::Util::UnitsEqual(Lyx::Util::GetProperty(*published[0], "Argument").GetValue(), *Argument(7)));
}

TEST(BaseCommandFactory, FallsBackToCreationFromTheArgument) {
  Host host;
  ScriptedFactory factory;
  factory.SetProvider(&host.services);
  const Lyx::View::Unit* seen = nullptr;
  factory.from = [&](const Lyx::View::Unit& argument) {
    seen = &argument;
    return std::make_unique<ArgumentCommand>();
  };
  std::unique_ptr<Lyx::Construction::Unit> argument = Argument(1);
  std::unique_ptr<Vum::Command> out;
  ASSERT_THAT(factory.CreateCommand(*argument, out), IsSuccess());
  EXPECT_EQ(factory.without_calls, 1);
  EXPECT_EQ(seen, argument.get());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(dynamic_cast<ArgumentCommand&>(*out).GetArgument(), nullptr);
}

TEST(BaseCommandFactory, NullFromTheArgumentIsSuccessWithAnEmptyHolder) {
  Host host;
  ScriptedFactory factory;
  factory.SetProvider(&host.services);
  int alive = 0;
  std::unique_ptr<Vum::Command> out = std::make_unique<ArgumentCommand>(&alive);
  ASSERT_EQ(alive, 1);
  EXPECT_THAT(factory.CreateCommand(*Argument(1), out), IsSuccess());
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(factory.from_calls, 1);
}

TEST(BaseCommandFactory, CreationFailuresBecomeTheCreationError) {
  struct Case {
    const char* name;
    bool hook_throws;
  };
  const Case cases[] = {{"argument hook", true}, {"creation from the argument", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    ScriptedFactory factory;
    factory.SetProvider(&host.services);
    int alive = 0;
    if (c.hook_throws) {
      factory.without = [&] {
        auto command = std::make_unique<ArgumentCommand>(&alive);
        command->hook = [](const Lyx::Construction::Unit&) { throw CommandTest::Failure(0x00770001, u"bad plan"); };
        return command;
      };
    } else {
      factory.from = [](const Lyx::View::Unit&) -> std::unique_ptr<Vum::Command> {
        throw CommandTest::Failure(0x00770001, u"bad plan");
      };
    }
    std::unique_ptr<Vum::Command> out;
    const Common::Error result = factory.CreateCommand(*Argument(1), out);
    EXPECT_THAT(result, HasCode(0x01350015u));
    EXPECT_EQ(result.GetLocation().id, 0x180cf35a6987225fu);
    EXPECT_EQ(result.GetLocation().line, 50u);
    EXPECT_STREQ(result.GetLocation().function, "CreateCommand");
    EXPECT_STREQ(result.GetParameterNames(), "TraceLevel,$module");
    EXPECT_EQ(result.GetNumberParameter("TraceLevel"), 1u);
    EXPECT_EQ(ConvertToUtf8(result.GetText()),
              "The command 8F01AC13-F59E-4851-9204-DE1FD77E36B4 cannot be created.");
    EXPECT_THAT(result.GetReason(), HasCode(0x00770001u));
    EXPECT_EQ(ConvertToUtf8(result.GetReason().GetText()), "bad plan");
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(alive, 0);
  }
}

TEST(PublicCommand, SetArgumentReplacesAndKeepsTheSameUnit) {
  ArgumentCommand command;
  EXPECT_EQ(command.GetActivityDetails(), nullptr);
  EXPECT_EQ(&command.GetUnitFactory(), &Lyx::GetDefaultUnitFactory());
  std::unique_ptr<Lyx::Construction::Unit> first = Argument(1);
  command.SetArgument(first, Factory());
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(ValueOf(*command.GetArgument()), 1u);
  std::unique_ptr<Lyx::Construction::Unit> second = Argument(2);
  command.SetArgument(second, Factory());
  EXPECT_EQ(ValueOf(*command.GetArgument()), 2u);
  EXPECT_EQ(command.hook_calls, 2);
  // Setting the held unit again keeps it alive.
  std::unique_ptr<Lyx::Construction::Unit> same(const_cast<Lyx::Construction::Unit*>(command.GetArgument()));
  command.SetArgument(same, Factory());
  EXPECT_EQ(ValueOf(*command.GetArgument()), 2u);
}

}  // namespace

namespace {

TEST(BasicCommandFactory, MakesTheCommandClassWithACopyOfTheArgument) {
  Host host;
  Vum::Factories::Basic<ArgumentCommand> factory({CommandTest::CommandId(), "default_queue", 0, u"Business"});
  factory.SetProvider(&host.services);
  EXPECT_EQ(factory.GetNumber(), 0u);
  EXPECT_TRUE(factory.IsBusiness());
  EXPECT_EQ(factory.CreateCommandFromArgument(*Argument(1)), nullptr);
  std::unique_ptr<Lyx::Construction::Unit> argument = Argument(9);
  std::unique_ptr<Vum::Command> out;
  ASSERT_THAT(factory.CreateCommand(*argument, out), IsSuccess());
  auto* made = dynamic_cast<ArgumentCommand*>(out.get());
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->GetArgument(), nullptr);
  EXPECT_NE(made->GetArgument(), argument.get());
  EXPECT_EQ(ValueOf(*made->GetArgument()), 9u);
}

}  // namespace
