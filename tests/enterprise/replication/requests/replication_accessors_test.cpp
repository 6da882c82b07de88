// The accessors of the replication data classes: typed, data-object and record setters, the
// data-object getter, objects without data and the class test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/replication/protection/protection_parameters.h"
#include "enterprise/replication/requests/replication_requests.h"
#include "fuzz/data_object_rows.h"
#include "tests/enterprise/common/lyx/wrapping_factory.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;
using DataObjectRows::RecordingHandler;
using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

Lyx::Construction::Unit& Field(const Lyx::PlainObject& object, const char* name) {
  return Lyx::Util::GetProperty(object.Branch(), Lyx::StaticName::Owning(name)).GetValue();
}

bool IsNil(const Lyx::View::Unit& unit) { return Lyx::Util::HasTrait(unit, Lyx::StaticName("Nil")); }

void AddTrait(Lyx::Construction::Unit& unit, const char* name, UnitPtr value) {
  Lyx::Util::AddTrait(unit, Lyx::StaticName::Owning(name), std::move(value), Factory());
}

Common::Guid ParsedGuid(const char* text) {
  Common::Guid guid;
  EXPECT_TRUE(guid.Parse(text));
  return guid;
}

// Fails every unit it makes once armed.
class FailingFactory final : public LyxTest::WrappingUnitFactory {
 public:
  bool armed = false;

 protected:
  UnitPtr Wrap(UnitPtr inner) const override {
    if (armed) throw Common::Error(0x00fc0031, "no units", COMMON_ERROR_LOCATION());
    return inner;
  }
};

struct AccessorCase {
  const char* name;
  std::function<void()> run;
};

