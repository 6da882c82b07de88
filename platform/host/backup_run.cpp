// The host's services of a real backup run and the report of what the run left behind.
#include "platform/host/backup_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>
#include <utility>

#include "core/common/error.h"
#include "core/common/uri/log_text.h"
#include "core/common/uri/uri.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/activity.h"
#include "enterprise/common/vum/unit_to_core_progress.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/nrv/common/operation_result.h"
#include "platform/activity_storage_standin.h"
#include "platform/backuper/folder_stream.h"
#include "platform/backuper_control.h"
#include "platform/location_manager_standin.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"
#include "platform/session_manager_standin.h"

namespace Host {
namespace {

using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

// The storage is filled under this ID and ActivityId answers the same one, so a command that looks
// up its own activity by the context's ID asks for the one stored here.
constexpr char kActivity[] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr char kProcessRoot[] = "0E984725-C51C-4BF4-9960-E1C80E27ABA0";
constexpr char kRunInstance[] = "A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90";
// Must differ from kRunInstance, which the environment carries as InstanceID; otherwise items of
// another instance would look like the run's own.
constexpr char kOtherInstance[] = "C0FFEE00-1234-5678-9ABC-DEF012345678";
constexpr char kPlan[] = "5B0C3A6E-7D41-4E25-9F0A-3C1D2B4E6F70";

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

Common::Guid Id(const char* text) {
  Common::Guid id;
  id.Parse(text);
  return id;
}

// The text always has ten characters, so 16 bytes leave room for the terminator: code 5 becomes
// "0x00000005".
std::string Code(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08" PRIX32, code);
  return text;
}

// One line per entry under `root`, in path order: the relative path, its kind, and for a file
// its size and content, for a link its target.
std::vector<std::string> TreeLines(const std::string& root) {
  std::vector<std::string> lines;
  std::error_code failed;
  for (std::filesystem::recursive_directory_iterator it(root, failed), end; !failed && it != end; it.increment(failed)) {
    const std::filesystem::path& path = it->path();
    std::string line = std::filesystem::relative(path, root).string();
    // symlink_status does not follow links, so a link to a folder is listed as a link with its
    // target and not as a folder.
    const std::filesystem::file_status status = it->symlink_status();
    if (std::filesystem::is_symlink(status)) {
      line += " link " + std::filesystem::read_symlink(path).string();
    } else if (std::filesystem::is_directory(status)) {
      line += " folder";
    } else if (std::filesystem::is_regular_file(status)) {
      std::ifstream file(path, std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      line += " file " + std::to_string(content.size()) + " " + content;
    } else {
      line += " other";
    }
    lines.push_back(std::move(line));
  }
  if (failed) lines.push_back("unreadable: " + failed.message());
  // The directory iterator promises no order. Sorting lets Report compare two trees with a plain
  // vector comparison.
  std::sort(lines.begin(), lines.end());
  return lines;
}

class BackupRunImpl final : public BackupRun {
 public:
  explicit BackupRunImpl(Runtime::ServiceProvider& host) {
    // Both functions capture nothing, so they depend on no state of this object.
    store_.SetMatcher(
        [](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) { return Lyx::MatchUnit(object, pattern); });
    store_.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return UnitPointer(Lyx::Util::Merge(object, change, Factory()));
    });
    // One store object stands behind both interfaces, and its component is registered under 272
    // and 273 below. What is written through one interface is therefore in the same store that the
    // other reads.
    store_component_.Offer<Zud::PostOffice>(&store_);
    store_component_.Offer<Zud::ObjectRegistry>(&store_);
    locations_component_.Offer<LocationManagement::LocationManager>(&locations_);
    // The activity shares the `children_` recorder with this object, which is how Report later
    // sees the child activities. Although `children_` is declared last, its initialiser has
    // already run when this body starts.
    storage_.Put(std::make_shared<PlatformStandin::RecordedActivity>(
        std::make_unique<PlatformStandin::ActivityStandin>(Id(kActivity), UnitPointer(Factory().CreateComposite()),
                                                           u"folder backup"),
        children_));
    storage_component_.Offer<Vum::ActivityStorage>(&storage_);
    sessions_component_.Offer<Core::Sessions::SessionManager>(&sessions_);
    // These two are looked up once, now; the run does not ask the host for them again.
    for (const uint32_t id : {185u, 527u}) services_.Register(id, host.GetService(id));
    services_.Register(154, &locations_component_);
    services_.Register(272, &store_component_);
    services_.Register(273, &store_component_);
    services_.Register(Vum::kActivityStorageServiceId, &storage_component_);
    services_.Register(Core::Sessions::kSessionManagerServiceId, &sessions_component_);

    // The unit is filled while it is still mutable and then moved into a pointer to const, so
    // those who get it from Environment can only read it.
    std::unique_ptr<Lyx::Construction::Unit> environment = Factory().CreateComposite();
    Lyx::Util::AddProperty(*environment, "ProcessRoot", Factory().CreateGuid(Id(kProcessRoot)), Factory());
    Lyx::Util::AddProperty(*environment, "InstanceID", Factory().CreateGuid(Id(kRunInstance)), Factory());
    environment_ = std::move(environment);
  }

