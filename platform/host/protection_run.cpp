// The host's services of a whole protection run and the demo plan it runs.
#include "platform/host/protection_run.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/uri/uri.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/activity.h"
#include "enterprise/common/vum/unit_to_core_progress.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "platform/activity_storage_standin.h"
#include "platform/archive_manager_standin.h"
#include "platform/backuper_control.h"
#include "platform/credentials_resolver.h"
#include "platform/facade_standin.h"
#include "platform/feature_registry_standin.h"
#include "platform/location_manager_standin.h"
#include "platform/machine_information_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/peer_commands_control.h"
#include "platform/peer_commands/archive_commands.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"
#include "platform/session_manager_standin.h"
#include "platform/task_manager_standin.h"

namespace Host {
namespace {

using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

// Fixed ids, the same for each run. kActivity is both the id the constructor files the workflow's
// activity under and the one ActivityId() returns; kTask goes into Environment() and comes back
// from TaskId(). A caller can therefore match what the workflow reports against them.
constexpr char kActivity[] = "2D7A4C1E-9B3F-4E58-A6D0-71C2E8F49B35";
constexpr char kProcessRoot[] = "5E3B9A70-1C4D-4F26-8B19-D0A7E6C35F42";
constexpr char kItemInstance[] = "B4E1F0A2-3C5D-4E6F-8071-92A3B4C5D6E7";
constexpr char kTask[] = "9C41E7B2-6A05-4D83-B1F9-3E28C7D6A054";
constexpr char kPlan[] = "7F2E6D1C-0B9A-4857-9C3D-E4F5A6B7C8D9";

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// Meant for the well-formed id constants: the outcome of Parse is not passed on, so a caller
// learns nothing about text that does not parse.
Common::Guid Id(const char* text) {
  Common::Guid id;
  id.Parse(text);
  return id;
}

// The text is handed over as a C string, so anything after an embedded NUL is lost.
Common::String Wide(const std::string& text) { return Common::MakeU16String(text.c_str()); }

// Resolves every link to one password; the link's user name is kept.
class Resolver final : public AccessManagement::CredentialsResolverManager,
                       public ArchiveManagement::CredentialsResolver {
 public:
  // Succeeds whatever the link is, and counts the call even when no password has been set yet; the
  // password is then the default-constructed one. The lock keeps a concurrent SetPassword from
  // changing the string while it is copied.
  Common::Error Resolve(const AccessManagement::Logon& link, AccessManagement::Logon& resolved) override {
    std::lock_guard<std::mutex> hold(lock_);
    ++calls_;
    resolved.UserName = link.UserName;
    resolved.Password = password_;
    return Common::Error();
  }
  void SetPassword(Common::String password) {
    std::lock_guard<std::mutex> hold(lock_);
    password_ = std::move(password);
  }
  size_t Calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }

 private:
  mutable std::mutex lock_;
  Common::String password_;
  size_t calls_ = 0;
};

// A facade child's activity as the activity storage holds it. Its clones, the child activities
// of the child's items, report their progress; the host folds it into the child's own: the
// mean of the clones' latest percentages.
class ChildActivity final : public Vum::Activity, public std::enable_shared_from_this<ChildActivity> {
 public:
  // The object must be owned by a shared_ptr, as RunStorage makes it, because Clone() calls
  // shared_from_this().
  explicit ChildActivity(std::shared_ptr<PlatformStandin::FacadeChild> child) : child_(std::move(child)) {}

