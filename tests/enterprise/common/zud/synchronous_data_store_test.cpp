// Blocking reads over the post office stand-in, its work done on its thread and inline.
#include "enterprise/common/zud/synchronous_data_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/zud/auto_subscription.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using TestSupport::TextIs;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

// The fixed first part of the message. The tests append the view's pattern and options to it, so
// this part has to end without a line break.
const char16_t kTooMany[] = u"The view selected more than one object where at most one was expected.";

// "State" is what the patterns select by and "Number" tells the selected objects apart. No
// property is marked as a key, which is enough for reading.
Shared Object(unsigned int state, unsigned int number) {
  return Shared(Composite(Prop("State", DWord(state)), Prop("Number", DWord(number))));
}
// Names the state alone, so Object(5, 1) and Object(5, 2) both match StatePattern(5).
Shared StatePattern(unsigned int state) { return Shared(Composite(Prop("State", DWord(state)))); }
long long Field(const Lyx::View::Unit& object, const Lyx::StaticName& name) {
  return DWordOf(Lyx::Util::GetProperty(object, name).GetValue());
}

// The count is atomic because the threaded store calls the reader on its own thread while the
// test's thread reads the result.
class Counter final : public Zud::ReportReader {
 public:
  void ReadObject(const Lyx::View::Unit&) override { ++count; }
  std::atomic<int> count{0};
};

class SynchronousDataStoreTest : public ::testing::TestWithParam<bool> {
 protected:
  SynchronousDataStoreTest() {
    post_office_.SetInline(GetParam());
    post_office_.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
  }
  PlatformStandin::PostOfficeStandin post_office_;
  // Declared after the post office, whose address it takes. This form of the holder has no
  // registry, and the reads do without one.
  Zud::ServiceHolder holder_{&post_office_, &Factory()};
};