  Runtime::ServiceProvider& Services() override { return services_; }
  Common::Guid ActivityId() const override { return Id(kActivity); }
  Common::Guid OtherInstance() const override { return Id(kOtherInstance); }
  UnitPointer Environment() const override { return environment_; }

  std::unique_ptr<Lyx::Construction::Unit> FolderPlan(const std::string& folder,
                                                      const std::string& location) const override {
    Vesk::Dto::BackupPlan plan;
    plan.ID = Id(kPlan);
    plan.Name = u"Folder backup";
    Vesk::Dto::Stage& stage = plan.Route.Stages.emplace_back();
    // Uri reports a location it cannot take by throwing. The catch turns that into the null result
    // before anything is serialised.
    try {
      // The URI value encodes the path, so that no '%' in a name is read as an escape.
      stage.LocationUri = Uri(Common::MakeU16String(location.c_str())).ToString();
    } catch (const Common::Error&) {
      return nullptr;
    }
    stage.ArchiveName = u"weekly";
    const Common::String path = Common::MakeU16String(folder.c_str());
    // The path goes in twice, as the key's text and as the item's own path, and both come from the
    // one converted string so that they cannot differ.
    const Vesk::Qeb::ItemKey key(path, PlatformStandin::kFolderItemType);
    plan.Target.Inclusions.push_back(
        {std::make_shared<Vesk::Qeb::ReadOnlyItem>(key, u"", std::vector<Vesk::Qeb::ItemKey>{}, path, nullptr), nullptr});
    return Lyx::Serialization::SerializeToUnit(plan, Factory());
  }

