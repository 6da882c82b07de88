// Tests of the backup registry over addons that the stand-in loaders visit.
#include "enterprise/managers/vesk/backupers/backup_command/backup_registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"
#include "platform/addon.h"
#include "platform/host_services_control.h"
#include "platform/service_provider_standin.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using Vesk::Backup::Backuper;

class StubBackuper final : public Backuper {
 public:
  Common::Error CreateProcess(const Vesk::Dto::BackupPlan&, Vum::ActivityContext&, Vesk::Backup::ProgressCallback&,
                              std::unique_ptr<Vesk::Backup::BackupProcess>&) override {
    return Common::Error();
  }
  std::vector<std::string> GetItemTypes() const override { return {"folder"}; }
};

// A backuper addon when `is_backuper`, an addon of another kind otherwise (which still has the
// backuper addon's operations, to show they are never reached). Notes every call in `log` as
// "NAME create" and "NAME shutdown".
class TestAddon final : public Core::Addon, public Vesk::Backup::BackuperAddon {
 public:
  TestAddon(std::string name, bool is_backuper, bool gives_backuper, std::vector<std::string>& log)
      : name_(std::move(name)), is_backuper_(is_backuper), gives_backuper_(gives_backuper), log_(log) {}
  void* DynamicCast(const char* type_name) override {
    // The argument is the mangled name of a pointer type, compared as text. An unknown name, or an
    // addon of another kind, falls through to null.
    if (is_backuper_ && std::string(type_name) == "PN4Vesk6Backup13BackuperAddonE") {
      // The class has two bases, so its BackuperAddon part may sit at another address than the
      // object itself. The cast must come before the conversion to void*, because afterwards the
      // type needed to adjust the pointer is lost.
      return static_cast<Vesk::Backup::BackuperAddon*>(this);
    }
    return nullptr;
  }
  std::string GetName() const override { return name_; }
  uint32_t GetVersion() const override { return 1; }
  void Initialize(const Core::AddonInitContext&) override {}

  std::shared_ptr<Backuper> CreateBackuper(const Lyx::Construction::UnitFactory& factory,
                                           Runtime::ServiceProvider& services) override {
    // Logged before the throw and the null return below, so an attempt that yields nothing still
    // shows in the log.
    log_.push_back(name_ + " create");
    seen_factory = &factory;
    seen_services = &services;
    if (create_failure) throw *create_failure;
    if (!gives_backuper_) return nullptr;
    // Keeping a reference here holds each backuper alive, so the tests can compare pointers
    // without an address being reused. made[n] belongs to the n-th call that gave a backuper.
    made.push_back(std::make_shared<StubBackuper>());
    return made.back();
  }
  void Shutdown() override {
    log_.push_back(name_ + " shutdown");
    if (shutdown_failure) throw *shutdown_failure;
  }

  const Lyx::Construction::UnitFactory* seen_factory = nullptr;
  Runtime::ServiceProvider* seen_services = nullptr;
  std::vector<std::shared_ptr<Backuper>> made;
  std::optional<Common::Error> create_failure;
  std::optional<Common::Error> shutdown_failure;

 private:
  std::string name_;
  bool is_backuper_;
  bool gives_backuper_;
  // Refers to the fixture's log, which must outlive the addon.
  std::vector<std::string>& log_;
};

class BackupRegistryTest : public ::testing::Test {
 protected:
  BackupRegistryTest() { AddonLoaderProviderClient::Set(&PlatformStandin::StandinAddonLoaderProvider()); }
  ~BackupRegistryTest() override {
    // This body runs before the members are destroyed, so the loader drops its raw pointers while
    // the addons are still alive.
    for (const auto& addon : addons_) PlatformStandin::RemoveLoadedAddon(addon.get());
    // The switch lives outside the fixture, so it is put back here; otherwise the tests after the
    // one that sets it would also see an empty loader.
    PlatformStandin::SetAddonLoaderEmpty(false);
  }

  TestAddon& Load(const char* name, bool is_backuper, bool gives_backuper) {
    // The vector holds pointers, not addons, so the references handed out by earlier Load calls
    // stay valid when it grows.
    addons_.push_back(std::make_unique<TestAddon>(name, is_backuper, gives_backuper, log_));
    PlatformStandin::AddLoadedAddon(addons_.back().get());
    return *addons_.back();
  }

  const Lyx::Construction::UnitFactory& factory_ = Lyx::GetDefaultUnitFactory();
  PlatformStandin::ServiceProviderStandin services_;
  std::vector<std::string> log_;
  // Declared after log_, so the addons are destroyed before the log they refer to.
  std::vector<std::unique_ptr<TestAddon>> addons_;
};