  // Clone `index` reported `unit`.
  void FoldProgress(size_t index, const Lyx::View::Unit& unit) {
    Core::Progress progress;
    // A unit that is not readable as progress, or has a total of zero, leaves the last percentage
    // in place; the check also guards the division below.
    if (Vum::Unit2CoreProgress(unit, progress, Factory()).IsFailure() || progress.GetTotal() == 0) return;
    std::unique_ptr<Lyx::Construction::Unit> folded;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (index >= percents_.size()) return;
      // Widening before the multiplication keeps the product from wrapping in 32 bits: 50,000,000
      // * 100 is 5,000,000,000. The division rounds down, so 1 of 3 is stored as 33. The latest
      // report replaces the earlier one even if it is lower.
      percents_[index] = static_cast<uint32_t>(uint64_t{progress.GetCurrent()} * 100 / progress.GetTotal());
      // Clones that have not reported yet count as 0: with 100, 50 and 0 the sum is 150 and the
      // child shows 150 / 3 = 50. The divisor cannot be zero, since the index check above has
      // shown that there is at least one entry.
      uint64_t sum = 0;
      for (const uint32_t percent : percents_) sum += percent;
      // The mean is wrapped as a progress unit of its own with a total of 100, so the child
      // receives the same kind of unit that a clone reports.
      folded = Factory().CreateComposite();
      Lyx::Util::AddTrait(*folded, "Is", Factory().CreateString(u"Core::Progress"), Factory());
      Lyx::Util::AddProperty(*folded, "Current", Factory().CreateDWord(static_cast<uint32_t>(sum / percents_.size())),
                             Factory());
      Lyx::Util::AddProperty(*folded, "Total", Factory().CreateDWord(100), Factory());
    }
    // Done after the lock is released, so that nothing the child does on a progress report runs
    // while lock_ is held.
    child_->SetProgress(*folded);
  }

  Common::Guid GetActivityId() override { return child_->GetActivityId(); }
  // Progress set on the child's activity directly goes straight through and leaves the clones'
  // percentages alone; the next clone report overwrites it with the mean.
  void SetProgress(const Lyx::View::Unit& progress) override { child_->SetProgress(progress); }
  // Does nothing, like SetResult, SetState, Begin, Finish and ReportIssue below: of what is
  // reported here, progress and bottleneck alone reach the facade's child. Whether a child has
  // ended is read from the child itself, in EndedChildren().
  void SetItemEnd(int64_t) override {}
  void SetBottleneck(const Lyx::View::Unit& bottleneck) override { child_->SetBottleneck(bottleneck); }
  void SetResult(const Lyx::View::Unit&) override {}
  void SetState(uint32_t) override {}
  void Begin() override {}
  void Finish(const Common::Error&) override {}
  Vum::ActivityRecord GetRecord() override {
    return Vum::ActivityRecord{child_->GetActivityId(), u"protection step", Common::String(), nullptr};
  }
  // There is no unit to give for a facade child, so a caller has to cope with null.
  std::shared_ptr<const Lyx::View::Unit> GetUnit() override { return nullptr; }
  std::unique_ptr<Vum::Activity> Clone() override;
  // Carries over the id, name and description of the given record and replaces just its unit; the
  // activity's own state plays no part.
  Vum::ActivityRecord Compose(const Vum::ActivityRecord& record, std::shared_ptr<const Lyx::View::Unit> unit) override {
    return Vum::ActivityRecord{record.Id, record.Name, record.Description, std::move(unit)};
  }
  void ReportIssue(uint32_t, const Common::Error&) override {}

 private:
  const std::shared_ptr<PlatformStandin::FacadeChild> child_;
  // Guards percents_, which clones may update from different threads.
  std::mutex lock_;
  // One slot per clone, at the index the clone was given. Slots are never removed, so an index
  // stays valid and a finished clone keeps counting with its last percentage.
  std::vector<uint32_t> percents_;
};

// A child activity of an item: a stand-in activity of its own whose progress its parent folds.
class ItemActivity final : public Vum::ActivityDelegate {
 public:
  // The base is initialized before the members, so `parent` still holds the activity when its id
  // is read and is moved from only afterwards. The item's activity thus carries the same id as its
  // parent.
  ItemActivity(std::shared_ptr<ChildActivity> parent, size_t index)
      : ActivityDelegate(std::make_unique<PlatformStandin::ActivityStandin>(parent->GetActivityId(), nullptr)),
        parent_(std::move(parent)),
        index_(index) {}
  // The item's own activity gets the unit as reported; the parent then turns it into a percentage
  // and passes the new mean to the facade's child.
  void SetProgress(const Lyx::View::Unit& progress) override {
    ActivityDelegate::SetProgress(progress);
    parent_->FoldProgress(index_, progress);
  }
  // A clone of a clone becomes a sibling with its own slot in the parent, not a nested level, so
  // the mean stays a flat one over all clones.
  std::unique_ptr<Vum::Activity> Clone() override { return parent_->Clone(); }