  std::vector<std::string> Report(const Lyx::View::Unit* result, const std::string& folder,
                                  const std::string& location) const override {
    // Work the store still has in hand must finish first, or the children read below could lack
    // their last progress or end.
    store_.WaitIdle();
    std::vector<std::string> lines;
    for (const PlatformStandin::CloneRecorder::Child& child : children_->Children()) ReportChild(child, lines);
    if (result == nullptr) return lines;
    const NRV::BackupOperationResult read(Lyx::PlainObjectData(*result, Factory()));
    for (const auto& [name, event] : read.GetOperationResult()) {
      std::string line = "event " + ConvertToUtf8(name) + " " + ConvertToUtf8(event.Uri);
      for (const auto& [key, value] : event.Attributes) line += " " + key + "=" + ConvertToUtf8(value);
      lines.push_back(line);
    }
    const std::string stream = ConvertToUtf8(read.GetStreamPath());
    struct stat status;
    // An empty path means the result names no stream, so stat is not tried. Either way there is
    // nothing to restore, and the report ends with the lines gathered so far.
    if (stream.empty() || stat(stream.c_str(), &status) != 0) {
      lines.push_back("no stream at \"" + stream + "\"");
      return lines;
    }
    lines.push_back("stream " + stream + ": " + std::to_string(static_cast<unsigned long long>(status.st_size)) +
                    " bytes");
    // mkdtemp needs the six X at the very end and overwrites them in place, so `restored` then
    // holds the real name: "/backups" gives "/backups.restored." and six characters. The folder is
    // kept after the report, whose lines name it.
    std::string restored = location + ".restored.XXXXXX";
    if (mkdtemp(restored.data()) == nullptr) {
      lines.push_back("no folder to restore into");
      return lines;
    }
    const Common::Error restore = FolderStream::RestoreFolderStream(stream, restored);
    // The source folder is read now and not as it was during the backup, so a file changed in
    // between makes the trees differ even when the restore is right.
    const std::vector<std::string> original = TreeLines(folder);
    if (restore.IsFailure()) {
      lines.push_back("the restore into " + restored + " failed: " + Code(restore.GetCode()));
    } else if (TreeLines(restored) == original) {
      lines.push_back("restored into " + restored + ": the same " + std::to_string(original.size()) + " entries");
    } else {
      lines.push_back("restored into " + restored + ": NOT the same tree");
    }
    return lines;
  }

  void ClearChildren() override {
    // Waiting first keeps a late entry of the earlier run from arriving after the list was
    // emptied.
    store_.WaitIdle();
    children_->Clear();
  }

 private:
  // A child that began, reported 50 of 100 and ended with code 0 gives "child activity of the
  // folder: begun, progress 50/100, finished 0x00000000". Each end is listed, so a child that
  // never finished, or finished twice, can be told from the line.
  static void ReportChild(const PlatformStandin::CloneRecorder::Child& child, std::vector<std::string>& lines) {
    std::string line = "child activity of the folder:";
    if (child.begins > 0) line += " begun,";
    line += " progress";
    for (const UnitPointer& unit : child.progress) {
      Core::Progress progress;
      // A unit that does not convert is left out of the line, and the later ones are still shown.
      if (Vum::Unit2CoreProgress(*unit, progress, Factory()).IsFailure()) continue;
      line += " " + std::to_string(progress.GetCurrent()) + "/" + std::to_string(progress.GetTotal());
    }
    for (const Common::Error& end : child.finishes) line += ", finished " + Code(end.GetCode());
    lines.push_back(line);
  }

  PlatformStandin::PostOfficeStandin store_;
  PlatformStandin::ComponentStandin store_component_;
  PlatformStandin::LocationManagerStandin locations_;
  PlatformStandin::ComponentStandin locations_component_;
  PlatformStandin::ActivityStorageStandin storage_;
  PlatformStandin::ComponentStandin storage_component_;
  PlatformStandin::SessionManagerStandin sessions_;
  PlatformStandin::ComponentStandin sessions_component_;
  PlatformStandin::ServiceProviderStandin services_;
  UnitPointer environment_;
  std::shared_ptr<PlatformStandin::CloneRecorder> children_ = std::make_shared<PlatformStandin::CloneRecorder>();
};

}  // namespace

Common::Error RestoreStream(const std::string& stream_path, const std::string& folder) {
  return FolderStream::RestoreFolderStream(stream_path, folder);
}

// The password removal takes UTF-16 and gives back UTF-8, hence the conversion on the way in only.
std::string WithoutPasswords(const std::string& text) {
  return UriUtils::WithoutPasswordUtf8(Common::MakeU16String(text.c_str()));
}

std::unique_ptr<BackupRun> CreateBackupRun(Runtime::ServiceProvider& host) {
  return std::make_unique<BackupRunImpl>(host);
}

}  // namespace Host
