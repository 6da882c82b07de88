// The archive commands of the peer-commands module over a real archive the backuper module
// made: staging copies it to stage 2, validation reads it as a restore would and writes nothing,
// re-index reads its index; each fails on a missing or damaged archive, staging on a stage 2
// it cannot write, leaving what was there. The archive at stage 1 and its copy at stage 2 each
// restore as the source.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/backupers/backup_command/backuper.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/managers/vesk/workflow/staging_command_data.h"
#include "enterprise/nrv/common/command_requests.h"
#include "enterprise/nrv/common/event_handler.h"
#include "enterprise/nrv/storage_uri/archive_uri.h"
#include "platform/activity_context_standin.h"
#include "platform/backuper/folder_stream.h"
#include "platform/backuper_control.h"
#include "platform/facade_standin.h"
#include "platform/feature_registry_standin.h"
#include "platform/peer_commands/archive_commands.h"
#include "platform/peer_commands_control.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/enterprise/common/vum/command/sub_command_test_support.h"
#include "tests/platform/backuper/folder_tree.h"
#include "tests/platform/peer_commands/runner_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/error_matchers.h"
#include "tests/support/peer_module.h"
#include "tests/support/scratch_dir.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

// The tests name a command by one of these ids. Run and RunCancelledFirst pass it through
// SubCommandTest::Id, and the result must match the id under which the command's factory was
// offered, or no command is found.
constexpr char kStaging[] = "FFBC7082-9C55-47D1-A6D2-1744EC8D7481";
constexpr char kValidation[] = "E0D08CFE-0C57-11E0-9424-0D4CE0D72085";
constexpr char kReindex[] = "DCEA4CED-01A8-4D40-8EBA-D7EEEF96764C";
// 2001-02-03 04:05:06.789 UTC.
constexpr timespec kOldTime{981173106, 789000000};

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// A backup process has to be given an event handler. The tests judge a backup by the error it
// returns and the files it leaves, so every event is dropped.
class NoEvents final : public NRV::EventHandler {
 public:
  void ArchiveCreated(const NRV::ArchiveEventInfo&) override {}
  void ArchiveDeleted(const NRV::ArchiveEventInfo&) override {}
  void SliceCreated(const NRV::ArchiveEventInfo&) override {}
  void SliceDeleted(const NRV::ArchiveEventInfo&) override {}
  void SliceMetaUpdated(const NRV::ArchiveEventInfo&) override {}
  void Finalize(AppBackup::SelfCanceller&) override {}
};

// CreateProcess takes a progress callback in the same way; progress plays no part in what is
// checked, so the calls do nothing.
class NoProgress final : public Vesk::Backup::ProgressCallback {
 public:
  void StartItem(const Vesk::Qeb::ItemKey&) override {}
  void ReportItemProgress(const Vesk::Qeb::ItemKey&, uint32_t) override {}
  void FinishItem(const Vesk::Qeb::ItemKey&, Common::Error) override {}
};