INSTANTIATE_TEST_SUITE_P(Store, SynchronousDataStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Inline" : "Threaded"; });

// An object of another state is stored on purpose: the empty result then comes from the pattern
// and not from an empty store.
TEST_P(SynchronousDataStoreTest, ReadSingleOrNoneOfNoObjectIsEmpty) {
  post_office_.Put(Object(1, 1));
  EXPECT_EQ(Zud::ReadSingleOrNone(holder_, CORE_ENTRY_POINT(), Zud::ViewSpec(StatePattern(5), nullptr)), nullptr);
}

// Changes and removes the stored object after the read. The result still shows state 5 and number
// 2, so it cannot be a view into the store.
TEST_P(SynchronousDataStoreTest, ReadSingleOrNoneOfOneObjectIsACopyThatOutlivesTheStoresChange) {
  post_office_.Put(Object(1, 1));
  const uint64_t id = post_office_.Put(Object(5, 2));
  std::unique_ptr<Lyx::Construction::Unit> found =
      Zud::ReadSingleOrNone(holder_, CORE_ENTRY_POINT(), Zud::ViewSpec(StatePattern(5), nullptr));
  ASSERT_NE(found, nullptr);
  post_office_.Change(id, Shared(Composite(Prop("Number", DWord(9)))));
  post_office_.Remove(id);
  // The change and the removal may still be waiting on the store's thread, so its content is
  // looked at once it is idle.
  post_office_.WaitIdle();
  EXPECT_TRUE(post_office_.Objects().size() == 1u);
  EXPECT_EQ(Field(*found, "State"), 5);
  EXPECT_EQ(Field(*found, "Number"), 2);
}

// Checks both levels of the error. The outer one points at the caller's entry, its reason at the
// function that found too many objects, and the two share code and text.
TEST_P(SynchronousDataStoreTest, ReadSingleOrNoneOfThreeObjectsThrowsMoreThanOne) {
  struct Case {
    const char* name;
    Shared options;
    std::u16string details;
  };
  // Without options the text ends right after "Options: ", with no line break; with options the
  // printed tree follows.
  const Case cases[] = {
      {"no options", nullptr, u"\nPattern:  Root (Composite)\n   State (j) = 5\n\nOptions: "},
      {"options", Shared(Composite(Prop("Tag", DWord(1)))),
       u"\nPattern:  Root (Composite)\n   State (j) = 5\n\nOptions:  Root (Composite)\n   Tag (j) = 1\n"},
  };
  for (unsigned int n = 1; n <= 3; ++n) post_office_.Put(Object(5, n));
  // State 4 lies outside the pattern, so this object must not take part in the read.
  post_office_.Put(Object(4, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An entry with a chosen id lets the outer error be traced to it. Only the id is expected to
    // come through: file and function are null and the line is 0.
    const Core::EntryPoint entry(0x1234500000000077ull, "caller.cpp", 77);
    try {
      Zud::ReadSingleOrNone(holder_, entry, Zud::ViewSpec(StatePattern(5), c.options));
      ADD_FAILURE() << "nothing thrown";
    } catch (const Common::Error& e) {
      const std::u16string text = kTooMany + c.details;
      EXPECT_THAT(e, HasCode(0x00fc0026u));
      EXPECT_EQ(e.GetText(), text);
      EXPECT_EQ(e.GetLocation().id, 0x1234500000000077ull);
      EXPECT_EQ(e.GetLocation().file, nullptr);
      EXPECT_EQ(e.GetLocation().function, nullptr);
      EXPECT_EQ(e.GetLocation().line, 0u);
      EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
      const Common::Error inner = e.GetReason();
      EXPECT_THAT(inner, HasCode(0x00fc0026u));
      EXPECT_EQ(inner.GetText(), text);
      EXPECT_STREQ(inner.GetLocation().function, "ReadSingleOrNone");
      // The line is compared with a fixed number, so moving the place where this location is taken
      // means changing the number here too.
      EXPECT_EQ(inner.GetLocation().line, 286u);
      // The chain ends here: an outer error, one reason, and nothing beneath.
      EXPECT_THAT(inner.GetReason(), TestSupport::IsSuccess());
    }
  }
}

// Registry and factory are null, which shows that a plain report asks the holder for its post
// office alone. The default view selects all three objects.
TEST_P(SynchronousDataStoreTest, ReportWithOnlyAPostOfficeReachesTheReader) {
  for (unsigned int n = 1; n <= 3; ++n) post_office_.Put(Object(5, n));
  Counter counter;
  Zud::Report(Zud::ServiceHolder(&post_office_, nullptr, nullptr), CORE_ENTRY_POINT(), Zud::ViewSpec(), counter);
  EXPECT_EQ(counter.count, 3);
}

// The blocking call must hand over the store's own code and text and not put an error of its own
// in their place.
TEST_P(SynchronousDataStoreTest, AFailedRequestIsThrownUnchanged) {
  post_office_.FailNextReport(Common::Error(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION()));
  try {
    Zud::ReadSingleOrNone(holder_, CORE_ENTRY_POINT(), Zud::ViewSpec());
    ADD_FAILURE() << "nothing thrown";
  } catch (const Common::Error& e) {
    EXPECT_THAT(e, HasCode(0x00fc0007u));
    EXPECT_THAT(e, TextIs("store offline"));
  }
}

// The pattern and the options of the text go through the masking printer: a property named
// "...Password" and a unit marked "Obscured" show "***", everything else as it is.
TEST(SynchronousDataStore, TheMoreThanOneTextMasksTheViewsSecrets) {
  const Shared pattern(Composite(Prop("LocationUri", Str(u"smb://server/share")),
                                 Prop("LocationPassword", Str(u"canary-pw"))));
  const Shared options(Composite(Prop("Key", WithTrait(Str(u"canary-key"), "Obscured", Bool(true))),
                                 Prop("Tag", DWord(1))));
  // Makes the error directly, without a store or a read, so the text depends on the view alone.
  const Common::Error error =
      Zud::MakeMoreThanOneObjectError(Common::ErrorLocation{7, nullptr, nullptr, 0}, Zud::ViewSpec(pattern, options));
  EXPECT_THAT(error, HasCode(0x00fc0026u));
  // The printed order differs from the order given above: LocationPassword comes before
  // LocationUri. The mark on the key is itself printed, with its value, beneath the masked text.
  EXPECT_EQ(error.GetText(), std::u16string(kTooMany) +
                                 u"\nPattern:  Root (Composite)\n"
                                 u"   LocationPassword (Common::String) = ***\n"
                                 u"   LocationUri (Common::String) = smb://server/share\n"
                                 u"\nOptions:  Root (Composite)\n"
                                 u"   Key (Common::String) = ***\n"
                                 u"     [Obscured (b) = 1]\n"
                                 u"   Tag (j) = 1\n");
}

// The function and line in each case show which step found the gap, and thereby the order of the
// steps in a single read: first the factory, then the report with its post office.
TEST(SynchronousDataStore, AMissingMemberThrowsAtTheFunctionsOwnLocation) {
  PlatformStandin::PostOfficeStandin post_office;
  Counter counter;
  struct Case {
    const char* name;
    Zud::ServiceHolder holder;
    bool single;
    const char* function;
    uint32_t line;
    const char* text;
  };
  // The last case has a factory but no post office, and its error comes from "Report": the single
  // read gets past the factory and fails in the report beneath it.
  const Case cases[] = {
      {"report without post office", Zud::ServiceHolder(nullptr, nullptr, &Factory()), false, "Report", 113,
       "The data-management service holder has no PostOffice."},
      {"single without factory", Zud::ServiceHolder(&post_office, nullptr, nullptr), true, "GetObjectsFactory", 295,
       "The data-management service holder has no UnitFactory."},
      {"single without post office", Zud::ServiceHolder(nullptr, nullptr, &Factory()), true, "Report", 113,
       "The data-management service holder has no PostOffice."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      if (c.single) {
        Zud::ReadSingleOrNone(c.holder, CORE_ENTRY_POINT(), Zud::ViewSpec());
      } else {
        Zud::Report(c.holder, CORE_ENTRY_POINT(), Zud::ViewSpec(), counter);
      }
      ADD_FAILURE() << "nothing thrown";
    } catch (const Common::Error& e) {
      EXPECT_THAT(e, HasCode(0x00fc0031u));
      EXPECT_THAT(e, TextIs(c.text));
      EXPECT_STREQ(e.GetLocation().function, c.function);
      EXPECT_EQ(e.GetLocation().line, c.line);
    }
  }
  // The middle case does have this post office. A count of zero shows that the missing factory was
  // noticed before a request went out.
  EXPECT_EQ(post_office.ReportCount(), 0u);
}

// Eight readers block on reads while two writers add and change objects beside the one each
// reader looks for.
TEST(BlockingReadConcurrency, EightReadersBesideWriters) {
  PlatformStandin::PostOfficeStandin post_office;
  post_office.SetMatcher(
      [](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) { return Lyx::MatchUnit(object, pattern); });
  // The one object with state 5. The writers use state 1 throughout, so each read has exactly one
  // match however the threads interleave.
  post_office.Put(Object(5, 0));
  const Zud::ServiceHolder holder(&post_office, &Factory());
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (unsigned int w = 0; w < 2; ++w) {
    // The writer's number is captured by value because the loop goes on changing it while the
    // threads start.
    writers.emplace_back([&, w] {
      for (unsigned int n = 1; !stop; ++n) {
        const uint64_t id = post_office.Put(Object(1, n));
        post_office.Change(id, Shared(Composite(Prop("Number", DWord(n + w)))));
        // Removes one object in four, so removals run beside the reads while the store still grows
        // by three objects in every four rounds.
        if (n % 4 == 0) post_office.Remove(id);
        // Paced, so the store's queue stays short.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  std::atomic<int> found{0};
  std::atomic<int> reports{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 8; ++r) {
    readers.emplace_back([&] {
      for (int round = 0; round < 25; ++round) {
        const auto object = Zud::ReadSingleOrNone(holder, CORE_ENTRY_POINT(), Zud::ViewSpec(StatePattern(5), nullptr));
        // The pointer is tested first because a read without a match gives null. Number 0 then
        // identifies the object stored at the start.
        if (object && Field(*object, "Number") == 0) ++found;
        // A new counter for each round, so the expected count stays 1.
        Counter counter;
        Zud::Report(holder, CORE_ENTRY_POINT(), Zud::ViewSpec(StatePattern(5), nullptr), counter);
        if (counter.count == 1) ++reports;
      }
    });
  }
  // The readers are joined while the writers still run, so all the reads have competition. The
  // flag must then be set before the writers are joined, because their loops end on nothing else.
  for (auto& reader : readers) reader.join();
  stop = true;
  for (auto& writer : writers) writer.join();
  // Eight readers of 25 rounds each make 200 for both counts. A single read that finds nothing or
  // the wrong object shows up as a lower number.
  EXPECT_EQ(found, 8 * 25);
  EXPECT_EQ(reports, 8 * 25);
}

// {"ID": id marked "PrimaryKey", "State": state, "Number": number}.
Shared Keyed(unsigned int id, unsigned int state, unsigned int number) {
  // The mark is a trait whose own value is nil. Two units with the same "ID" stand for one stored
  // object: after Keyed(1, 5, 2), storing Keyed(1, 5, 3) is an update.
  return Shared(Composite(Prop("ID", WithTrait(DWord(id), "PrimaryKey", Nil())), Prop("State", DWord(state)),
                          Prop("Number", DWord(number))));
}

// Takes over the mode and the matcher from the reading fixture and adds what writes need: a merger
// for updates and a holder with a registry.
class BlockingWriteTest : public SynchronousDataStoreTest {
 protected:
  BlockingWriteTest() {
    // Builds a new unit from the stored one and the change. The stored units are shared and const,
    // so an update replaces a unit and does not edit it.
    post_office_.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return Shared(Lyx::Util::Merge(object, change, Factory()));
    });
  }
  // Counts the stored objects of one state after the store has gone idle, so writes still queued
  // on its thread are included.
  size_t Stored(unsigned int state) {
    post_office_.WaitIdle();
    size_t count = 0;
    for (const Shared& object : post_office_.Objects()) count += Field(*object, "State") == state ? 1 : 0;
    return count;
  }
  Zud::ServiceHolder writer_{&post_office_, &post_office_, &Factory()};
};

// The derived fixture is a suite of its own and needs its own instantiation; the one above covers
// the reading tests alone.
INSTANTIATE_TEST_SUITE_P(Store, BlockingWriteTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Inline" : "Threaded"; });

// The same call takes two paths: the first finds no object with the key and registers, the second
// finds it and updates. The counts tell the paths apart.
TEST_P(BlockingWriteTest, StoreOrUpdateRegistersANewObjectThenUpdatesTheStoredOne) {
  Zud::StoreOrUpdate(writer_, CORE_ENTRY_POINT(), *Keyed(1, 5, 2));
  EXPECT_EQ(post_office_.RegisterCount(), 1u);
  EXPECT_EQ(post_office_.UpdateCount(), 0u);
  ASSERT_EQ(post_office_.Objects().size(), 1u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*post_office_.Objects()[0], *Keyed(1, 5, 2)));

  Zud::StoreOrUpdate(writer_, CORE_ENTRY_POINT(), *Keyed(1, 5, 3));
  EXPECT_EQ(post_office_.RegisterCount(), 1u);
  EXPECT_EQ(post_office_.UpdateCount(), 1u);
  post_office_.WaitIdle();
  ASSERT_EQ(post_office_.Objects().size(), 1u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*post_office_.Objects()[0], *Keyed(1, 5, 3)));
  // One report for each call, the one that looks for the key.
  EXPECT_EQ(post_office_.ReportCount(), 2u);
}

TEST_P(BlockingWriteTest, DeleteByPatternRemovesOnlyTheMatchingObjects) {
  for (unsigned int n = 1; n <= 3; ++n) Zud::StoreOrUpdate(writer_, CORE_ENTRY_POINT(), *Keyed(n, 5, n));
  Zud::StoreOrUpdate(writer_, CORE_ENTRY_POINT(), *Keyed(4, 4, 4));
  // The four stores above have each sent a report, so the delete is measured as a difference from
  // here.
  const size_t reports = post_office_.ReportCount();
  Zud::DeleteByPattern(writer_, CORE_ENTRY_POINT(), *StatePattern(5));
  EXPECT_EQ(post_office_.ReportCount() - reports, 1u);
  // Four registrations come from storing and one from the delete, although three objects go: they
  // travel as one batch.
  EXPECT_EQ(post_office_.RegisterCount(), 5u);
  EXPECT_EQ(Stored(5), 0u);
  EXPECT_EQ(Stored(4), 1u);
}

TEST_P(BlockingWriteTest, DeleteByPatternOfNoMatchCountsOnceAndRegistersNothing) {
  // Put straight into the store and not through a write, so the counts below belong to the delete
  // alone.
  post_office_.Put(Keyed(1, 4, 1));
  Zud::DeleteByPattern(writer_, CORE_ENTRY_POINT(), *StatePattern(5));
  EXPECT_EQ(post_office_.ReportCount(), 1u);
  EXPECT_EQ(post_office_.RegisterCount(), 0u);
  EXPECT_EQ(Stored(4), 1u);
}

// A step that sees the failure inside its Perform (always over the inline store, and over the
// threaded one whenever its thread is quicker than the caller's) puts its job's description
// (0xF90004) over it: what is thrown is the failure, unchanged, under nothing but such
// descriptions. Over the threaded store the write's first request is held until this thread
// sees it, so the requests run on the store's thread.
TEST_P(BlockingWriteTest, AFailedWriteIsThrownUnchanged) {
  using Kind = PlatformStandin::PostOfficeStandin::RequestKind;
  // The kind says which request is made to fail, the flag which of the two writes is run.
  struct Case {
    const char* name;
    Kind failing;
    bool deleting;
  };
  const Case cases[] = {
      {"store: the read of the key", Kind::kReport, false},
      {"store: the registration", Kind::kRegister, false},
      {"store: the update", Kind::kUpdate, false},
      {"delete: the count", Kind::kReport, true},
      {"delete: the registration", Kind::kRegister, true},
  };
  // Requests are held for the threaded store alone. Over the inline store the write runs on this
  // very thread, and a held request would block it before the release below.
  const bool held = !GetParam();
  // This object gives the update something to find and the delete something to match. As each of
  // the five writes fails, it has to be there unchanged at the end.
  post_office_.Put(Keyed(1, 5, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Common::Error failure(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION());
    post_office_.FailNext(c.failing, failure);
    Common::Error thrown;
    // The error is caught inside the function because it may run on a second thread, and an
    // exception leaving a thread ends the program. The result is read after that thread is joined.
    auto write = [&] {
      try {
        if (c.deleting) {
          Zud::DeleteByPattern(writer_, CORE_ENTRY_POINT(), *StatePattern(5));
        } else {
          // The key steers the path: 1 is stored, so the write gets as far as the update; 2 is
          // not, so it stops at the read or at the registration.
          Zud::StoreOrUpdate(writer_, CORE_ENTRY_POINT(), *Keyed(c.failing == Kind::kUpdate ? 1 : 2, 5, 9));
        }
      } catch (const Common::Error& e) {
        thrown = e;
      }
    };
    if (held) {
      post_office_.HoldRequests();
      // Taken before the writer starts, so a higher count means that its first request has
      // arrived.
      const size_t reports = post_office_.ReportCount();
      std::thread writer(write);
      // Waits in steps of a millisecond, at most 120000 of them, so a request that fails to appear
      // cannot hang the test here.
      for (int waited = 0; post_office_.ReportCount() == reports && waited < 120000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // The release has to come before the join, since the writer is waiting for the held request.
      post_office_.ReleaseRequests();
      writer.join();
    } else {
      write();
    }
    ASSERT_THAT(thrown, AsyncTest::Holds(0x00fc0007u));
    Common::Error innermost = thrown;
    // Walks down to the innermost error and requires the job's code of each one passed. If the
    // failure was thrown bare, the loop does not run; with one description over it, it runs once.
    while (innermost.GetReason().IsFailure()) {
      EXPECT_EQ(innermost.GetCode(), 0xF90004u);
      innermost = innermost.GetReason();
    }
    EXPECT_THAT(innermost, HasCode(0x00fc0007u));
    EXPECT_THAT(innermost, TextIs("store offline"));
    // The same line as the error made above shows that this is that error, and not a new one with
    // equal code and text.
    EXPECT_EQ(innermost.GetLocation().line, failure.GetLocation().line);
  }
  post_office_.WaitIdle();
  ASSERT_EQ(post_office_.Objects().size(), 1u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*post_office_.Objects()[0], *Keyed(1, 5, 1)));
}

TEST(BlockingWrites, AMissingMemberThrowsTheFirstOfFactoryRegistryPostOfficeAndSendsNothing) {
  PlatformStandin::PostOfficeStandin store;
  store.Put(Keyed(1, 5, 1));
  const char* const names[] = {"UnitFactory", "ObjectRegistry", "PostOffice"};
  // The number is a set of bits: 1 for the factory, 2 for the registry, 4 for the post office. It
  // stops at 6 because with 7 nothing would be missing.
  for (int present = 0; present < 7; ++present) {
    const bool has_factory = (present & 1) != 0;
    const bool has_registry = (present & 2) != 0;
    const bool has_post_office = (present & 4) != 0;
    // Follows the order factory, registry, post office. With 4 both factory and registry are
    // missing and the factory is named; with 1 it is the registry, with 3 the post office.
    const char* missing = !has_factory ? names[0] : !has_registry ? names[1] : names[2];
    const Zud::ServiceHolder holder(has_post_office ? &store : nullptr, has_registry ? &store : nullptr,
                                    has_factory ? &Factory() : nullptr);
    for (const bool deleting : {false, true}) {
      SCOPED_TRACE(testing::Message() << "members " << present << (deleting ? " delete" : " store"));
      try {
        if (deleting) {
          Zud::DeleteByPattern(holder, CORE_ENTRY_POINT(), *StatePattern(5));
        } else {
          Zud::StoreOrUpdate(holder, CORE_ENTRY_POINT(), *Keyed(1, 5, 2));
        }
        ADD_FAILURE() << "nothing thrown";
      } catch (const Common::Error& e) {
        EXPECT_THAT(e, HasCode(0x00fc0031u));
        EXPECT_THAT(e, TextIs("The data-management service holder has no " + std::string(missing) + "."));
        EXPECT_STREQ(e.GetLocation().function, deleting ? "DeleteByPattern" : "StoreOrUpdate");
        // The line depends on the function and not on the member, so one location per function
        // serves all three members.
        EXPECT_EQ(e.GetLocation().line, deleting ? 171u : 141u);
      }
    }
  }
  // With 6 the holder has post office and registry and lacks just the factory, so zero counts mean
  // that the members are checked before a request is sent.
  EXPECT_EQ(store.ReportCount(), 0u);
  EXPECT_EQ(store.RegisterCount(), 0u);
  EXPECT_EQ(store.UpdateCount(), 0u);
}

// The write reads the given unit in place; one that visits no value is refused as an empty
// copy of it would be, before anything is sent.
TEST(BlockingWrites, AUnitWithoutValueIsRefusedAndNothingIsSent) {
  PlatformStandin::PostOfficeStandin store;
  store.SetInline(true);
  const Zud::ServiceHolder holder(&store, &store, &Factory());
  const ValuelessUnit valueless;
  for (const bool deleting : {false, true}) {
    SCOPED_TRACE(deleting ? "delete" : "store");
    try {
      if (deleting) {
        Zud::DeleteByPattern(holder, CORE_ENTRY_POINT(), valueless);
      } else {
        Zud::StoreOrUpdate(holder, CORE_ENTRY_POINT(), valueless);
      }
      ADD_FAILURE() << "nothing thrown";
    } catch (const Common::Error& e) {
      EXPECT_THAT(e, HasCode(0xfa001fu));
      // The error comes from the check of the unit itself, for the delete's pattern as well as for
      // the stored object.
      EXPECT_STREQ(e.GetLocation().function, "Validate");
    }
  }
  EXPECT_EQ(store.ReportCount(), 0u);
  EXPECT_EQ(store.RegisterCount(), 0u);
  EXPECT_EQ(store.UpdateCount(), 0u);
}

// What a subscriber hears of each object: the "Number" of each created or changed object
// (the whole object travels with each change), and -1 for a delete.
class NewsLog final : public Zud::SubscriptionReader {
 public:
  void ObjectCreated(const Lyx::View::Unit& object) override { Note(object, Field(object, "Number")); }
  void ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) override {
    // The value is read from the change, because the object given here is just its key and has no
    // "Number".
    Note(object, Field(change, "Number"));
  }
  void ObjectDeleted(const Lyx::View::Unit& object) override { Note(object, -1); }

  // Returns a copy made under the lock, so the caller can compare it while news may still be
  // coming in.
  std::map<long long, std::vector<long long>> ByKey() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return by_key_;
  }
  size_t Count() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return count_;
  }

 private:
  // A changed or deleted object's news carry its key unit, a created one's the whole object.
  void Note(const Lyx::View::Unit& object, long long value) {
    // Tells the two forms apart by value: a key unit such as 203 gives 203 and is used as it is,
    // while a negative result means a whole object, whose "ID" is read. This relies on keys that
    // are not negative.
    const long long key = DWordOf(object) >= 0 ? DWordOf(object) : Field(object, "ID");
    // One lock covers the map and the count, so a reader that sees the count reached will also
    // find the entries.
    std::lock_guard<std::mutex> hold(mutex_);
    by_key_[key].push_back(value);
    ++count_;
  }

  // Mutable so that the const getters can lock it.
  mutable std::mutex mutex_;
  std::map<long long, std::vector<long long>> by_key_;
  size_t count_ = 0;
};

// Eight threads store, update and delete by pattern, each on keys of its own, while a
// subscriber follows the whole store.
TEST(BlockingWriteConcurrency, EightWritersOnKeysOfTheirOwnBesideASubscriber) {
  constexpr unsigned int kThreads = 8;
  // Keys are t * 100 + k, so this has to stay at or below 100 or the threads would share keys.
  constexpr unsigned int kKeys = 6;
  PlatformStandin::PostOfficeStandin store;
  store.SetMatcher(
      [](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) { return Lyx::MatchUnit(object, pattern); });
  store.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
    return Shared(Lyx::Util::Merge(object, change, Factory()));
  });
  NewsLog news;
  // The subscriber reads "Number" from each change, so the change has to come with the whole
  // object. The null pattern below leaves the subscription open to all states.
  const Shared everything_options(Composite(Prop("FullObjectNotifications", Bool(true))));
  auto subscription = Zud::StartAutoSubscription(CORE_ENTRY_POINT(), store, Zud::ViewSpec(nullptr, everything_options),
                                                 news);
  // The writers start once the subscription has a read waiting, so the creations reach it as news.
  ASSERT_TRUE(store.WaitForWaitingReads(1, std::chrono::minutes(2)));
  const Zud::ServiceHolder holder(&store, &store, &Factory());
  // Thread t owns keys t * 100 + k; its objects have "State" t, and odd keys "Number" 1000 at
  // the end, so that its delete removes the even keys only.
  auto object = [](unsigned int t, unsigned int k, unsigned int number) { return Keyed(t * 100 + k, t, number); };
  std::vector<std::thread> writers;
  for (unsigned int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      // Three passes over the thread's own keys: the first creates them with number 1, the second
      // changes all to 2, the third changes the odd ones to 1000.
      for (unsigned int k = 0; k < kKeys; ++k) Zud::StoreOrUpdate(holder, CORE_ENTRY_POINT(), *object(t, k, 1));
      for (unsigned int k = 0; k < kKeys; ++k) Zud::StoreOrUpdate(holder, CORE_ENTRY_POINT(), *object(t, k, 2));
      for (unsigned int k = 1; k < kKeys; k += 2) Zud::StoreOrUpdate(holder, CORE_ENTRY_POINT(), *object(t, k, 1000));
      // State and number together pick the thread's own even keys. For thread 2 that removes 200,
      // 202 and 204 and keeps 201, 203 and 205.
      Zud::DeleteByPattern(holder, CORE_ENTRY_POINT(),
                           *Shared(Composite(Prop("State", DWord(t)), Prop("Number", DWord(2)))));
    });
  }
  for (std::thread& writer : writers) writer.join();

  // Per key: created 1, changed 2, then changed 1000 (odd) or deleted (even).
  const size_t expected_news = kThreads * kKeys * 3;
  // The last news may arrive after the writers have returned. The wait is bounded, so missing news
  // fails the comparison below and does not hang the test.
  for (int waited = 0; news.Count() < expected_news && waited < 120000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  subscription.reset();
  // With these numbers 8 * (6 + 1) = 56 registrations.
  EXPECT_EQ(store.RegisterCount(), kThreads * (kKeys + 1));  // each new object, and one delete batch
  // All six keys are updated once and the three odd ones again: 8 * (6 + 3) = 72.
  EXPECT_EQ(store.UpdateCount(), kThreads * (kKeys + kKeys / 2));
  // One report for each of a thread's 15 stores and one for its delete: 8 * 16 = 128.
  EXPECT_EQ(store.ReportCount(), kThreads * (kKeys * 2 + kKeys / 2 + 1));
  std::map<long long, std::vector<long long>> expected;
  std::vector<long long> left;
  for (unsigned int t = 0; t < kThreads; ++t) {
    for (unsigned int k = 0; k < kKeys; ++k) {
      // Key 203 should have heard 1, 2, 1000 and key 204 should have heard 1, 2, -1.
      expected[t * 100 + k] = {1, 2, k % 2 == 0 ? -1 : 1000};
      if (k % 2 != 0) left.push_back(t * 100 + k);
    }
  }
  // Comparing whole maps checks the order of the news within each key and also that no other key
  // appears.
  EXPECT_EQ(news.ByKey(), expected);
  std::vector<long long> stored;
  for (const Shared& kept : store.Objects()) {
    EXPECT_EQ(Field(*kept, "Number"), 1000);
    stored.push_back(Field(*kept, "ID"));
  }
  // The order in the store depends on how the threads interleaved. The expected list is built in
  // ascending order already, so sorting this one is enough.
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, left);
}

}  // namespace
