// Tests of keeping archives open in the host's archive cache.
#include "enterprise/nrv/common/archive_opening.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/nrv/common/operation_result.h"
#include "platform/archive_manager_standin.h"
#include "tests/support/error_matchers.h"

namespace {

using Open = PlatformStandin::ArchiveManagerStandin::Open;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

// What is expected after the '#' when a stage's archive is opened. It ends in the stage's archive
// name, "Daily", with the '=' before it written percent-encoded as %3d.
constexpr char16_t kZeroLocator[] =
    u"yuq:/00000000-0000-0000-0000-000000000000/00000000-0000-0000-0000-000000000000/"
    u"00000000-0000-0000-0000-000000000000?archive_name%3dDaily";

// Has nothing of its own: the tests compare its address to see that this very object reaches each
// open.
class Resolver final : public ArchiveManagement::CredentialsResolver {};

// Counts its notices and what the cache had opened at each.
class NotifiedHolder final : public ArchiveManagement::UpdatableStateHolder {
 public:
  explicit NotifiedHolder(PlatformStandin::ArchiveManagerStandin& cache) : cache_(cache) {}
  void OnResultArchiveOpening() override {
    // The count is taken before a failure is thrown, so even a failing notice is recorded. A value
    // of 1 means that one open had been made when the notice came.
    opens_seen.push_back(cache_.Opens().size());
    if (failure) throw *failure;
  }
  std::vector<size_t> opens_seen;
  // Empty by default, and then the notice returns normally.
  std::optional<Common::Error> failure;

 private:
  PlatformStandin::ArchiveManagerStandin& cache_;
};

Common::Error Failure(uint32_t code) { return Common::Error(code, u"failure", COMMON_ERROR_LOCATION()); }

// A null stream path leaves the attribute out altogether, which is a different case from an empty
// one.
NRV::ArchiveEventInfo Event(const char16_t* uri, const char16_t* stream_path) {
  NRV::ArchiveEventInfo event;
  event.Uri = uri;
  if (stream_path != nullptr) event.Attributes["StreamPath"] = stream_path;
  return event;
}

// The order of the events is kept on purpose: the code under test goes by the first one.
NRV::OperationResult Result(const NRV::ArchiveEvents& events) {
  NRV::OperationResult result(Lyx::GetDefaultUnitFactory());
  result.SetOperationResult(events);
  return result;
}

class ArchiveOpeningTest : public ::testing::Test {
 protected:
  NRV::ArchivePair OpenResult(const NRV::OperationResult& result,
                              ArchiveManagement::UpdatableStateHolder* notified = nullptr) {
    // Fixes the archive credentials to "au" and "ap", so the tests can recognise them at each
    // open. With `notified` null no one is told.
    return NRV::OpenResultArchive(cache_, result, {u"au", u"ap"}, &resolver_, notified);
  }

  // As a member it outlives the pairs that are local to a test, and their destruction is recorded
  // in it.
  PlatformStandin::ArchiveManagerStandin cache_;
  Resolver resolver_;
};

TEST_F(ArchiveOpeningTest, AStagesArchiveIsOpenedAtItsLocationUnlessOnTapeOrAStorageServer) {
  Vesk::Dto::Stage stage;
  stage.LocationUri = u"smb://fileserver/share/dir";
  stage.ArchiveName = u"Daily";
  stage.LocationCredentials = {u"lu", u"lp"};
  const std::unique_ptr<ArchiveManagement::UpdatableStateHolder> holder =
      NRV::OpenArchiveAtLocation(cache_, stage, &resolver_);
  EXPECT_NE(holder, nullptr);
  auto opens = cache_.Opens();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].open, Open::kAtLocation);
  EXPECT_EQ(opens[0].uri, Common::String(u"//fileserver/share/dir/#") + kZeroLocator);
  EXPECT_EQ(opens[0].resolver, &resolver_);
  EXPECT_EQ(opens[0].credentials.UserName, u"lu");
  EXPECT_EQ(opens[0].credentials.Password, u"lp");

  // These locations give a null holder without an error, and the count of opens below stays at 1.
  for (const char16_t* uri : {u"ujep:/tape", u"omvx:/tape", u"bsp://server1/store"}) {
    stage.LocationUri = uri;
    EXPECT_EQ(NRV::OpenArchiveAtLocation(cache_, stage, &resolver_), nullptr);
  }
  EXPECT_EQ(cache_.Opens().size(), 1u);

  // A location that does get opened, so the prepared failure is reached. It passes on as an error
  // and does not turn into the null that means "not kept open".
  stage.LocationUri = u"/var/backup";
  cache_.FailOpen(Open::kAtLocation, Failure(0x00A10031));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)NRV::OpenArchiveAtLocation(cache_, stage, &resolver_); }),
              HasCode(0x00A10031u));
}