// In `root`: nested folders with blanks and "ü" in their names, an empty file, 3 MiB of random
// bytes (mode 0640), a script (mode 0755) with the old time, a symbolic link.
bool MakeSource(const std::string& root) {
  // mkdir makes one level at a time, so the parents come first and a failure ends the chain. The
  // three folders get different modes, subject to the umask.
  if (mkdir((root + "/a folder").c_str(), 0750) != 0 || mkdir((root + "/a folder/inner ü").c_str(), 0700) != 0 ||
      mkdir((root + "/a folder/inner ü/deepest").c_str(), 0755) != 0) {
    return false;
  }
  // The seed is fixed and std::mt19937 is fully specified, so every run backs up the same bytes. 3
  // << 20 is 3145728, the size the restore test looks for in literal form.
  std::mt19937 random(68);
  std::string bytes(3 << 20, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  if (!TestSupport::WriteWholeFile(root + "/empty", "") ||
      !TestSupport::WriteWholeFile(root + "/a folder/random bytes.bin", bytes) ||
      !TestSupport::WriteWholeFile(root + "/a folder/inner ü/run me.sh", "#!/bin/sh\necho hi\n") ||
      !TestSupport::WriteWholeFile(root + "/a folder/inner ü/deepest/note ü.txt", "deep")) {
    return false;
  }
  // The modes are set by chmod after the files are written, because the umask can take bits from
  // the mode of a newly created file but does not apply to chmod.
  if (chmod((root + "/a folder/random bytes.bin").c_str(), 0640) != 0 ||
      chmod((root + "/a folder/inner ü/run me.sh").c_str(), 0755) != 0) {
    return false;
  }
  // The target is relative to the link's own folder, so the link text stays the same and still
  // resolves when the tree is restored under another root.
  if (symlink("inner ü/run me.sh", (root + "/a folder/link to script").c_str()) != 0) return false;
  // Setting the time comes last, since a later write to the script would move its modification
  // time to now. Both the access and the modification time become kOldTime.
  const timespec times[2] = {kOldTime, kOldTime};
  return utimensat(AT_FDCWD, (root + "/a folder/inner ü/run me.sh").c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::u16string U16(const std::string& text) { return Common::MakeU16String(text.c_str()); }

// The fixture has two halves. The backuper module makes the archive with backup_services and
// backup_context; the peer module's commands run on it through the facade with host.services. What
// joins them is Plan(), which both BackUp and StagingArgument read, and the files at stage 1.
struct ArchiveCommands : ::testing::Test {
  // Members are built in the order of their declaration, so peer is loaded before control is
  // looked up in it. The static_cast checks nothing: the type named in the string and the type in
  // the cast must change together. A null result is caught in SetUp.
  ArchiveCommands()
      : backuper_module(BACKUPER_MODULE_PATH),
        peer(PEER_COMMANDS_PATH),
        control(static_cast<PlatformStandin::PeerCommandsControl*>(
            peer.Find("PN15PlatformStandin19PeerCommandsControlE"))),
        features(factories),
        facade(factories, &host.services) {
    // One post office object is offered under two interfaces, and one store answers for both
    // registered numbers. The context is given its services last, when they are complete.
    store.Offer<Zud::PostOffice>(&post_office);
    store.Offer<Zud::ObjectRegistry>(&post_office);
    backup_services.Register(272, &store);
    backup_services.Register(273, &store);
    backup_context.SetServices(&backup_services);
  }

  void SetUp() override {
    ASSERT_NE(control, nullptr);
    // The folders carry the test's name, so that tests of this fixture run side by side in
    // separate processes do not share them.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    source = TestSupport::FreshScratchFolder("archive_commands_source_" + name);
    stage1 = TestSupport::FreshScratchFolder("archive_commands_stage1_" + name);
    stage2 = TestSupport::FreshScratchFolder("archive_commands_stage2_" + name);
    scratch = TestSupport::FreshScratchFolder("archive_commands_scratch_" + name);
    // An empty string stands for a folder that could not be made. Going on with it would turn root
    // + "/a folder" into a path at the top of the file system.
    ASSERT_FALSE(source.empty() || stage1.empty() || stage2.empty() || scratch.empty());
    ASSERT_TRUE(MakeSource(source));
    // The factories are filled here, before any test starts a command, and after control was
    // checked for null.
    PlatformStandin::OfferArchiveCommands(*control, factories);
  }

  // Builds the plan anew on each call from the current members, so a change to more_sources shows
  // in every later plan. Stage 1 comes first and stage 2 last, which is why tests can redirect the
  // copy through Stages.back(). Both stages hold an archive of the same name.
  Vesk::Dto::BackupPlan Plan() const {
    Vesk::Dto::BackupPlan plan;
    for (const std::string& folder : {stage1, stage2}) {
      Vesk::Dto::Stage& stage = plan.Route.Stages.emplace_back();
      stage.LocationUri = U16("file://" + folder);
      stage.ArchiveName = u"weekly";
    }
    std::vector<std::string> items = more_sources;
    // The source goes in front of the extra items, so it stays the first item however many are
    // added.
    items.insert(items.begin(), source);
    for (const std::string& folder : items) {
      Vesk::Dto::BackupSource& item = plan.Target.Inclusions.emplace_back();
      item.Item = std::make_shared<Vesk::Qeb::ReadOnlyItem>(
          Vesk::Qeb::ItemKey{U16(folder), PlatformStandin::kFolderItemType}, u"", std::vector<Vesk::Qeb::ItemKey>{},
          U16(folder), nullptr);
    }
    return plan;
  }

  // The backuper module's backup of the source to stage 1.
  Common::Error BackUp() {
    // The addon is borrowed from the module. If the lookup gives null, the test gets an ordinary
    // error to report instead of a crash on the next call.
    auto* addon = static_cast<Vesk::Backup::BackuperAddon*>(backuper_module.Find("PN4Vesk6Backup13BackuperAddonE"));
    if (addon == nullptr) return Common::Error(1, "no backuper addon", COMMON_ERROR_LOCATION());
    const std::shared_ptr<Vesk::Backup::Backuper> backuper = addon->CreateBackuper(Factory(), backup_services);
    std::unique_ptr<Vesk::Backup::BackupProcess> process;
    NoProgress progress;
    const Common::Error created = backuper->CreateProcess(Plan(), backup_context, progress, process);
    if (created.IsFailure()) return created;
    NoEvents events;
    const Common::Error ran = process->Run(events);
    // The wait comes before the return destroys the process and the handlers it was given, and it
    // happens whether the run succeeded or failed.
    post_office.WaitIdle();
    return ran;
  }

  // Runs the command `id` on `argument`; its result unit, or the thrown error.
  Common::Error Run(const char* id, const UnitPointer& argument, UnitPointer* result = nullptr) {
    std::unique_ptr<Runtime::ActivityClient> client =
        facade.StartActivity(RunnerTest::Request(SubCommandTest::Id(id), argument));
    try {
      const Lyx::View::Unit& unit = client->GetResult();
      // GetResult gives a reference to a unit, while the client is destroyed when this function
      // ends. The copy made with the default factory is what the caller may keep.
      if (result != nullptr) *result = UnitPointer(Lyx::Util::Copy(unit, Factory()));
      return Common::Success;
    } catch (const Common::Error& error) {
      // The tests find the command's own error one level down, in GetReason() of what is returned
      // here. A cancellation is the exception: its code is read from the returned error itself.
      return error;
    }
  }

  // The run type decides whether staging has work to do: after the backup it copies, before the
  // backup it answers with empty stages. Copy() yields a unit that outlives the local request.
  UnitPointer StagingArgument(StagingRunType type) const {
    Staging::Request request(Factory());
    request.SetBackupPlan(Plan());
    request.SetRunType(type);
    return UnitPointer(request.Copy());
  }
  // Validation takes the folder and the archive name as two separate values, which lets a test
  // spoil either one alone.
  UnitPointer ValidationArgument(const std::string& folder) const {
    NRV::PrepareValidationArgument argument(Factory());
    argument.SetLocationUri(U16("file://" + folder));
    argument.SetArchiveName(u"weekly");
    return UnitPointer(argument.Copy());
  }
  // Re-index takes one storage URI, joined here from the same folder and name that validation gets
  // apart.
  UnitPointer ReindexArgument(const std::string& folder) const {
    NRV::ReindexArchiveCommand::UriSpecifiedRequest request(Factory());
    request.SetArchiveUri(NRV::MakeArchiveStorageUri(U16("file://" + folder), u"weekly"));
    return UnitPointer(request.Copy());
  }

  // "uri:numbers;" per stage, stages separated by "|".
  static std::string Responses(const Lyx::View::Unit& result) {
    const Staging::Response response(Lyx::PlainObjectData(result, Factory()));
    if (!response.HasStageResponses()) return "none";
    std::string out;
    for (const Staging::StageResponse& stage : response.GetStageResponses()) {
      out += "|";
      for (const auto& [uri, numbers] : stage) {
        out += ConvertToUtf8(uri) + ":";
        for (uint32_t number : numbers) out += std::to_string(number);
        out += ";";
      }
    }
    return out;
  }

  // Declared first: what the modules made goes before they are unloaded.
  TestSupport::PeerModule backuper_module;
  TestSupport::PeerModule peer;
  PlatformStandin::PeerCommandsControl* control;
  CommandTest::Host host;
  PlatformStandin::CommandFactoriesStandin factories;
  // The registry and the facade are constructed from factories, and the facade also from
  // host.services, so these two must stay declared after host and factories. Destruction in
  // reverse order then takes the facade down first.
  PlatformStandin::FeatureRegistryStandin features;
  PlatformStandin::FacadeStandin facade;
  // This post office, the store and the two members after it serve the backup side. The commands
  // started through the facade get host.services instead.
  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::ComponentStandin store;
  PlatformStandin::ServiceProviderStandin backup_services;
  PlatformStandin::ActivityContextStandin backup_context;
  std::string source;
  // Items backed up after the source, each into a stream file of its own.
  std::vector<std::string> more_sources;
  std::string stage1;
  std::string stage2;
  std::string scratch;
};

TEST_F(ArchiveCommands, TheArchiveAndItsStagedCopyEachRestoreAsTheSource) {
  ASSERT_THAT(BackUp(), IsSuccess());
  UnitPointer result;
  ASSERT_THAT(Run(kStaging, StagingArgument(STAGING_RUN_TYPE_AFTER_BACKUP), &result), IsSuccess());
  ASSERT_NE(result, nullptr);
  // The first bar opens stage 1, for which nothing is reported; the second opens stage 2, which
  // got one file with the number 1.
  EXPECT_EQ(Responses(*result), "||file://" + stage2 + "/weekly-1.chunks:1;");
  EXPECT_EQ(BackuperTest::Names(stage2), (std::vector<std::string>{"weekly-1.chunks"}));

  const std::vector<std::string> expected = BackuperTest::Lines(source);
  // Eight lines are the three folders, the four regular files and the link; the root folder itself
  // is not listed. The count guards against comparing two lists that are equal because both are
  // too short.
  ASSERT_EQ(expected.size(), 8u);
  // What the source holds, in literal terms: modes 0640 (416) and 0755 (493), the old time.
  EXPECT_THAT(expected, ::testing::Contains(::testing::HasSubstr("a folder/random bytes.bin type=8 mode=416 size=3145728")));
  // The time is printed in milliseconds: 981173106 s times 1000, plus 789000000 ns divided by
  // 1000000, gives 981173106789.
  EXPECT_THAT(expected, ::testing::Contains(::testing::AllOf(::testing::HasSubstr("a folder/inner ü/run me.sh type=8 mode=493"),
                                                             ::testing::HasSubstr("mtime=981173106789"))));
  EXPECT_THAT(expected, ::testing::Contains(::testing::HasSubstr("a folder/link to script type=10 size=")));
  EXPECT_THAT(expected, ::testing::Contains(::testing::HasSubstr("link=inner ü/run me.sh")));
  EXPECT_THAT(expected, ::testing::Contains(::testing::HasSubstr("empty type=8 mode=")));

  // Each stream is restored directly with RestoreFolderStream, without the validation command. The
  // target folder is made fresh for each one, so the second restore cannot pass on files left by
  // the first.
  for (const std::string& stream : {stage1 + "/weekly-1.chunks", stage2 + "/weekly-1.chunks"}) {
    const std::string fresh = TestSupport::FreshScratchFolder("archive_commands_fresh");
    ASSERT_THAT(FolderStream::RestoreFolderStream(stream, fresh), IsSuccess()) << stream;
    EXPECT_EQ(BackuperTest::Lines(fresh), expected) << stream;
  }
}

TEST_F(ArchiveCommands, TheStagedCopyKeepsTheFilesModeOwnerAndTimesIsANewInodeAndLeavesNoPartialFile) {
  ASSERT_THAT(BackUp(), IsSuccess());
  const timespec times[2] = {kOldTime, kOldTime};
  // 0604 is a mode that neither a usual umask nor a private temporary file would produce, so
  // finding it on the copy shows it was carried over from stage 1.
  ASSERT_EQ(chmod((stage1 + "/weekly-1.chunks").c_str(), 0604), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, (stage1 + "/weekly-1.chunks").c_str(), times, 0), 0);
  // The older copy at stage 2 is a hard link of a file elsewhere, which must keep its bytes.
  const std::string elsewhere = scratch + "/linked older copy";
  ASSERT_TRUE(TestSupport::WriteWholeFile(elsewhere, "older copy"));
  // A hard link needs both names on one file system, which holds here as scratch and stage2 are
  // both scratch folders. After this call the older copy has two names and one inode.
  ASSERT_EQ(link(elsewhere.c_str(), (stage2 + "/weekly-1.chunks").c_str()), 0);
  struct stat older;
  ASSERT_EQ(lstat(elsewhere.c_str(), &older), 0);
  struct stat original;
  ASSERT_EQ(lstat((stage1 + "/weekly-1.chunks").c_str(), &original), 0);
  ASSERT_THAT(Run(kStaging, StagingArgument(STAGING_RUN_TYPE_AFTER_BACKUP)), IsSuccess());
  struct stat copy;
  // The copy's status is taken before its bytes are read further down, because reading a file can
  // move its access time and spoil the check of st_atim.
  ASSERT_EQ(lstat((stage2 + "/weekly-1.chunks").c_str(), &copy), 0);
  EXPECT_TRUE(S_ISREG(copy.st_mode));
  EXPECT_EQ(copy.st_mode & 07777, 0604u);
  EXPECT_EQ(copy.st_uid, original.st_uid);
  EXPECT_EQ(copy.st_gid, original.st_gid);
  EXPECT_EQ(copy.st_mtim.tv_sec, kOldTime.tv_sec);
  EXPECT_EQ(copy.st_mtim.tv_nsec, kOldTime.tv_nsec);
  EXPECT_EQ(copy.st_atim.tv_sec, kOldTime.tv_sec);
  EXPECT_EQ(copy.st_atim.tv_nsec, kOldTime.tv_nsec);
  // The older inode stays in use through its other name, so its number cannot have been given out
  // again. A different number with a link count of 1 therefore means stage 2 got a new file, not
  // new bytes written through the old link.
  EXPECT_NE(copy.st_ino, older.st_ino);
  EXPECT_EQ(copy.st_nlink, 1u);
  EXPECT_EQ(TestSupport::ReadWholeFile(elsewhere), "older copy");
  EXPECT_EQ(TestSupport::ReadWholeFile(stage2 + "/weekly-1.chunks"), TestSupport::ReadWholeFile(stage1 + "/weekly-1.chunks"));
  EXPECT_EQ(BackuperTest::Names(stage2), (std::vector<std::string>{"weekly-1.chunks"}));
  EXPECT_EQ(BackuperTest::Names(scratch), (std::vector<std::string>{"linked older copy"}));
}

// The backup has already run, so there is an archive that could be copied. It is the run type
// alone that makes staging leave stage 2 empty, and the answer still has one empty entry per
// stage.
TEST_F(ArchiveCommands, StagingBeforeTheBackupCopiesNothingAndAnswersEmptyStages) {
  ASSERT_THAT(BackUp(), IsSuccess());
  UnitPointer result;
  ASSERT_THAT(Run(kStaging, StagingArgument(STAGING_RUN_TYPE_BEFORE_BACKUP), &result), IsSuccess());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Responses(*result), "||");
  EXPECT_TRUE(BackuperTest::Names(stage2).empty());
}

TEST_F(ArchiveCommands, ValidationAndReindexPassOnTheArchiveAndItsCopyAndWriteNothing) {
  ASSERT_THAT(BackUp(), IsSuccess());
  ASSERT_THAT(Run(kStaging, StagingArgument(STAGING_RUN_TYPE_AFTER_BACKUP)), IsSuccess());
  for (const std::string& stage : {stage1, stage2}) {
    // The listing is taken per stage just before the two commands. It includes sizes, modes and
    // modification times, so a rewritten file would show as well as an added one.
    const std::vector<std::string> before = BackuperTest::Lines(stage);
    EXPECT_THAT(Run(kValidation, ValidationArgument(stage)), IsSuccess()) << stage;
    EXPECT_THAT(Run(kReindex, ReindexArgument(stage)), IsSuccess()) << stage;
    EXPECT_EQ(BackuperTest::Lines(stage), before);
  }
  EXPECT_TRUE(BackuperTest::Names(scratch).empty());
}

// Damages of the stream file at stage 1.
void FlipMagic(const std::string& path) {
  std::string bytes = TestSupport::ReadWholeFile(path);
  // The length stays the same and one byte differs, so the damage can be noticed by content but
  // not by size. The file must not be empty. The helpers return void because the ASSERT macros
  // need that.
  bytes[0] = 'X';
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_TRUE(TestSupport::WriteWholeFile(path, bytes));
}
// Shortens the file in place to its size less one. For an empty file the length would become -1,
// which truncate refuses, so the ASSERT would report it.
void CutLastByte(const std::string& path) { ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(TestSupport::ReadWholeFile(path).size() - 1)), 0); }
// Every original byte stays in place, so a reader that stops after the last expected byte without
// looking for the end of the file would miss this damage.
void AppendByte(const std::string& path) {
  const std::string bytes = TestSupport::ReadWholeFile(path) + "x";
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_TRUE(TestSupport::WriteWholeFile(path, bytes));
}
void Remove(const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }

