#include "enterprise/common/vum/command/argument_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;
using TestSupport::IsSuccess;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::unique_ptr<Lyx::Construction::Unit> Record(const char* name, uint32_t value) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, Lyx::StaticName::Borrowing(name), Factory().CreateDWord(value), Factory());
  return unit;
}

class Plan : public Lyx::BaseObject {
 public:
  using BaseObject::BaseObject;
};

class Outcome : public Lyx::BaseObject {
 public:
  using BaseObject::BaseObject;
};

class PlanCommand : public Vum::TypifiedCommand<Plan, Outcome> {
 public:
  Common::String GetDescription() const override { return u"plan command"; }
  Common::Guid GetID() const override { return CommandTest::CommandId(); }
  Outcome RunLogic() override {
    ++runs;
    return Outcome(Lyx::PlainObjectData(Record("Done", 3), Factory()));
  }
  int runs = 0;
};

TEST(ArgumentHolderCommand, ReadsTheArgumentObjectWhenSet) {
  PlanCommand command;
  std::unique_ptr<Lyx::Construction::Unit> argument = Record("Volume", 4);
  command.SetArgument(argument, Factory());
  const std::unique_ptr<Lyx::Construction::Unit> read = command.GetTypedArgument().Copy();
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*read, *Record("Volume", 4)));
  // The object is a copy: the argument unit stays as it was when the object changes.
  Lyx::Util::AddProperty(*read, "Other", Factory().CreateDWord(1), Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*command.GetArgument(), *Record("Volume", 4)));

  std::unique_ptr<Lyx::Construction::Unit> second = Record("Volume", 5);
  command.SetArgument(second, Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*command.GetTypedArgument().Copy(), *Record("Volume", 5)));
}

TEST(ArgumentHolderCommand, ReadingFailurePassesToTheFactory) {
  // The first make of the argument's own factory (the reader's copy) fails.
  SerializeTest::CountingFactory failing(1);
  class FailingFactory : public Vum::BaseCommandFactory {
   public:
    explicit FailingFactory(const Lyx::Construction::UnitFactory& factory)
        : BaseCommandFactory({CommandTest::CommandId(), "default_queue", 0, u"Business"}), factory_(factory) {}
    std::unique_ptr<Vum::PublicCommand> CreateCommandWithoutArgument() override {
      auto command = std::make_unique<PlanCommand>();
      std::unique_ptr<Lyx::Construction::Unit> argument = Record("Volume", 1);
      command->SetArgument(argument, factory_);
      return command;
    }
    std::unique_ptr<Vum::Command> CreateCommandFromArgument(const Lyx::View::Unit&) override { return nullptr; }

   private:
    const Lyx::Construction::UnitFactory& factory_;
  } factory(failing);
  std::unique_ptr<Vum::Command> out;
  const Common::Error result = factory.CreateCommand(*Record("Volume", 2), out);
  EXPECT_THAT(result, HasCode(0x01350015u));
  EXPECT_THAT(result.GetReason(), HasCode(0x0fff0001u));
  EXPECT_EQ(out, nullptr);
}

TEST(TypifiedCommand, RunWritesTheResultObject) {
  CommandTest::Host host;
  PlanCommand command;
  std::unique_ptr<Lyx::Construction::Unit> argument = Record("Volume", 4);
  command.SetArgument(argument, Factory());
  EXPECT_THAT(command.Execute(host.context), IsSuccess());
  EXPECT_EQ(command.runs, 1);
  const auto results = host.context.Units(PlatformStandin::ActivityContextStandin::UnitKind::kResult);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*results[0], *Record("Done", 3)));
}

}  // namespace