 private:
  // Shared ownership keeps the parent, and with it the percentages, alive for as long as an item
  // still reports.
  const std::shared_ptr<ChildActivity> parent_;
  const size_t index_;
};

// Defined down here because it needs the complete ItemActivity, which in turn calls into
// ChildActivity.
std::unique_ptr<Vum::Activity> ChildActivity::Clone() {
  size_t index = 0;
  {
    // Taking the index and adding the slot under one lock gives concurrent clones different
    // indexes. The new slot lowers the next mean at once: with one clone at 80, a second one
    // brings the next reported value to (80 + 0) / 2 = 40 if the first repeats its 80.
    std::lock_guard<std::mutex> hold(lock_);
    index = percents_.size();
    percents_.push_back(0);
  }
  return std::make_unique<ItemActivity>(shared_from_this(), index);
}

// The run's activity storage: the workflow's activity, the facade's children as ChildActivity,
// and what forks add.
class RunStorage final : public Vum::ActivityStorage {
 public:
  // Binds references without using them, which matters because ProtectionRunImpl constructs its
  // facade after this object.
  RunStorage(PlatformStandin::ActivityStorageStandin& inner, const PlatformStandin::FacadeStandin& facade)
      : inner_(inner), facade_(facade) {}
  std::shared_ptr<Async::Job> AddActivity(std::shared_ptr<Vum::Activity> activity,
                                          Async::ActionHandler& handler) override {
    return inner_.AddActivity(std::move(activity), handler);
  }
  // The facade's children are searched first, by id; an id that is none of theirs, such as that of
  // the workflow's activity, goes to the inner storage.
  Common::Error GetActivity(const Common::Guid& id, std::shared_ptr<Vum::Activity>& out) override {
    for (const std::shared_ptr<PlatformStandin::FacadeChild>& child : facade_.Children()) {
      if (child->GetActivityId() != id) continue;
      // The lock covers both lookup and creation, so that two threads asking for the same child
      // get one ChildActivity. With a separate object per lookup, the clones' percentages would be
      // spread over several means that overwrite each other in the child.
      std::lock_guard<std::mutex> hold(lock_);
      // operator[] adds a null entry for a child not seen before, and the next line fills it.
      std::shared_ptr<ChildActivity>& known = children_[child.get()];
      if (known == nullptr) known = std::make_shared<ChildActivity>(child);
      out = known;
      return Common::Error();
    }
    return inner_.GetActivity(id, out);
  }
  // Acts on the inner storage alone; the activities kept for the facade's children stay until this
  // object goes.
  Common::Error RemoveActivity(const Common::Guid& id) override { return inner_.RemoveActivity(id); }

 private:
  PlatformStandin::ActivityStorageStandin& inner_;
  const PlatformStandin::FacadeStandin& facade_;
  std::mutex lock_;
  // By the children, which the facade keeps for its life.
  std::map<const PlatformStandin::FacadeChild*, std::shared_ptr<ChildActivity>> children_;
};