// Each case puts the good archive back, damages it, then runs validation, re-index and staging on
// the result. The missing file is where the commands part: validation and staging fail with the
// same code, while re-index succeeds and logs that there is nothing to do.
TEST_F(ArchiveCommands, AMissingOrDamagedArchiveFailsValidationAndADamagedOneReindex) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    uint32_t validation;  // the command's own code
    uint32_t reindex;     // 0: a success, with nothing to re-index
  };
  const std::vector<Case> cases = {
      {"missing", Remove, 0x0FFF0322u, 0},
      {"magic", FlipMagic, 0x0FFF0326u, 0x0FFF0323u},
      {"cut", CutLastByte, 0x0FFF0326u, 0x0FFF0323u},
      {"trailing byte", AppendByte, 0x0FFF0326u, 0x0FFF0323u},
  };
  ASSERT_THAT(BackUp(), IsSuccess());
  const std::string stream = stage1 + "/weekly-1.chunks";
  // The good bytes are read once, before the first damage, so that each case starts from the real
  // archive and damages do not add up.
  const std::string good = TestSupport::ReadWholeFile(stream);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The result is ignored on purpose: after the "missing" case there is no file left to unlink.
    unlink(stream.c_str());
    ASSERT_TRUE(TestSupport::WriteWholeFile(stream, good));
    c.damage(stream);
    const Common::Error validated = Run(kValidation, ValidationArgument(stage1));
    ASSERT_TRUE(validated.IsFailure());
    EXPECT_THAT(validated.GetReason(), HasCode(c.validation));
    // The capture begins after validation has run, so the lines read below come from re-index.
    const TestSupport::LogCapture log(2);
    const Common::Error reindexed = Run(kReindex, ReindexArgument(stage1));
    if (c.reindex == 0) {
      EXPECT_THAT(reindexed, IsSuccess());
      EXPECT_THAT(log.Lines(), ::testing::Contains(::testing::AllOf(
                                   ::testing::HasSubstr("| The archive \"weekly\" has no file at \""),
                                   ::testing::HasSubstr(stage1 + "\" yet: nothing to re-index"))));
    } else {
      ASSERT_TRUE(reindexed.IsFailure());
      EXPECT_THAT(reindexed.GetReason(), HasCode(c.reindex));
      // The errors are three deep: the returned error, below it the command's own code, and below
      // that the stream reader's code for malformed content.
      EXPECT_THAT(reindexed.GetReason().GetReason(), HasCode(FolderStream::kMalformedCode));
    }
    EXPECT_TRUE(BackuperTest::Names(scratch).empty());
    const Common::Error staged = Run(kStaging, StagingArgument(STAGING_RUN_TYPE_AFTER_BACKUP));
    // With the stream file gone staging has nothing to read and gives the same code as validation.
    // For the three damaged files its result is not checked here.
    if (c.reindex == 0) {
      EXPECT_THAT(staged.GetReason(), HasCode(0x0FFF0322u));
    }
  }
}