TEST_F(ArchiveOpeningTest, TheFirstEventsStreamThenItsArchiveAreOpenedAndTheStreamIsDestroyedFirst) {
  NotifiedHolder notified(cache_);
  NRV::ArchivePair pair =
      OpenResult(Result({{u"ArchiveCreated", Event(u"/var/backup/#yuq:/A", u"/var/backup/s.jvx")},
                         {u"SliceCreated", Event(u"/other/", u"/other/s.jvx")}}),
                 &notified);
  EXPECT_NE(pair.archive, nullptr);
  EXPECT_NE(pair.stream, nullptr);
  const auto opens = cache_.Opens();
  ASSERT_EQ(opens.size(), 2u);
  // The stream is opened before the archive, although the event has the archive as its Uri and the
  // stream merely as an attribute.
  EXPECT_EQ(opens[0].open, Open::kStream);
  EXPECT_EQ(opens[0].uri, u"/var/backup/s.jvx");
  EXPECT_EQ(opens[1].open, Open::kArchive);
  EXPECT_EQ(opens[1].uri, u"/var/backup/#yuq:/A");
  for (const auto& open : opens) {
    EXPECT_EQ(open.resolver, &resolver_);
    EXPECT_EQ(open.credentials.UserName, u"au");
    EXPECT_EQ(open.credentials.Password, u"ap");
  }
  // Told once, between the two opens.
  EXPECT_THAT(notified.opens_seen, testing::ElementsAre(1u));
  NRV::DestroyArchivePair(pair);
  EXPECT_THAT(cache_.Destroyed(),
              testing::ElementsAre("stream /var/backup/s.jvx", "archive /var/backup/#yuq:/A"));
  // Both are null after the call, so the pair's own destructor finds nothing left to destroy a
  // second time.
  EXPECT_EQ(pair.stream, nullptr);
  EXPECT_EQ(pair.archive, nullptr);
}

TEST_F(ArchiveOpeningTest, ThePairItselfDestroysTheStreamFirst) {
  {
    // The inner block ends the pair's life before the check; no explicit destroy is called here.
    const NRV::ArchivePair pair = OpenResult(Result({{u"SliceCreated", Event(u"/b/", u"/b/s")}}));
  }
  EXPECT_THAT(cache_.Destroyed(), testing::ElementsAre("stream /b/s", "archive /b/"));
}

TEST_F(ArchiveOpeningTest, NothingIsOpenedWhenTheFirstEventGivesNoCachedStream) {
  // The second case has a usable second event, and still nothing is opened: the search does not go
  // on past the first. The last one has an ordinary archive location, so the stream path's own
  // location must be looked at as well.
  const struct {
    const char* name;
    NRV::ArchiveEvents events;
  } cases[] = {
      {"no events", {}},
      {"first without a stream path",
       {{u"ArchiveCreated", Event(u"/b/", nullptr)}, {u"SliceCreated", Event(u"/b/", u"/b/s")}}},
      {"first on a tape", {{u"SliceCreated", Event(u"ujep:/tape?LIB1", u"/b/s")}}},
      {"first on a storage server", {{u"SliceCreated", Event(u"bsp://server1/store", u"/b/s")}}},
      {"stream path on a tape", {{u"SliceCreated", Event(u"/b/", u"omvx:/tape")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NRV::ArchivePair pair = OpenResult(Result(c.events));
    EXPECT_EQ(pair.archive, nullptr);
    EXPECT_EQ(pair.stream, nullptr);
  }
  // A result whose operation result was never set counts as one without events, not as an error.
  const NRV::OperationResult never_set(Lyx::GetDefaultUnitFactory());
  const NRV::ArchivePair pair = OpenResult(never_set);
  EXPECT_EQ(pair.archive, nullptr);
  // All the cases share one cache, so this single check covers every one of them.
  EXPECT_TRUE(cache_.Opens().empty());
}

TEST_F(ArchiveOpeningTest, AFailureAfterTheStreamWasOpenedDestroysIt) {
  const NRV::OperationResult result = Result({{u"SliceCreated", Event(u"/b/", u"/b/s")}});
  // The stream is already open when the archive fails, so its destruction must show up in the
  // cache's record.
  cache_.FailOpen(Open::kArchive, Failure(0x00A10032));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)OpenResult(result); }), HasCode(0x00A10032u));
  EXPECT_THAT(cache_.Destroyed(), testing::ElementsAre("stream /b/s"));
  // An empty error takes the prepared failure away, which leaves the notice as the only thing that
  // fails in the second half.
  cache_.FailOpen(Open::kArchive, Common::Error());

  NotifiedHolder notified(cache_);
  notified.failure = Failure(0x00A10033);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)OpenResult(result, &notified); }), HasCode(0x00A10033u));
  // The record adds up over the test: one stream for each of the two attempts, and no archive.
  EXPECT_THAT(cache_.Destroyed(), testing::ElementsAre("stream /b/s", "stream /b/s"));
  EXPECT_EQ(cache_.LiveObjects(), 0u);
  // Traced: stream and failed archive in the first attempt, stream alone in the second, so 3. The
  // failed open counts, and the throwing notice kept a fourth from being made.
  EXPECT_EQ(cache_.Opens().size(), 3u);
}

TEST_F(ArchiveOpeningTest, ANullFromTheCacheStaysNullAndADefaultHolderIsHarmless) {
  // Overrides nothing, so it can be created only because the base class gives
  // OnResultArchiveOpening a body.
  class DefaultHolder final : public ArchiveManagement::UpdatableStateHolder {};
  DefaultHolder holder;
  // Differs from the cases where no stream is asked for: here the open is made and yields null,
  // and the archive is still opened after it.
  cache_.GiveNullFrom(Open::kStream, true);
  const NRV::ArchivePair pair = OpenResult(Result({{u"SliceCreated", Event(u"/b/", u"/b/s")}}), &holder);
  EXPECT_EQ(pair.stream, nullptr);
  EXPECT_NE(pair.archive, nullptr);
}

}  // namespace