TEST_F(BackupRegistryTest, OnlyBackuperAddonsAreAskedAndAllOfThemShutDown) {
  TestAddon& giving = Load("giving", true, true);
  TestAddon& other = Load("other", false, true);
  TestAddon& empty = Load("empty", true, false);
  {
    // The registry gets its own scope because its destructor does the shutting down; the log is
    // compared once inside the scope and once after it.
    Vesk::Backup::BackupRegistry registry;
    const std::vector<std::shared_ptr<Backuper>> backupers = registry.GetBackupers(factory_, services_);
    // Three addons are loaded, two are asked and one backuper comes back: the null from "empty" is
    // left out of the result rather than passed on.
    ASSERT_EQ(backupers.size(), 1u);
    ASSERT_EQ(giving.made.size(), 1u);
    EXPECT_EQ(backupers[0], giving.made[0]);
    for (TestAddon* asked : {&giving, &empty}) {
      EXPECT_EQ(asked->seen_factory, &factory_);
      EXPECT_EQ(asked->seen_services, &services_);
    }
    EXPECT_THAT(log_, ::testing::ElementsAre("giving create", "empty create"));
  }
  // The addon that never made a backuper is shut down too; the other kind never hears a thing.
  EXPECT_THAT(log_, ::testing::ElementsAre("giving create", "empty create", "giving shutdown", "empty shutdown"));
  EXPECT_EQ(other.seen_factory, nullptr);
}

TEST_F(BackupRegistryTest, EveryCallAsksTheAddonsAgain) {
  TestAddon& first = Load("first", true, true);
  TestAddon& second = Load("second", true, true);
  Vesk::Backup::BackupRegistry registry;
  const std::vector<std::shared_ptr<Backuper>> once = registry.GetBackupers(factory_, services_);
  const std::vector<std::shared_ptr<Backuper>> twice = registry.GetBackupers(factory_, services_);
  ASSERT_EQ(first.made.size(), 2u);
  ASSERT_EQ(second.made.size(), 2u);
  // In the loader's order, new objects each time.
  EXPECT_THAT(once, ::testing::ElementsAre(first.made[0], second.made[0]));
  EXPECT_THAT(twice, ::testing::ElementsAre(first.made[1], second.made[1]));
  // Two calls over two addons give four creates. The registry is still alive here, so no shutdown
  // is logged yet.
  EXPECT_THAT(log_, ::testing::ElementsAre("first create", "second create", "first create", "second create"));
}

TEST_F(BackupRegistryTest, WithoutALoaderNothingIsFoundOrShutDown) {
  // An addon that would give a backuper is loaded on purpose, so the empty result comes from the
  // loader switch and not from a lack of addons.
  Load("giving", true, true);
  PlatformStandin::SetAddonLoaderEmpty(true);
  {
    Vesk::Backup::BackupRegistry registry;
    EXPECT_TRUE(registry.GetBackupers(factory_, services_).empty());
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(BackupRegistryTest, AnAddonsFailurePassesThroughAndEndsTheWalk) {
  TestAddon& failing = Load("failing", true, true);
  Load("later", true, true);
  failing.create_failure = Common::Error(0x00770001u, u"no backuper", COMMON_ERROR_LOCATION());
  Vesk::Backup::BackupRegistry registry;
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)registry.GetBackupers(factory_, services_); }),
              HasCode(0x00770001u));
  // "later" is missing because the exception left GetBackupers before its turn came.
  EXPECT_THAT(log_, ::testing::ElementsAre("failing create"));
}

TEST_F(BackupRegistryTest, AShutdownThatThrowsIsTracedAndTheDestructorReturns) {
  TestAddon& failing = Load("failing", true, true);
  failing.shutdown_failure = Common::Error(0x00770002u, u"shutdown refused", COMMON_ERROR_LOCATION());
  // Has to exist before the registry is destroyed, since the error is traced from within that
  // destructor. An exception escaping the destructor would end the test process, as destructors
  // are noexcept by default.
  TestSupport::TraceRecorder trace;
  { Vesk::Backup::BackupRegistry registry; }
  EXPECT_THAT(log_, ::testing::ElementsAre("failing shutdown"));
  const std::vector<TestSupport::TracedError> traced = trace.Errors();
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].level, 4u);
  EXPECT_THAT(traced[0].error, HasCode(0x00770002u));
}

}  // namespace