TEST_F(ArchiveCommands, AStage2ThatCannotBeWrittenFailsStagingAndKeepsWhatWasThere) {
  struct Case {
    const char* name;
    bool needs_non_root;
    // Makes stage 2 refuse the copy; what it leaves there is compared before and after.
    std::function<void(const std::string&)> prepare;
  };
  const std::vector<Case> cases = {
      {"a folder without write permission", true,
       [](const std::string& folder) {
         ASSERT_TRUE(TestSupport::WriteWholeFile(folder + "/weekly-1.chunks", "older copy"));
         // Without write permission on the folder no entry can be created, renamed or removed in
         // it, so a new copy cannot be put beside or over the older one.
         ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
       }},
      {"a folder in the copy's place", false,
       [](const std::string& folder) {
         // A file cannot be renamed over a folder, and the file inside keeps the folder from being
         // removed as an empty one.
         ASSERT_EQ(mkdir((folder + "/weekly-1.chunks").c_str(), 0700), 0);
         ASSERT_TRUE(TestSupport::WriteWholeFile(folder + "/weekly-1.chunks/kept", "kept"));
       }},
  };
  ASSERT_THAT(BackUp(), IsSuccess());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_non_root && geteuid() == 0) continue;  // root writes into any folder
    const std::string folder = TestSupport::FreshScratchFolder("archive_commands_refusing");
    c.prepare(folder);
    const std::vector<std::string> before = BackuperTest::Lines(folder);
    Vesk::Dto::BackupPlan plan = Plan();
    // Only the last stage is redirected; stage 1 still points at the good archive, so the failure
    // can come from the target alone.
    plan.Route.Stages.back().LocationUri = U16("file://" + folder);
    Staging::Request request(Factory());
    request.SetBackupPlan(plan);
    request.SetRunType(STAGING_RUN_TYPE_AFTER_BACKUP);
    const Common::Error staged = Run(kStaging, UnitPointer(request.Copy()));
    ASSERT_TRUE(staged.IsFailure());
    EXPECT_THAT(staged.GetReason(), HasCode(0x0FFF0324u));
    // Write permission is given back so that the folder can be cleared later. This does not
    // disturb the comparison, since the listing leaves out the folder itself.
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    EXPECT_EQ(BackuperTest::Lines(folder), before);
  }
  // A file in the folder's place.
  const std::string file = stage2 + "/a file";
  ASSERT_TRUE(TestSupport::WriteWholeFile(file, "text"));
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Route.Stages.back().LocationUri = U16(file);
  Staging::Request request(Factory());
  request.SetBackupPlan(plan);
  request.SetRunType(STAGING_RUN_TYPE_AFTER_BACKUP);
  EXPECT_THAT(Run(kStaging, UnitPointer(request.Copy())).GetReason(), HasCode(0x0FFF0324u));
  EXPECT_EQ(TestSupport::ReadWholeFile(file), "text");
}