const AccessorCase kCases[] = {
    {"a viewed host-parameters unit takes HostID without traits and keeps its one Is",
     [] {
       Replication::HostParameters parameters(Factory());
       Replication::DestinationHost host(
           Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(parameters.Copy()), Factory()));
       host.SetHostID(u"host-7");
       EXPECT_EQ(Printed(host.Branch()),
                 " Root (Composite)\n"
                 "   [Is (Common::String) = Replication::HostParameters]\n"
                 "   HostCredentials (Composite)\n"
                 "     [Is (Common::String) = Common::Credentials]\n"
                 "     [Nil (NIL)]\n"
                 "     [Version (y) = 1]\n"
                 "     Password (Common::String) = \n"
                 "     UserName (Common::String) = \n"
                 "   HostID (Common::String) = host-7\n"
                 "   HostIP (Common::String) = \n"
                 "     [Nil (NIL)]\n");
     }},
    {"a string setter on a dword unit throws the type mismatch, stores nothing and drops Nil",
     [] {
       Replication::HostParameters parameters(Factory());
       UnitPtr number = Factory().CreateDWord(7);
       AddTrait(*number, "Nil", Factory().CreateNil());
       Lyx::Util::AddProperty(parameters.Branch(), Lyx::StaticName("HostIP"), std::move(number), Factory());
       EXPECT_THAT(ExpectThrows<Common::Error>([&] { parameters.SetHostIP(u"10.0.0.1"); }), HasCode(0xfa000au));
       EXPECT_EQ(Printed(Field(parameters, "HostIP")), " Root (j) = 7\n");
     }},
    {"a typed setter stores in place and drops Nil",
     [] {
       Replication::HostedMachine machine(Factory());
       const Lyx::Construction::Unit* before = &Field(machine, "MachineID");
       machine.SetMachineID(ParsedGuid("01234567-89AB-CDEF-0123-456789ABCDEF"));
       EXPECT_EQ(&Field(machine, "MachineID"), before);
       EXPECT_EQ(Printed(Field(machine, "MachineID")),
                 " Root (Common::Guid) = 01234567-89AB-CDEF-0123-456789ABCDEF\n");
     }},
    {"a derived destination goes in whole, and a base one after it leaves nothing of it",
     [] {
       Replication::ReplicateRequest request(Factory());
       Replication::NewDestinationSettings created(Factory());
       request.SetTargetSettings(created);
       const Lyx::View::Unit& stored = Field(request, "TargetSettings");
       EXPECT_FALSE(IsNil(stored));
       EXPECT_TRUE(Lyx::Util::UnitsEqual(stored, created.Branch()));
       EXPECT_TRUE(Lyx::Util::HasTraitWithValue(stored, Lyx::StaticName("Is"),
                                                Lyx::MakeTypeName("Replication::NewDestinationSettings")));
       for (const char* name : {"DataStoreName", "Hardware", "NameTemplate", "NetworkName", "ProvisioningMode",
                                "ResourcePoolID"}) {
         SCOPED_TRACE(name);
         EXPECT_TRUE(IsNil(Lyx::Util::GetProperty(stored, Lyx::StaticName::Owning(name)).GetValue()));
       }
       const Replication::DestinationSettings base(Factory());
       request.SetTargetSettings(base);
       EXPECT_EQ(Printed(Field(request, "TargetSettings")), Printed(base.Branch()));
       EXPECT_FALSE(Lyx::Util::HasProperty(Field(request, "TargetSettings"), Lyx::StaticName("DataStoreName")));
     }},
    {"a machine whose host was never set goes in with Host under Nil",
     [] {
       Replication::ReplicateRequest request(Factory());
       Replication::HostedMachine machine(Factory());
       machine.SetMachineID(ParsedGuid("00000000-0000-0000-0000-000000000001"));
       request.SetSource(machine);
       machine.SetMachineID(Common::Guid());
       const Lyx::View::Unit& source = Field(request, "Source");
       EXPECT_FALSE(IsNil(source));
       EXPECT_TRUE(IsNil(Lyx::Util::GetProperty(source, Lyx::StaticName("Host")).GetValue()));
       EXPECT_EQ(Printed(Lyx::Util::GetProperty(source, Lyx::StaticName("MachineID")).GetValue()),
                 " Root (Common::Guid) = 00000000-0000-0000-0000-000000000001\n");
     }},
    {"a record setter carries X over, not a name the new unit has, nor IsEmpty and ptr_mark",
     [] {
       Replication::HostParameters parameters(Factory());
       Lyx::Construction::Unit& old = Field(parameters, "HostCredentials");
       AddTrait(old, "X", Factory().CreateString(u"kept"));
       AddTrait(old, "IsEmpty", Factory().CreateNil());
       AddTrait(old, "ptr_mark", Factory().CreateNil());
       AddTrait(old, "Version", Factory().CreateDWord(9));
       parameters.SetHostCredentials({u"root", u"secret"});
       EXPECT_EQ(Printed(Field(parameters, "HostCredentials")),
                 " Root (Composite)\n"
                 "   [Is (Common::String) = Common::Credentials]\n"
                 "   [Version (y) = 1]\n"
                 "   [X (Common::String) = kept]\n"
                 "   Password (Common::String) = secret\n"
                 "   UserName (Common::String) = root\n");
     }},
    {"a writer's error passes out of the record setter and the old unit stays, less Nil",
     [] {
       FailingFactory factory;
       Replication::HostParameters parameters(factory);
       const Lyx::Construction::Unit* before = &Field(parameters, "HostCredentials");
       factory.armed = true;
       EXPECT_THAT(ExpectThrows<Common::Error>([&] { parameters.SetHostCredentials({u"root", u"secret"}); }),
                   HasCode(0x00fc0031u));
       factory.armed = false;
       EXPECT_EQ(&Field(parameters, "HostCredentials"), before);
       EXPECT_EQ(Printed(Field(parameters, "HostCredentials")),
                 " Root (Composite)\n"
                 "   [Is (Common::String) = Common::Credentials]\n"
                 "   [Version (y) = 1]\n"
                 "   Password (Common::String) = \n"
                 "   UserName (Common::String) = \n");
     }},
    {"an object without data fails with 0xfa0001 naming the branch",
     [] {
       Replication::DestinationHost host;
       const Common::Error error = ExpectThrows<Common::Error>([&] { host.SetHostID(u"h"); });
       EXPECT_THAT(error, HasCode(0xfa0001u));
       EXPECT_STREQ(error.GetLocation().function, "Branch");
       EXPECT_NE(host.DefaultValue(), nullptr);
     }},
    {"the target settings getter is a view into the parameters",
     [] {
       const Replication::ProtectionParameters parameters(Factory());
       const Replication::DestinationSettings settings = parameters.GetTargetSettings();
       EXPECT_FALSE(IsNil(Field(parameters, "TargetSettings")));
       EXPECT_EQ(&settings.Branch(), &Field(parameters, "TargetSettings"));
       EXPECT_EQ(settings.Root(), parameters.Root());
       Replication::ReplicateRequest request(Factory());
       request.SetTargetSettings(settings);
       EXPECT_TRUE(Lyx::Util::UnitsEqual(Field(request, "TargetSettings"), Field(parameters, "TargetSettings")));
     }},
    {"a missing target settings field under a returning handler gives a separate default object",
     [] {
       RecordingHandler handler;
       const Replication::ProtectionParameters parameters(Factory(), &handler);
       Lyx::Util::RemoveProperty(parameters.Branch(), Lyx::StaticName("TargetSettings"));
       const Replication::DestinationSettings settings = parameters.GetTargetSettings();
       EXPECT_EQ(handler.log, "missing TargetSettings\n");
       EXPECT_NE(settings.Root(), parameters.Root());
       EXPECT_TRUE(Lyx::Util::UnitsEqual(settings.Branch(), *settings.DefaultValue()));
       Lyx::Util::AddProperty(settings.Branch(), Lyx::StaticName("Extra"), Factory().CreateDWord(1), Factory());
       EXPECT_FALSE(Lyx::Util::HasProperty(parameters.Branch(), Lyx::StaticName("TargetSettings")));
     }},
    {"a missing target settings field under the default handler throws 0xfa000d",
     [] {
       const Vesk::Dto::SpecificProtectionParameters plain(Factory());
       const Replication::ProtectionParameters parameters(
           Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(plain.Copy()), Factory()));
       EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)parameters.GetTargetSettings(); }), HasCode(0xfa000du));
     }},
};

TEST(ReplicationAccessors, CasesOverAFewClasses) {
  for (const AccessorCase& c : kCases) {
    SCOPED_TRACE(c.name);
    c.run();
  }
}

// A unit is of a class when it carries each "Is" trait of the class's default unit.
bool IsOfClass(const Lyx::View::Unit& unit, const Lyx::BaseObject& model) {
  return Lyx::Util::TraitsIncluded(*model.DefaultValue(), unit);
}

TEST(ReplicationAccessors, TheClassTestAsksForEveryIsTraitOfTheClass) {
  Replication::HostParameters parameters(Factory());
  Replication::DestinationHost host(Factory());
  EXPECT_TRUE(IsOfClass(host.Branch(), parameters));
  EXPECT_TRUE(IsOfClass(host.Branch(), host));
  EXPECT_FALSE(IsOfClass(parameters.Branch(), host));
  const Replication::NewDestinationSettings created(Factory());
  const Replication::ExistingDestinationSettings existing(Factory());
  EXPECT_FALSE(IsOfClass(created.Branch(), existing));
}

}  // namespace
