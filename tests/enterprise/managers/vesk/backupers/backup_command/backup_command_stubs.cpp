// The stand-ins and helpers of the backup command's tests, built once here.
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_command_stubs.h"

namespace BackupCommandTesting {

StubProcess::StubProcess(std::string name, Journal& journal, std::vector<Event> events, Common::Error result,
                         UnitPointer details)
    : name_(std::move(name)), journal_(journal), events_(std::move(events)), result_(std::move(result)),
      details_(std::move(details)) {}
StubProcess::~StubProcess() { journal_.Add("process gone " + name_); }
Common::Error StubProcess::Run(NRV::EventHandler& handler) {
  journal_.Add("run " + name_);
  for (const Event& event : events_) TestSupport::Deliver(handler, event.operation, event.info);
  return result_;
}
void StubProcess::CollectDetails(Vesk::Backup::BackupDetails& details) {
  journal_.Add("details " + name_);
  if (details_ != nullptr) details.AddDetails(*details_);
}

StubBackuper::StubBackuper(std::string name, std::vector<std::string> types, Journal& journal)
    : name(std::move(name)), types(std::move(types)), journal_(journal) {}
StubBackuper::~StubBackuper() = default;

Common::Error StubBackuper::CreateProcess(const Vesk::Dto::BackupPlan& plan, Vum::ActivityContext&,
                                          Vesk::Backup::ProgressCallback& progress,
                                          std::unique_ptr<Vesk::Backup::BackupProcess>& process) {
  std::string line = "create " + name;
  for (const Vesk::Dto::BackupSource& source : plan.Target.Inclusions) {
    line += " " + source.Item->GetKey().GetItemType() + ":" + ConvertToUtf8(source.Item->GetKey().GetLocalID());
  }
  journal_.Add(line);
  plans.push_back(plan);
  callbacks.push_back(&progress);
  process = std::make_unique<StubProcess>(name, journal_, events, run_result, details);
  return create_result;
}
std::vector<std::string> StubBackuper::GetItemTypes() const {
  journal_.Add("types " + name);
  return types;
}

std::shared_ptr<const Vesk::Qeb::Item> Item(const char* type, const char16_t* local_id) {
  return std::make_shared<Vesk::Qeb::ReadOnlyItem>(Vesk::Qeb::ItemKey(local_id, type), u"element",
                                                   std::vector<Vesk::Qeb::ItemKey>{},
                                                   Common::String(u"shown ") + local_id, nullptr);
}

Vesk::Dto::BackupPlan Plan() {
  Vesk::Dto::BackupPlan plan;
  plan.ID = Id(BackupHost::kPlanId);
  plan.Name = u"Weekly";
  plan.Frame = u"frame-7";
  Vesk::Dto::Stage& stage = plan.Route.Stages.emplace_back();
  stage.LocationUri = u"ftp://user:secret@host/backups";
  stage.ArchiveName = u"weekly";
  stage.ArchiveComments = u"archive comment";
  stage.Configuration.CleanUpIfNoSpace = true;
  return plan;
}

NRV::ArchiveEventInfo EventInfo(const char16_t* uri, const char16_t* stream_path) {
  NRV::ArchiveEventInfo info;
  info.Uri = uri;
  if (stream_path != nullptr) info.Attributes["StreamPath"] = stream_path;
  return info;
}

std::unique_ptr<NRV::BackupOperationResult> Result(const PlatformStandin::ActivityContextStandin& context) {
  const std::vector<UnitPointer> results = context.Units(Kind::kResult);
  if (results.size() != 1) return nullptr;
  return std::make_unique<NRV::BackupOperationResult>(Lyx::PlainObjectData(*results[0], Factory()));
}

std::vector<std::string> EventLines(const NRV::ArchiveEvents& events) {
  std::vector<std::string> lines;
  for (const auto& [name, info] : events) {
    std::string line = ConvertToUtf8(name) + " " + ConvertToUtf8(info.Uri);
    for (const auto& [key, value] : info.Attributes) line += " " + key + "=" + ConvertToUtf8(value);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> LinesStartingWith(const TestSupport::LogCapture& capture,
                                           const std::vector<std::string>& texts) {
  std::vector<std::string> found;
  for (const std::string& line : capture.Lines()) {
    const size_t bar = line.find(" | ");
    if (bar == std::string::npos) continue;
    const std::string text = line.substr(bar + 3);
    for (const std::string& wanted : texts) {
      if (text.rfind(wanted, 0) == 0) found.push_back(line.substr(0, 1) + " " + text);
    }
  }
  return found;
}

BackupCommandTest::~BackupCommandTest() {
  for (const auto& addon : addons_) PlatformStandin::RemoveLoadedAddon(addon.get());
}

std::shared_ptr<StubBackuper> BackupCommandTest::Load(const char* name, std::vector<std::string> types) {
  auto backuper = std::make_shared<StubBackuper>(name, std::move(types), journal_);
  addons_.push_back(std::make_unique<StubAddon>(backuper, journal_));
  PlatformStandin::AddLoadedAddon(addons_.back().get());
  return backuper;
}

std::pair<std::shared_ptr<StubBackuper>, std::shared_ptr<StubBackuper>> BackupCommandTest::LoadTwo(
    std::vector<std::string> first_types, std::vector<std::string> second_types) {
  std::shared_ptr<StubBackuper> first = Load("a", {});
  std::shared_ptr<StubBackuper> second = Load("b", {});
  if (std::less<StubBackuper*>()(second.get(), first.get())) std::swap(first, second);
  first->types = std::move(first_types);
  second->types = std::move(second_types);
  return {first, second};
}

}  // namespace BackupCommandTesting