TEST_F(ArchiveCommands, ALocationThatIsNoLocalFolderOrANameWithASlashIsRefused) {
  NRV::PrepareValidationArgument remote(Factory());
  remote.SetLocationUri(u"file://server/share");
  remote.SetArchiveName(u"weekly");
  EXPECT_THAT(Run(kValidation, UnitPointer(remote.Copy())).GetReason(), HasCode(0x0FFF0321u));
  NRV::PrepareValidationArgument escaping(Factory());
  escaping.SetLocationUri(U16("file://" + stage1));
  escaping.SetArchiveName(u"../weekly");
  EXPECT_THAT(Run(kValidation, UnitPointer(escaping.Copy())).GetReason(), HasCode(0x0FFF0321u));
}

// The archive of two items (two stream files of 3 MiB and more each), and at stage 2 the older
// copy of one of them and a file of another kind.
struct ArchiveCommandsCancel : ArchiveCommands {
  void SetUp() override {
    ArchiveCommands::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so this check is needed
    // to avoid going on without folders or a source.
    if (HasFatalFailure()) return;
    const std::string second = TestSupport::FreshScratchFolder(
        "archive_commands_second_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(MakeSource(second));
    // The second source must be added before BackUp, because Plan() reads the list. It stays there
    // for the staging requests, whose plan then matches the backup's.
    more_sources.push_back(second);
    ASSERT_THAT(BackUp(), IsSuccess());
    ASSERT_EQ(BackuperTest::Names(stage1), (std::vector<std::string>{"weekly-1.chunks", "weekly-2.chunks"}));
    ResetStage2();
  }

  // Clears stage 2 and rebuilds the starting state, so that copies from one round cannot pass for
  // the result of the next. unlink removes files and not folders, so stage 2 must hold nothing
  // else.
  void ResetStage2() {
    for (const std::string& name : BackuperTest::Names(stage2)) ASSERT_EQ(unlink((stage2 + "/" + name).c_str()), 0);
    ASSERT_TRUE(TestSupport::WriteWholeFile(stage2 + "/weekly-1.chunks", "older copy"));
    ASSERT_TRUE(TestSupport::WriteWholeFile(stage2 + "/kept.txt", "kept"));
  }
  // The stage as it is before every staging of a case.
  static std::vector<std::string> Stage2Before() { return {"kept.txt", "weekly-1.chunks"}; }

  // The command `id` made by its factory and run in a context cancelled by "operator" first.
  Common::Error RunCancelledFirst(const char* id, const UnitPointer& argument) {
    // Goes round the facade so that the context is already cancelled when Execute begins; a cancel
    // through a client would race with the start. The error comes straight from the command.
    const std::shared_ptr<Vum::CommandFactory> factory = factories.Find(SubCommandTest::Id(id));
    if (factory == nullptr) return Common::Error(1, "no factory", COMMON_ERROR_LOCATION());
    std::unique_ptr<Vum::Command> command;
    if (Common::Error created = factory->CreateCommand(*argument, command); created.IsFailure()) return created;
    PlatformStandin::ActivityContextStandin context;
    context.SetServices(&host.services);
    context.Cancel(u"operator");
    return command->Execute(context);
  }
};

// A cancelled result names who cancelled.
void ExpectCancelledBy(const Common::Error& result, const char16_t* user) {
  EXPECT_THAT(result, HasCode(0x0135005Eu));
  // Both sides are turned into Common::String so that the texts are compared and not the addresses
  // of the characters.
  EXPECT_EQ(Common::String(result.GetWideParameter("UserName")), Common::String(user));
}

TEST_F(ArchiveCommandsCancel, ACancelBeforeTheStartCopiesAndRestoresNothing) {
  // Stage 2 starts with the older copy and an unrelated file. Comparing the full listing would
  // also show a file replaced by one of the same name.
  const std::vector<std::string> before = BackuperTest::Lines(stage2);
  ExpectCancelledBy(RunCancelledFirst(kStaging, StagingArgument(STAGING_RUN_TYPE_AFTER_BACKUP)), u"operator");
  EXPECT_EQ(BackuperTest::Lines(stage2), before);
  EXPECT_EQ(TestSupport::ReadWholeFile(stage2 + "/weekly-1.chunks"), "older copy");
  ExpectCancelledBy(RunCancelledFirst(kValidation, ValidationArgument(stage1)), u"operator");
  EXPECT_TRUE(BackuperTest::Names(scratch).empty());
}

// The commands run on the facade's thread; the test's thread cancels them at seeded moments from
// the start to past their end, and each outcome is checked whichever moment it landed on.
struct ArchiveCommandsCancelConcurrency : ArchiveCommandsCancel {
  // Runs `id` on `argument` and cancels it after `delay`; its thrown result, or success.
  Common::Error RunAndCancel(const char* id, const UnitPointer& argument, std::chrono::microseconds delay) {
    std::unique_ptr<Runtime::ActivityClient> client =
        facade.StartActivity(RunnerTest::Request(SubCommandTest::Id(id), argument));
    // The thread uses client and delay by reference, so it must end before they do. If the command
    // finishes first, the cancel reaches a client that is still alive.
    std::thread canceller([&] {
      std::this_thread::sleep_for(delay);
      client->Cancel();
    });
    Common::Error result;
    try {
      (void)client->GetResult();
    } catch (const Common::Error& error) {
      result = error;
    }
    // The join stands outside the try block, so it is reached after a thrown error too. Destroying
    // a thread that was not joined would end the whole program.
    canceller.join();
    return result;
  }
};

TEST_F(ArchiveCommandsCancelConcurrency, ACancelWhileTheCopyOrTheRestoreRunsEndsCancelledOrDoneAndLeavesNothing) {
  // The seed fixes the delays, though not where in a run they land. The upper bound grows with
  // round % 4: 20, 40, 80 and 160 ms. Round 0 cancels at once, and round 5, for example, waits
  // less than 40 ms.
  std::mt19937 random(68);
  const std::vector<std::string> copies = {"kept.txt", "weekly-1.chunks", "weekly-2.chunks"};
  int cancelled = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    // From at once to well past the end of a run on an idle machine.
    const std::chrono::microseconds delay(round == 0 ? 0 : static_cast<long>(random() % (20000u << (round % 4))));
    ResetStage2();
    const Common::Error staged = RunAndCancel(kStaging, StagingArgument(STAGING_RUN_TYPE_AFTER_BACKUP), delay);
    // Staging is all or nothing here. Even if the cancel falls while the second file is being
    // copied, the first must still be the older copy; on success both files equal those at stage
    // 1.
    if (staged.IsFailure()) {
      ++cancelled;
      // The user is "facade" here because the cancel went through the client, not through a
      // context cancelled by "operator".
      ExpectCancelledBy(staged, u"facade");
      EXPECT_EQ(BackuperTest::Names(stage2), Stage2Before());
      EXPECT_EQ(TestSupport::ReadWholeFile(stage2 + "/weekly-1.chunks"), "older copy");
    } else {
      EXPECT_EQ(BackuperTest::Names(stage2), copies);
      for (const char* name : {"/weekly-1.chunks", "/weekly-2.chunks"}) {
        EXPECT_EQ(TestSupport::ReadWholeFile(stage2 + name), TestSupport::ReadWholeFile(stage1 + name)) << name;
      }
    }
    EXPECT_EQ(TestSupport::ReadWholeFile(stage2 + "/kept.txt"), "kept");

    // The same delay is used again for validation, which gives two runs per round and 24 in all.
    const Common::Error validated = RunAndCancel(kValidation, ValidationArgument(stage1), delay);
    if (validated.IsFailure()) {
      ++cancelled;
      ExpectCancelledBy(validated, u"facade");
    }
    EXPECT_TRUE(BackuperTest::Names(scratch).empty());
  }
  // What the moments gave, for the log; every outcome above holds either way.
  std::printf("cancelled %d of 24 runs\n", cancelled);
}