class ProtectionRunImpl final : public ProtectionRun {
 public:
  // services_ is still empty when the facade receives its address; the registrations follow in the
  // body, so services can be looked up through it only after construction.
  explicit ProtectionRunImpl(Runtime::ServiceProvider& host) : features_(factories_), facade_(factories_, &services_) {
    // Matching and merging are supplied from here; a merge yields a new unit and takes both inputs
    // as const.
    store_.SetMatcher(
        [](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) { return Lyx::MatchUnit(object, pattern); });
    store_.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return UnitPointer(Lyx::Util::Merge(object, change, Factory()));
    });
    // One store stands behind both interfaces and, further down, behind two service numbers, so
    // either way in reaches the same objects.
    store_component_.Offer<Zud::PostOffice>(&store_);
    store_component_.Offer<Zud::ObjectRegistry>(&store_);
    locations_component_.Offer<LocationManagement::LocationManager>(&locations_);
    // The workflow's activity has to be in the storage before the workflow looks it up by
    // ActivityId().
    storage_.Put(std::make_shared<PlatformStandin::ActivityStandin>(
        Id(kActivity), UnitPointer(Factory().CreateComposite()), u"protection run"));
    // The wrapper is offered, not storage_ itself; otherwise lookups would miss the facade's
    // children and their progress would not be folded.
    storage_component_.Offer<Vum::ActivityStorage>(&run_storage_);
    sessions_component_.Offer<Core::Sessions::SessionManager>(&sessions_);
    archives_component_.Offer<ArchiveManagement::CacheManager>(&archives_);
    archives_component_.Offer<ArchiveManagement::ArchiveManagerInternal>(&archives_);
    archives_component_.Offer<ArchiveManagement::PostOperations>(&archives_);
    resolver_component_.Offer<AccessManagement::CredentialsResolverManager>(&resolver_);
    resolver_component_.Offer<ArchiveManagement::CredentialsResolver>(&resolver_);
    machine_component_.Offer<MachineManagement::Information>(&machine_);
    tasks_component_.Offer<TaskManagement::TaskManager>(&tasks_);
    processor_component_.Offer<Vum::MessageProcessor>(&processor_);
    facade_component_.Offer<Runtime::Facade>(&facade_);
    features_component_.Offer<Vum::FeatureRegistry>(&features_);
    facade_.Connect(processor_);

    // These two services are taken from the host's provider as they are; the ones registered below
    // belong to this run.
    for (const uint32_t id : {185u, 527u}) services_.Register(id, host.GetService(id));
    services_.Register(144, &tasks_component_);
    services_.Register(145, &machine_component_);
    services_.Register(154, &locations_component_);
    services_.Register(272, &store_component_);
    services_.Register(273, &store_component_);
    services_.Register(304, &processor_component_);
    services_.Register(320, &features_component_);
    services_.Register(365, &archives_component_);
    services_.Register(382, &facade_component_);
    services_.Register(627, &resolver_component_);
    services_.Register(Vum::kActivityStorageServiceId, &storage_component_);
    services_.Register(Core::Sessions::kSessionManagerServiceId, &sessions_component_);
  }

  Runtime::ServiceProvider& Services() override { return services_; }
  void AddFactory(std::shared_ptr<Vum::CommandFactory> factory) override { factories_.Add(std::move(factory)); }

  // Both sets go into the same factories_ that AddFactory() fills, which the feature registry and
  // the facade were constructed with.
  void AddPeerCommands(PlatformStandin::PeerCommandsControl& peers) override {
    PlatformStandin::OfferRunners(peers, factories_);
    PlatformStandin::OfferArchiveCommands(peers, factories_);
  }

  // Staging and validation are counted from the requests made to the facade, re-indexing from the
  // lookups of its command id in the feature registry. One staging request, two validation
  // requests and one such lookup give "staging runs: 1, validation runs: 2, re-index runs: 1".
  std::string PeerRuns() const override {
    size_t staging = 0;
    size_t validation = 0;
    for (const Vum::CommandActivityRequest& request : facade_.Requests()) {
      staging += request.CommandId == Id(PlatformStandin::kStagingCommandId) ? 1 : 0;
      validation += request.CommandId == Id(PlatformStandin::kValidationCommandId) ? 1 : 0;
    }
    size_t reindex = 0;
    for (const Common::Guid& id : features_.Lookups()) reindex += id == Id(PlatformStandin::kReindexCommandId) ? 1 : 0;
    return "staging runs: " + std::to_string(staging) + ", validation runs: " + std::to_string(validation) +
           ", re-index runs: " + std::to_string(reindex);
  }

  Common::Guid ActivityId() const override { return Id(kActivity); }
  Common::Guid TaskId() const override { return Id(kTask); }
  Common::Guid ItemInstance() const override { return Id(kItemInstance); }

  UnitPointer Environment(const std::string& part) const override {
    std::unique_ptr<Lyx::Construction::Unit> environment = Factory().CreateComposite();
    Lyx::Util::AddProperty(*environment, "TaskId", Factory().CreateGuid(Id(kTask)), Factory());
    Lyx::Util::AddProperty(*environment, "ProcessRoot", Factory().CreateGuid(Id(kProcessRoot)), Factory());
    // Without a part name the property is left out altogether, not set to an empty string.
    if (!part.empty()) Lyx::Util::AddProperty(*environment, "ToBeContinued", Factory().CreateString(Wide(part)), Factory());
    return environment;
  }

  // Builds the plan as a typed object and serializes it at the end. Returns null when a stage
  // folder cannot be made into a URI, so the caller must check before using the plan.
  std::unique_ptr<Lyx::Construction::Unit> DemoPlan(const DemoPlanSettings& settings) const override {
    Vesk::Dto::BackupPlan plan;
    plan.ID = Id(kPlan);
    plan.Name = u"Demo protection plan";
    plan.Type = 0;  // full
    // The order fixes the route: stage1 becomes the front stage, which gets the validation and
    // staging settings below, and stage2 follows with the same archive name in its own location.
    for (const std::string* folder : {&settings.stage1, &settings.stage2}) {
      Vesk::Dto::Stage& stage = plan.Route.Stages.emplace_back();
      try {
        // The URI value encodes the path, so that no '%' or "%2e" in a name is read as an escape.
        stage.LocationUri = Uri(Wide(*folder)).ToString();
      } catch (const Common::Error&) {
        return nullptr;
      }
      stage.ArchiveName = u"demo";
    }
    // Taken only after both stages are in, since growing a container such as a vector can move its
    // elements and leave earlier references dangling.
    Vesk::Dto::Stage& first = plan.Route.Stages.front();
    first.ValidationOptions.IsNull = false;
    first.ValidationOptions.Value.AfterFullBackup = true;
    // Without staging the rule set of the first stage gets no entry here.
    if (settings.staging) {
      Vesk::Dto::StagingRules& rule = first.Configuration.StagingRulesSet.emplace_back();
      rule.AfterBackup = true;
    }
    const Common::String path = Wide(settings.source);
    const Vesk::Qeb::ItemKey key(path, PlatformStandin::kFolderItemType);
    plan.Target.Inclusions.push_back(
        {std::make_shared<Vesk::Qeb::ReadOnlyItem>(key, u"", std::vector<Vesk::Qeb::ItemKey>{}, path, nullptr), nullptr});

    ConfigurationManagement::BackupConfiguration& options = plan.Options.BackupOptions;
    // The flag is inverted: an option counts as present when IsNull is false. Asking for cdp
    // therefore sets false here and leaves the option's values at their defaults; forensic works
    // the same way.
    options.Cdp.IsNull = !settings.cdp;
    options.DiskBackup.ForensicData.IsNull = !settings.forensic;
    // The plan carries just a link. The password behind it comes from the run's resolver, which
    // gives what SetResolvedPassword() stored.
    if (!settings.password_link.empty()) {
      options.ArchiveProtection.PasswordUrl = {u"archive", Wide(settings.password_link)};
    }
    ConfigurationManagement::PrePostCommandConfiguration& commands = options.PrePostCommands;
    commands.UseDefaultCommands = false;
    // An empty program name is what switches the command off; the remaining fields are filled in
    // either way. The post-command below follows the same rule.
    commands.UsePreCommands = !settings.pre_program.empty();
    commands.PreCommands.Command = Wide(settings.pre_program);
    commands.PreCommands.CommandArguments = Wide(settings.pre_arguments);
    commands.PreCommands.WorkingDirectory = Wide(settings.command_folder);
    commands.PreCommands.WaitCommandComplete = true;
    // Set for the pre-command alone; the post-command keeps the plan's default for this field.
    commands.PreCommands.ContinueOnCommandError = settings.continue_on_pre_error;
    commands.UsePostCommands = !settings.post_program.empty();
    commands.PostCommands.Command = Wide(settings.post_program);
    commands.PostCommands.CommandArguments = Wide(settings.post_arguments);
    commands.PostCommands.WorkingDirectory = Wide(settings.command_folder);
    commands.PostCommands.WaitCommandComplete = true;
    return Lyx::Serialization::SerializeToUnit(plan, Factory());
  }

  std::vector<std::string> NotifiedTasks() const override {
    std::vector<std::string> tasks;
    for (const Common::Guid& task : tasks_.Notified()) tasks.push_back(task.ToString());
    return tasks;
  }

  // Counts ended children too, so the number still running is this minus EndedChildren(). Each
  // call reads the facade's list afresh, and a child may start or end between the two.
  size_t StartedChildren() const override { return facade_.Children().size(); }
  size_t EndedChildren() const override {
    size_t ended = 0;
    for (const auto& child : facade_.Children()) ended += child->IsDone() ? 1 : 0;
    return ended;
  }

  // Gives -1 for a unit that is not progress, cannot be read or has a total of zero, so a caller
  // can tell these from a real 0. The result is rounded down: 2 of 3 gives 66, and 100 appears
  // only once current has reached the total.
  int ProgressPercent(const Lyx::View::Unit& unit) const override {
    if (!Vum::IsCoreProgressUnit(unit)) return -1;
    Core::Progress progress;
    if (Vum::Unit2CoreProgress(unit, progress, Factory()).IsFailure() || progress.GetTotal() == 0) return -1;
    return static_cast<int>(progress.GetCurrent() * 100 / progress.GetTotal());
  }

  // Applies to links resolved from now on, so it should be set before the workflow needs the
  // archive password.
  void SetResolvedPassword(const std::string& password) override { resolver_.SetPassword(Wide(password)); }
  size_t ResolverCalls() const override { return resolver_.Calls(); }

 private:
  // Declared first and so destroyed last: the facade holds its address and is destroyed before it.
  PlatformStandin::ServiceProviderStandin services_;
  PlatformStandin::CommandFactoriesStandin factories_;
  PlatformStandin::PostOfficeStandin store_;
  PlatformStandin::LocationManagerStandin locations_;
  PlatformStandin::ActivityStorageStandin storage_;
  PlatformStandin::SessionManagerStandin sessions_;
  PlatformStandin::ArchiveManagerStandin archives_;
  Resolver resolver_;
  PlatformStandin::MachineInformationStandin machine_;
  PlatformStandin::TaskManagerStandin tasks_;
  PlatformStandin::MessageProcessorStandin processor_;
  PlatformStandin::ComponentStandin store_component_;
  PlatformStandin::ComponentStandin locations_component_;
  PlatformStandin::ComponentStandin storage_component_;
  PlatformStandin::ComponentStandin sessions_component_;
  PlatformStandin::ComponentStandin archives_component_;
  PlatformStandin::ComponentStandin resolver_component_;
  PlatformStandin::ComponentStandin machine_component_;
  PlatformStandin::ComponentStandin tasks_component_;
  PlatformStandin::ComponentStandin processor_component_;
  PlatformStandin::ComponentStandin facade_component_;
  PlatformStandin::ComponentStandin features_component_;
  // Reaches the facade only once children run.
  RunStorage run_storage_{storage_, facade_};
  // Last: the facade waits for its children's runs, which use everything above.
  PlatformStandin::FeatureRegistryStandin features_;
  PlatformStandin::FacadeStandin facade_;
};

}  // namespace

// `host` is used during construction only, to fetch its two services; the run keeps no reference
// to the provider itself.
std::unique_ptr<ProtectionRun> CreateProtectionRun(Runtime::ServiceProvider& host) {
  return std::make_unique<ProtectionRunImpl>(host);
}

}  // namespace Host