// 20 MiB and 5 bytes of random bytes in "source" of a fresh folder, and an empty "copy" beside.
struct CopyContent : ::testing::Test {
  void SetUp() override {
    folder = TestSupport::FreshScratchFolder(
        "archive_copy_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_FALSE(folder.empty());
    std::mt19937 random(68);
    // The size is a multiple of neither 8 MiB nor 1 MiB, so the last step is a short one: pieces
    // of 8 MiB, 8 MiB and 4 MiB + 5 bytes, or twenty blocks of 1 MiB and one of 5 bytes.
    bytes.assign((20u << 20) + 5, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    ASSERT_TRUE(TestSupport::WriteWholeFile(folder + "/source", bytes));
    from = open((folder + "/source").c_str(), O_RDONLY | O_CLOEXEC);
    // O_EXCL makes the open fail if a copy is already there, so the tests start from an empty file
    // of their own.
    to = open((folder + "/copy").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
  }
  void TearDown() override {
    // The failures set by a test are kept outside the fixture and would reach the next test, so
    // they are cleared even when the test failed. The descriptors are still -1 if SetUp stopped
    // early.
    PlatformStandin::Detail::SetFastCopyFailures(0, 0);
    if (from >= 0) close(from);
    if (to >= 0) close(to);
  }
  // Asks the open descriptor for the size. The -1 on failure can match none of the sizes the tests
  // accept.
  off_t CopySize() const {
    struct stat status;
    return fstat(to, &status) == 0 ? status.st_size : -1;
  }

  std::string folder;
  std::string bytes;
  int from = -1;
  int to = -1;
};

TEST_F(CopyContent, EachWayCopiesEveryByteAndAnUnsupportedCopyRangeFallsBackToReadAndWrite) {
  using PlatformStandin::CopyMethod;
  struct Case {
    const char* name;
    int clone_errno;
    int copy_range_errno;
    std::vector<CopyMethod> methods;  // any of these
  };
  const std::vector<Case> cases = {
      {"as the file system allows", 0, 0, {CopyMethod::kClone, CopyMethod::kCopyRange, CopyMethod::kReadWrite}},
      {"no clone", EOPNOTSUPP, 0, {CopyMethod::kCopyRange, CopyMethod::kReadWrite}},
      {"copy_file_range across file systems", EXDEV, EXDEV, {CopyMethod::kReadWrite}},
      {"copy_file_range refusing the files", EXDEV, EINVAL, {CopyMethod::kReadWrite}},
      {"no copy_file_range", EXDEV, ENOSYS, {CopyMethod::kReadWrite}},
      {"copy_file_range unsupported", EXDEV, EOPNOTSUPP, {CopyMethod::kReadWrite}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The descriptors keep their offsets from one case to the next, and ftruncate does not move
    // them. Without both seeks the next copy would read from the end of the source and write past
    // the start of the emptied file.
    ASSERT_EQ(lseek(from, 0, SEEK_SET), 0);
    ASSERT_EQ(ftruncate(to, 0), 0);
    ASSERT_EQ(lseek(to, 0, SEEK_SET), 0);
    PlatformStandin::Detail::SetFastCopyFailures(c.clone_errno, c.copy_range_errno);
    // It starts as true so that the check below shows CopyContent itself cleared it.
    bool stopped = true;
    CopyMethod method = CopyMethod::kClone;
    EXPECT_THAT(PlatformStandin::CopyContent(from, to, "source", [] { return false; }, stopped, method), IsSuccess());
    EXPECT_FALSE(stopped);
    EXPECT_THAT(c.methods, ::testing::Contains(method));
    EXPECT_EQ(TestSupport::ReadWholeFile(folder + "/copy"), bytes);
  }
}

TEST_F(CopyContent, AnotherFailureOfCopyRangeFailsTheCopyWithThePosixReason) {
  // EIO is not among the errors that lead to read and write, so the copy has to fail. That the
  // target is still empty shows no other way was tried after it.
  PlatformStandin::Detail::SetFastCopyFailures(EOPNOTSUPP, EIO);
  bool stopped = true;
  PlatformStandin::CopyMethod method = PlatformStandin::CopyMethod::kClone;
  const Common::Error failed = PlatformStandin::CopyContent(from, to, "source", [] { return false; }, stopped, method);
  EXPECT_THAT(failed, HasCode(0x0FFF0324u));
  EXPECT_THAT(failed.GetReason(), HasCode(Common::kPosixErrorCode));
  EXPECT_THAT(failed, TestSupport::TextContains("\"source\""));
  EXPECT_EQ(CopySize(), 0);
}

TEST_F(CopyContent, AStopIsSeenBetweenPiecesOfAtMost8MiBOrBlocksOf1MiB) {
  using PlatformStandin::CopyMethod;
  struct Case {
    const char* name;
    int copy_range_errno;
    CopyMethod method;
    int stop_on;  // the question answered with the stop
    off_t most;   // copied before the stop, at most
  };
  // The first question comes before the copy begins, one before each piece or block after it
  // (and one before the piece that copy_file_range refuses).
  const std::vector<Case> cases = {
      {"copy_file_range", 0, CopyMethod::kCopyRange, 3, 8 << 20},
      {"read and write", ENOSYS, CopyMethod::kReadWrite, 4, 1 << 20},
  };
  // With copy_file_range, question 1 comes before the start, 2 before the first piece and 3 before
  // the second, so one piece of at most 8 MiB is copied. With read and write, question 2 precedes
  // the refused call, 3 the first block and 4 the second, which leaves one block of at most 1 MiB.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(lseek(from, 0, SEEK_SET), 0);
    ASSERT_EQ(ftruncate(to, 0), 0);
    ASSERT_EQ(lseek(to, 0, SEEK_SET), 0);
    // Cloning is refused in both cases, since a clone takes the whole file in one step and leaves
    // no point between pieces at which to stop.
    PlatformStandin::Detail::SetFastCopyFailures(EOPNOTSUPP, c.copy_range_errno);
    int asked = 0;
    bool stopped = false;
    CopyMethod method = CopyMethod::kClone;
    // A stop is not an error: the copy returns success and reports it through stopped. The count
    // checked below also shows that nothing more is asked once the answer was yes.
    EXPECT_THAT(PlatformStandin::CopyContent(from, to, "source", [&] { return ++asked == c.stop_on; }, stopped, method),
                IsSuccess());
    EXPECT_TRUE(stopped);
    EXPECT_EQ(asked, c.stop_on);
    // If the system itself refuses copy_file_range, question 3 falls before the first block, so
    // nothing has been copied yet and the size checks below would not hold.
    if (c.copy_range_errno == 0 && method == CopyMethod::kReadWrite) continue;  // no copy_file_range here
    EXPECT_EQ(method, c.method);
    EXPECT_GT(CopySize(), 0);
    EXPECT_LE(CopySize(), c.most);
  }
}

}  // namespace
