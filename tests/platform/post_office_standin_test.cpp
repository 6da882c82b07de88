// The post office stand-in: reports, subscriptions and their news, failures and cancels.
#include "platform/post_office_standin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/runtime/service_holder.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"
#include "tests/support/waitable_handler.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Unit = std::shared_ptr<const Lyx::View::Unit>;

// The longest wait for a read to become a waiting one; a passing test goes on as soon as that
// happens.
constexpr std::chrono::seconds kPatience(20);

// Takes the unit over from its unique owner. A null pointer stays null, which SubscribeAll relies
// on when it is given no options.
Unit Share(UnitPtr unit) { return Unit(std::move(unit)); }
// Number tells the objects apart in the log, while Group is what the views select by.
Unit Item(unsigned int number, unsigned int group) {
  return Share(Composite(Prop("Number", DWord(number)), Prop("Group", DWord(group))));
}
// The pattern names Group alone, so objects match whatever their Number is. The second member, the
// options, stays null.
Zud::ViewSpec Group(unsigned int group) { return Zud::ViewSpec{Share(Composite(Prop("Group", DWord(group)))), nullptr}; }

using Handler = TestSupport::WaitableHandler;

// Records numbers: "+N" created, "~N" changed (with the change's "Number" or "-"), "-N" deleted.
class Log final : public Zud::WrappedReportReader, public Zud::SubscriptionReader {
 public:
  void ReadObject(const Lyx::View::Unit& object) override { entries.push_back(std::to_string(NumberOf(object))); }
  void ObjectCreated(const Lyx::View::Unit& object) override { entries.push_back("+" + std::to_string(NumberOf(object))); }
  void ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) override {
    // Thrown before anything is recorded, so a refused change leaves no entry in the log.
    if (throw_on_change) throw Common::Error(0x00fc0001, u"refused", COMMON_ERROR_LOCATION());
    // Keeps the address and not a copy, so a test can check that the very unit it passed in has
    // arrived. The pointer may be used only while that unit lives.
    changes.push_back(&change);
    entries.push_back("~" + std::to_string(NumberOf(object)));
  }
  void ObjectDeleted(const Lyx::View::Unit& object) override { entries.push_back("-" + std::to_string(NumberOf(object))); }
  // Static, so that a matcher in a test can read the number as well.
  static long long NumberOf(const Lyx::View::Unit& object) {
    return DWordOf(Lyx::Util::GetProperty(object, "Number").GetValue());
  }
  std::vector<std::string> entries;
  std::vector<const Lyx::View::Unit*> changes;
  bool throw_on_change = false;
};

class PostOfficeStandinTest : public ::testing::Test {
 protected:
  PostOfficeStandinTest() {
    // The store gets its matching and merging from outside. Tests replace either function to make
    // it fail for chosen objects.
    post_office_.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
    post_office_.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return Unit(Lyx::Util::Merge(object, change, Factory()));
    });
  }
  // Subscribes `log` to the group; the subscription lands in `slot`.
  void Subscribe(unsigned int group, Log& log, std::unique_ptr<Zud::Subscription>& slot) {
    Handler handler;
    const auto job = post_office_.Subscribe(CORE_ENTRY_POINT(), Group(group), log.GetReportReader(), slot, handler);
    // A job comes back because the work is queued for the store's thread; in inline mode a
    // finished call returns null instead.
    ASSERT_NE(job, nullptr);
    // An ASSERT in a helper leaves the helper and not the test, so a failure here is recorded
    // while the caller runs on.
    ASSERT_THAT(handler.Wait(), IsSuccess());
    ASSERT_NE(slot, nullptr);
  }

  PlatformStandin::PostOfficeStandin post_office_;
};

TEST_F(PostOfficeStandinTest, ReportHandsTheSelectedObjectsThenCompletes) {
  post_office_.Put(Item(1, 7));
  post_office_.Put(Item(2, 8));
  post_office_.Put(Item(3, 7));
  Log log;
  Handler handler;
  const auto job = post_office_.Report(CORE_ENTRY_POINT(), Group(7), log.GetReportReader(), handler);
  EXPECT_THAT(handler.Wait(), IsSuccess());
  // Object 2 is in group 8 and is left out; the others come in the order they were put.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(post_office_.ReportCount(), 1u);
  EXPECT_EQ(post_office_.SubscribeCount(), 0u);
}

TEST_F(PostOfficeStandinTest, NewsComeInOrderAndFollowTheView) {
  const Unit first = Item(1, 7);
  // Put returns the store's own key for the object, which Change and Remove take later. It is
  // separate from any property of the object.
  const uint64_t first_key = post_office_.Put(first);
  Log log;
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(7, log, subscription);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"1"}));

  // Outside the view of group 7, so this sends no news until a change brings the object in.
  const uint64_t second_key = post_office_.Put(Item(2, 8));
  const Unit renumbered = Item(10, 7);
  // Kept in a variable so that its address can be compared with the change the reader gets.
  const Unit change = Share(Lyx::Util::Diff(*first, *renumbered, Factory()));
  // Gives "~10": the reader sees the object as merged, with its new number.
  post_office_.Change(first_key, change);
  post_office_.Change(second_key, Share(Lyx::Util::Diff(*Item(2, 8), *Item(2, 7), Factory())));  // enters
  post_office_.Change(first_key, Share(Lyx::Util::Diff(*renumbered, *Item(10, 9), Factory())));  // leaves
  post_office_.Remove(second_key);
  post_office_.Put(Item(3, 7));
  // Lets the store work through all the steps above first, so that a single read finds the five
  // pieces of news ready.
  post_office_.WaitIdle();

  Handler handler;
  const auto job = subscription->ReadNews(log, handler);
  EXPECT_THAT(handler.Wait(), IsSuccess());
  // The first entry is from the subscription's report. Then object 1 becomes 10, object 2 enters
  // as created, object 10 leaves as deleted, object 2 is removed and object 3 is added.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"1", "~10", "+2", "-10", "-2", "+3"}));
  // Entering and leaving the view arrive as created and deleted, so one change alone reaches
  // ObjectChanged.
  ASSERT_EQ(log.changes.size(), 1u);
  EXPECT_EQ(log.changes[0], change.get());
  EXPECT_EQ(post_office_.ReadNewsCount(), 1u);
}

TEST_F(PostOfficeStandinTest, ReadWithoutNewsWaitsForNewsOrACancel) {
  Log log;
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(7, log, subscription);

  Handler first;
  const auto first_job = subscription->ReadNews(log, first);
  // Waits until the store holds the read as waiting; without this the Put below could come first
  // and the read would never have to wait.
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  EXPECT_EQ(first.Calls(), 0u);
  post_office_.Put(Item(4, 7));
  EXPECT_THAT(first.Wait(), IsSuccess());
  EXPECT_EQ(log.entries, (std::vector<std::string>{"+4"}));

  Handler second;
  const auto second_job = subscription->ReadNews(log, second);
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  second_job->Cancel();
  EXPECT_THAT(second.Wait(), HasCode(0xF90002u));
  // Cancelling a request that has already ended must do nothing, which the call count below
  // confirms.
  second_job->Cancel();
  // News that comes after the cancel must neither call the ended handler again nor reach its
  // reader.
  post_office_.Put(Item(5, 7));
  post_office_.WaitIdle();
  EXPECT_EQ(second.Calls(), 1u);
  EXPECT_EQ(log.entries.size(), 1u);
}

TEST_F(PostOfficeStandinTest, DeletingTheSubscriptionEndsItsWaitingRead) {
  Log log;
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(7, log, subscription);
  Handler handler;
  const auto job = subscription->ReadNews(log, handler);
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  EXPECT_EQ(post_office_.LiveSubscriptions(), 1u);
  // Deleting the subscription ends the waiting read with the same code as a cancel, so its handler
  // is still called.
  subscription.reset();
  EXPECT_THAT(handler.Wait(), HasCode(0xF90002u));
  EXPECT_EQ(post_office_.LiveSubscriptions(), 0u);
  post_office_.Put(Item(1, 7));
  post_office_.WaitIdle();
  // The object fits the deleted subscription's view, yet its reader is no longer called.
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(PostOfficeStandinTest, FailureSwitchesAndReaderErrorsEndTheirRequest) {
  const Common::Error failure(0x00fc0031, u"no post office", COMMON_ERROR_LOCATION());
  Log log;
  {
    // The switch hits one request and is then used up: the same subscription succeeds further
    // down.
    post_office_.FailNextSubscribe(failure);
    std::unique_ptr<Zud::Subscription> slot;
    Handler handler;
    const auto job = post_office_.Subscribe(CORE_ENTRY_POINT(), Group(7), log.GetReportReader(), slot, handler);
    EXPECT_THAT(handler.Wait(), HasCode(0x00fc0031u));
    // A failed subscription leaves the caller's slot empty.
    EXPECT_EQ(slot, nullptr);
  }
  {
    post_office_.FailNextReport(failure);
    Handler handler;
    const auto job = post_office_.Report(CORE_ENTRY_POINT(), Group(7), log.GetReportReader(), handler);
    EXPECT_THAT(handler.Wait(), HasCode(0x00fc0031u));
  }
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(7, log, subscription);
  {
    post_office_.FailNextReadNews(failure);
    Handler handler;
    const auto job = subscription->ReadNews(log, handler);
    EXPECT_THAT(handler.Wait(), HasCode(0x00fc0031u));
  }
  {
    const Unit item = Item(1, 7);
    // Put and Change make two pieces of news, so the read below delivers the first and then meets
    // the error at the second.
    const uint64_t key = post_office_.Put(item);
    post_office_.Change(key, Share(Lyx::Util::Diff(*item, *Item(2, 7), Factory())));
    post_office_.WaitIdle();
    // The reader now throws from ObjectChanged, and its error has to come back through the handler
    // of that read.
    log.throw_on_change = true;
    Handler handler;
    const auto job = subscription->ReadNews(log, handler);
    EXPECT_THAT(handler.Wait(), HasCode(0x00fc0001u));
  }
  // The news before the error was delivered, and the refused change left no entry.
  EXPECT_TRUE(log.entries.size() == 1 && log.entries[0] == "+1");
  // Failed requests count too: one failed and one good subscription, one failed report, and two
  // reads that both failed.
  EXPECT_EQ(post_office_.SubscribeCount(), 2u);
  EXPECT_EQ(post_office_.ReportCount(), 1u);
  EXPECT_EQ(post_office_.ReadNewsCount(), 2u);
}

// A matcher that fails on an object the subscription holds or gets sends its error to the
// read, after the news before it; the object is not taken for deleted or left out.
TEST_F(PostOfficeStandinTest, AMatchersFailureReachesTheSubscriptionsReadAsAnError) {
  const Unit one = Item(1, 7);
  const Unit two = Item(2, 7);
  const uint64_t first = post_office_.Put(one);
  const uint64_t second = post_office_.Put(two);
  Log log;
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(7, log, subscription);
  // Replaced after the subscription, so the first report of objects 1 and 2 still went through the
  // working matcher.
  post_office_.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
    if (Log::NumberOf(object) == 20) throw Common::Error(0x00fc0004, u"cannot match", COMMON_ERROR_LOCATION());
    return Lyx::MatchUnit(object, pattern);
  });
  post_office_.Change(first, Share(Lyx::Util::Diff(*one, *Item(10, 7), Factory())));
  // The merge turns object 2 into number 20, on which the matcher throws, so the store cannot tell
  // whether it is still in view.
  post_office_.Change(second, Share(Lyx::Util::Diff(*two, *Item(20, 7), Factory())));  // still in view
  post_office_.Put(Item(3, 7));
  post_office_.Put(Item(20, 7));  // a new one
  post_office_.Put(Item(4, 7));
  post_office_.WaitIdle();
  struct Read {
    uint32_t code;
    std::vector<std::string> entries;
  };
  // The log is never cleared, so the entries add up. The first read gives "~10" and stops at the
  // changed object's error, the second gives "+3" and stops at the new object's error, and the
  // third gives "+4".
  const Read reads[] = {
      {0x00fc0004, {"1", "2", "~10"}},
      {0x00fc0004, {"1", "2", "~10", "+3"}},
      {0, {"1", "2", "~10", "+3", "+4"}},
  };
  for (const Read& read : reads) {
    Handler handler;
    const auto job = subscription->ReadNews(log, handler);
    const Common::Error result = handler.Wait();
    // Code 0 in the table stands for a read that succeeds.
    if (read.code == 0) {
      EXPECT_THAT(result, IsSuccess());
    } else {
      EXPECT_THAT(result, HasCode(read.code));
    }
    EXPECT_EQ(log.entries, read.entries);
  }
}

// A change whose merge fails leaves the object as it was, sends no news and is kept.
TEST_F(PostOfficeStandinTest, AChangeWhoseMergeFailsIsKeptAndChangesNothing) {
  const Unit item = Item(1, 7);
  const uint64_t id = post_office_.Put(item);
  Log log;
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(7, log, subscription);
  post_office_.SetMerger([](const Lyx::View::Unit&, const Lyx::View::Unit&) -> Unit {
    throw Common::Error(0x00fc0003, u"cannot merge", COMMON_ERROR_LOCATION());
  });
  // Change takes no handler, so a failed merge cannot be told to the caller here and is read from
  // FailedChanges instead.
  post_office_.Change(id, Share(Lyx::Util::Diff(*item, *Item(5, 7), Factory())));
  // Shows that the store goes on after the failure, and gives the read below news to end with.
  post_office_.Put(Item(2, 7));
  post_office_.WaitIdle();
  const auto failed = post_office_.FailedChanges();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_THAT(failed[0].error, HasCode(0x00fc0003u));
  ASSERT_EQ(post_office_.Objects().size(), 2u);
  // The stored object still equals the one put in, so the failed merge left nothing half done.
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*post_office_.Objects()[0], *item));
  Handler handler;
  const auto job = subscription->ReadNews(log, handler);
  EXPECT_THAT(handler.Wait(), IsSuccess());
  EXPECT_EQ(log.entries, (std::vector<std::string>{"1", "+2"}));
}

TEST_F(PostOfficeStandinTest, IsReachedAsTheHostsService272) {
  PlatformStandin::ComponentStandin component;
  component.Offer<Zud::PostOffice>(&post_office_);
  PlatformStandin::ServiceProviderStandin provider;
  provider.Register(272, &component);
  const Runtime::ServiceHolder services(&provider);
  // Compares addresses, so the service has to be this very object and not another of its kind.
  EXPECT_EQ(&services.GetPostOffice(), &post_office_);
}

// The store side: the registry, keys, options, deletes by pattern, cancels, the inline mode.

UnitPtr Keyed(unsigned int id, unsigned int stamp, unsigned int group = 7) {
  // The PrimaryKey trait on ID marks the value by which Register and Update find an object. Stamp
  // is the part that tests change, and Group is 7 unless given.
  return Composite(Prop("ID", WithTrait(DWord(id), "PrimaryKey", Nil())), Prop("Stamp", DWord(stamp)),
                   Prop("Group", DWord(group)));
}
long long Field(const Lyx::View::Unit& object, const char* name) {
  return DWordOf(Lyx::Util::GetProperty(object, Lyx::StaticName::Owning(name)).GetValue());
}
// Builds an operation: registering it deletes the objects that fit the pattern and does not store
// the unit itself. The two "Is" traits name it first as an operation, then as this kind of
// operation.
UnitPtr DeleteByPattern(UnitPtr pattern, UnitPtr options) {
  return WithTrait(WithTrait(Composite(Prop("ID", WithTrait(WithTrait(Guid(Common::Guid()), "Nil", Nil()), "PrimaryKey", Nil())),
                                       Prop("Pattern", std::move(pattern)), Prop("Options", std::move(options))),
                             "Is", Str(u"Zud::Operation::Definition")),
                   "Is", Str(u"Zud::Operation::DeleteByPattern"));
}
// Stands for absent options; in a delete by pattern this means no limit.
UnitPtr NilOption() { return WithTrait(Nil(), "Nil", Nil()); }

// Records the "ID" of each reported object, or its "CounterValue" as "#N".
class IdLog final : public Zud::WrappedReportReader, public Zud::SubscriptionReader {
 public:
  void ReadObject(const Lyx::View::Unit& object) override {
    // Tested first because a counter object carries an ID as well and would otherwise be logged as
    // an ordinary object.
    if (Lyx::Util::HasProperty(object, "CounterValue")) {
      entries.push_back("#" + std::to_string(Field(object, "CounterValue")));
      // Copied, so that the test can look at the counter after the call and the store's own unit
      // are gone.
      counters.push_back(Share(Lyx::Util::Copy(object, Factory())));
      return;
    }
    entries.push_back(std::to_string(Field(object, "ID")));
  }
  // Created: "+ID"; changed: "~KEY:STAMP" with the key unit and the change's "Stamp"; deleted: "-KEY".
  void ObjectCreated(const Lyx::View::Unit& object) override { entries.push_back("+" + std::to_string(Field(object, "ID"))); }
  // The first unit is the key value itself and not the object, so it is read with DWordOf and not
  // by property name.
  void ObjectChanged(const Lyx::View::Unit& key, const Lyx::View::Unit& change) override {
    entries.push_back("~" + std::to_string(DWordOf(key)) + ":" + std::to_string(Field(change, "Stamp")));
    changes.push_back(Share(Lyx::Util::Copy(change, Factory())));
  }
  void ObjectDeleted(const Lyx::View::Unit& key) override { entries.push_back("-" + std::to_string(DWordOf(key))); }
  std::vector<std::string> entries;
  std::vector<Unit> counters;
  std::vector<Unit> changes;
};

class ObjectStoreStandinTest : public PostOfficeStandinTest {
 protected:
  // Waits for the end of the report before it reads the log, so the returned entries are complete.
  std::vector<std::string> Report(const Zud::ViewSpec& view) {
    IdLog log;
    Handler handler;
    const auto job = post_office_.Report(CORE_ENTRY_POINT(), view, log.GetReportReader(), handler);
    EXPECT_THAT(handler.Wait(), IsSuccess());
    // Overwritten by each report, so it holds the counters of the latest one.
    last_counters_ = log.counters;
    return log.entries;
  }
  // Returns the outcome and does not check it, since several tests expect a refusal.
  Common::Error Register(const Lyx::View::Unit& object) {
    Handler handler;
    const auto job = post_office_.Register(object, handler);
    return handler.Wait();
  }
  Common::Error Update(const Lyx::View::Unit& key, const Lyx::View::Unit& change) {
    Handler handler;
    const auto job = post_office_.Update(key, change, handler);
    return handler.Wait();
  }
  void SubscribeAll(IdLog& log, std::unique_ptr<Zud::Subscription>& slot, UnitPtr options = nullptr) {
    Handler handler;
    // A null pattern selects all objects, and null options ask for the plain form of news.
    const auto job = post_office_.Subscribe(CORE_ENTRY_POINT(), Zud::ViewSpec(nullptr, Share(std::move(options))),
                                            log.GetReportReader(), slot, handler);
    ASSERT_THAT(handler.Wait(), IsSuccess());
  }
  std::vector<std::string> News(IdLog& log, Zud::Subscription& subscription) {
    // Lets the store finish the changes made so far, so that one read collects all of their news.
    post_office_.WaitIdle();
    // Drops earlier entries, so the result holds the news of this read alone.
    log.entries.clear();
    Handler handler;
    // A read without news waits until some comes, so call this only when news is due.
    const auto job = subscription.ReadNews(log, handler);
    EXPECT_THAT(handler.Wait(), IsSuccess());
    return log.entries;
  }

  std::vector<Unit> last_counters_;
};

TEST_F(ObjectStoreStandinTest, IsOneStoreBehindServices272And273) {
  PlatformStandin::ComponentStandin office;
  // Two components offer the same object under its two interfaces, which lets both services share
  // one set of stored objects.
  office.Offer<Zud::PostOffice>(&post_office_);
  PlatformStandin::ComponentStandin registry;
  registry.Offer<Zud::ObjectRegistry>(&post_office_);
  PlatformStandin::ServiceProviderStandin provider;
  provider.Register(272, &office);
  provider.Register(273, &registry);
  const Runtime::ServiceHolder services(&provider);
  EXPECT_THAT(Register(*Keyed(1, 10)), IsSuccess());
  // The two interfaces are separate bases of one object and may lie at different addresses, so
  // each comparison first converts to the base concerned.
  EXPECT_EQ(static_cast<Zud::PostOffice*>(&post_office_), &services.GetPostOffice());
  EXPECT_EQ(static_cast<Zud::ObjectRegistry*>(&post_office_), &services.GetObjectRegistry());
  EXPECT_EQ(Report(Zud::ViewSpec()), (std::vector<std::string>{"1"}));
}

TEST_F(ObjectStoreStandinTest, RegisterStoresACopyOfANewObjectOnly) {
  // The cases run in order on one store: the second is refused because the first has already
  // stored ID 1.
  struct Case {
    const char* name;
    // A function, so each object is built when its turn comes and can be destroyed before the
    // store is looked at.
    std::function<UnitPtr()> object;
    uint32_t code;
  };
  const Case cases[] = {
      {"new", [] { return Keyed(1, 10); }, 0},
      {"stored key", [] { return Keyed(1, 99); }, 0x0fff0101},
      {"no key", [] { return Composite(Prop("ID", DWord(2))); }, 0x0fff0102},
      {"another operation",
       [] {
         return WithTrait(WithTrait(Composite(Prop("ID", WithTrait(Guid(Common::Guid()), "PrimaryKey", Nil()))), "Is",
                                    Str(u"Zud::Operation::Definition")),
                          "Is", Str(u"Zud::Operation::UpdateByPattern"));
       },
       0x0fff0104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitPtr object = c.object();
    const Common::Error result = Register(*object);
    // Destroys the caller's object at once; the checks after the loop then hold only if the store
    // made its own copy.
    object.reset();
    if (c.code == 0) {
      EXPECT_THAT(result, IsSuccess());
    } else {
      EXPECT_THAT(result, HasCode(c.code));
    }
  }
  EXPECT_EQ(Report(Zud::ViewSpec()), (std::vector<std::string>{"1"}));
  // Stamp 10 and not 99 shows that the refused second registration did not overwrite the first.
  EXPECT_EQ(Field(*post_office_.Objects().at(0), "Stamp"), 10);
  // Refused registrations are counted as well.
  EXPECT_EQ(post_office_.RegisterCount(), 4u);
}

TEST_F(ObjectStoreStandinTest, UpdateMergesIntoEachObjectOfTheKeyAndNewsCarryTheKey) {
  const Unit first = Share(Keyed(3, 10));
  post_office_.Put(first);
  post_office_.Put(Share(Keyed(3, 11)));
  post_office_.Put(Share(Keyed(4, 12)));
  IdLog log;
  std::unique_ptr<Zud::Subscription> subscription;
  SubscribeAll(log, subscription);

  // The difference between stamps 10 and 50 holds the new stamp, so it also fits the object whose
  // stamp is 11.
  const UnitPtr change = Lyx::Util::Diff(*first, *Keyed(3, 50), Factory());
  EXPECT_THAT(Update(*WithTrait(DWord(3), "PrimaryKey", Nil()), *change), IsSuccess());
  // No object has key 5, so the update fails, yet it is counted below.
  EXPECT_THAT(Update(*DWord(5), *change), HasCode(0x0fff0103u));
  // Two objects share ID 3 and each sends its own news. Both entries show the key 3, since news
  // carries the key and not the object.
  EXPECT_EQ(News(log, *subscription), (std::vector<std::string>{"~3:50", "~3:50"}));
  const auto objects = post_office_.Objects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(Field(*objects[0], "Stamp"), 50);
  EXPECT_EQ(Field(*objects[1], "Stamp"), 50);
  EXPECT_EQ(Field(*objects[2], "Stamp"), 12);
  EXPECT_EQ(post_office_.UpdateCount(), 2u);
}

// An update whose merge fails for one object of the key changes none of them, sends no news
// and ends with the merger's error.
TEST_F(ObjectStoreStandinTest, AnUpdateWhoseMergeFailsChangesNothingAndFailsWithTheMergersError) {
  const Unit first = Share(Keyed(3, 10));
  post_office_.Put(first);
  post_office_.Put(Share(Keyed(3, 11)));
  IdLog log;
  std::unique_ptr<Zud::Subscription> subscription;
  SubscribeAll(log, subscription);
  post_office_.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
    // Fails on the second object of the key, after the first could be merged, so the test sees
    // whether the store holds back the first result.
    if (Field(object, "Stamp") == 11) throw Common::Error(0x00fc0002, u"cannot merge", COMMON_ERROR_LOCATION());
    return Unit(Lyx::Util::Merge(object, change, Factory()));
  });
  const UnitPtr change = Lyx::Util::Diff(*first, *Keyed(3, 50), Factory());
  EXPECT_THAT(Update(*WithTrait(DWord(3), "PrimaryKey", Nil()), *change), HasCode(0x00fc0002u));
  // Gives the read something to end with; "+4" standing alone then proves that the failed update
  // sent no news.
  post_office_.Put(Share(Keyed(4, 12)));
  EXPECT_EQ(News(log, *subscription), (std::vector<std::string>{"+4"}));
  const auto objects = post_office_.Objects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(Field(*objects[0], "Stamp"), 10);
  EXPECT_EQ(Field(*objects[1], "Stamp"), 11);
}

TEST_F(ObjectStoreStandinTest, ViewOptionsSelectSortLimitAndCount) {
  // The stamps are 30, 10, 20 and 10 for IDs 1 to 4. IDs 2 and 4 tie on purpose, and ID 2 alone is
  // in group 8.
  post_office_.Put(Share(Keyed(1, 30)));
  post_office_.Put(Share(Keyed(2, 10, 8)));
  post_office_.Put(Share(Keyed(3, 20)));
  post_office_.Put(Share(Keyed(4, 10)));
  // The property names the field to sort by and the trait on its value gives the direction. The
  // ascending trait is spelled with a trailing blank and has to stay so.
  const auto sort_by_stamp = [](const char* trait) {
    return Prop("SortingOptions", Array(Composite(Prop("Stamp", WithTrait(DWord(0), Lyx::StaticName::Owning(trait), Nil())))));
  };
  struct Case {
    const char* name;
    std::function<Zud::ViewSpec()> view;
    std::vector<std::string> expected;
  };
  // Ascending stamps give 2, 4, 3, 1, and descending ones 1, 3, 2, 4, where the tie keeps store
  // order both times. With group 7 and a limit of 1, sorting comes first and yields 4; limiting
  // first would yield 1. The counter says 3 despite its limit of 1, so it counts all matches.
  const Case cases[] = {
      {"everything in store order", [] { return Zud::ViewSpec(); }, {"1", "2", "3", "4"}},
      {"matched", [] { return Group(7); }, {"1", "3", "4"}},
      {"limited", [] { return Zud::ViewSpec(nullptr, Share(Composite(Prop("LimitOptions", DWord(2))))); }, {"1", "2"}},
      {"ascending, ties in store order",
       [&] { return Zud::ViewSpec(nullptr, Share(Composite(sort_by_stamp("Ascending ")))); }, {"2", "4", "3", "1"}},
      {"descending", [&] { return Zud::ViewSpec(nullptr, Share(Composite(sort_by_stamp("Descending")))); },
       {"1", "3", "2", "4"}},
      {"sorted then limited",
       [&] { return Zud::ViewSpec(Group(7).pattern, Share(Composite(sort_by_stamp("Ascending "), Prop("LimitOptions", DWord(1))))); },
       {"4"}},
      {"key pattern by the index",
       [] { return Zud::ViewSpec(Share(WithTrait(WithTrait(DWord(3), "PrimaryKey", Nil()), "ObjectID", Nil())), nullptr); },
       {"3"}},
      {"counter",
       [] {
         return Zud::ViewSpec(Group(7).pattern,
                              Share(Composite(Prop("LimitOptions", DWord(1)),
                                              Prop("Counter", Composite(Prop("CounterObjectTemplate",
                                                                             Composite(Prop("ID", WithTrait(DWord(77), "PrimaryKey", Nil())))))))));
       },
       {"#3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Report(c.view()), c.expected);
  }
  // Relies on the counter case being the last in the table, because each report replaces the saved
  // counters.
  ASSERT_EQ(last_counters_.size(), 1u);
  // The counter object is built from the template in the options and so keeps the template's ID.
  EXPECT_EQ(Field(*last_counters_[0], "ID"), 77);
  EXPECT_EQ(post_office_.ReportCount(), std::size(cases));
  ASSERT_EQ(post_office_.ReportViews().size(), std::size(cases));
  // The views are kept in call order: the first case has no pattern, the second has that of group
  // 7.
  EXPECT_EQ(post_office_.ReportViews()[0].pattern, nullptr);
  EXPECT_NE(post_office_.ReportViews()[1].pattern, nullptr);
  EXPECT_EQ(post_office_.ReportEntries().size(), std::size(cases));
}

TEST_F(ObjectStoreStandinTest, FullObjectNotificationsCarryTheWholeObjectAsTheChange) {
  const Unit first = Share(Keyed(1, 10));
  const uint64_t id = post_office_.Put(first);
  IdLog partial;
  std::unique_ptr<Zud::Subscription> partial_subscription;
  SubscribeAll(partial, partial_subscription);
  IdLog full;
  std::unique_ptr<Zud::Subscription> full_subscription;
  // The same view as the other subscription apart from this option, so any difference in the news
  // comes from the option.
  SubscribeAll(full, full_subscription, Composite(Prop("FullObjectNotifications", Bool(true))));

  post_office_.Change(id, Share(Lyx::Util::Diff(*first, *Keyed(1, 20), Factory())));
  EXPECT_EQ(News(partial, *partial_subscription), (std::vector<std::string>{"~1:20"}));
  // Both logs read alike, because an entry shows the key and the new stamp, which both forms
  // contain. The kept change units tell them apart.
  EXPECT_EQ(News(full, *full_subscription), (std::vector<std::string>{"~1:20"}));
  ASSERT_EQ(full.changes.size(), 1u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*full.changes[0], *Keyed(1, 20)));
  ASSERT_EQ(partial.changes.size(), 1u);
  EXPECT_FALSE(Lyx::Util::HasProperty(*partial.changes[0], "Group")) << "the diff, not the object";
}

TEST_F(ObjectStoreStandinTest, DeleteByPatternRemovesAtMostTheLimit) {
  for (unsigned int n = 1; n <= 4; ++n) post_office_.Put(Share(Keyed(n, n)));
  // In group 8, so it must outlive both deletes.
  post_office_.Put(Share(Keyed(9, 9, 8)));
  IdLog log;
  std::unique_ptr<Zud::Subscription> subscription;
  SubscribeAll(log, subscription);

  EXPECT_THAT(Register(*DeleteByPattern(Composite(Prop("Group", DWord(7))), Composite(Prop("LimitOptions", DWord(2))))),
              IsSuccess());
  // Four objects match, and the limit of 2 takes those that come first in store order.
  EXPECT_EQ(News(log, *subscription), (std::vector<std::string>{"-1", "-2"}));
  // Without a limit, the same pattern removes the two that are left.
  EXPECT_THAT(Register(*DeleteByPattern(Composite(Prop("Group", DWord(7))), NilOption())), IsSuccess());
  EXPECT_EQ(News(log, *subscription), (std::vector<std::string>{"-3", "-4"}));
  EXPECT_EQ(Report(Zud::ViewSpec()), (std::vector<std::string>{"9"}));
}

TEST_F(ObjectStoreStandinTest, RegisteredKeepsACopyOfEveryRegistrationFailedOnesIncluded) {
  UnitPtr first = Keyed(1, 10);
  EXPECT_THAT(Register(*first), IsSuccess());
  // Makes the next registration fail through the switch, while the one after it fails by itself on
  // a stored key. Both kinds have to be kept.
  post_office_.FailNextRegister(Common::Error(0x0fff0001, u"refused", COMMON_ERROR_LOCATION()));
  EXPECT_THAT(Register(*Keyed(2, 10)), HasCode(0x0fff0001u));
  EXPECT_THAT(Register(*Keyed(1, 11)), HasCode(PlatformStandin::kStoredKeyCode));
  // Destroys the original, so the comparison below can succeed only on a copy.
  first.reset();
  const std::vector<PlatformStandin::PostOfficeStandin::UnitPointer> registered = post_office_.Registered();
  ASSERT_EQ(registered.size(), 3u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*registered[0], *Keyed(1, 10)));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*registered[1], *Keyed(2, 10)));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*registered[2], *Keyed(1, 11)));
  // Registered lists what was asked for, while the report shows what was stored: one object out of
  // three attempts.
  EXPECT_EQ(Report(Zud::ViewSpec()), (std::vector<std::string>{"1"}));
}

TEST_F(ObjectStoreStandinTest, CancelEndsAHeldRequestOnce) {
  post_office_.Put(Share(Keyed(1, 10)));
  // Keeps requests from being worked on, so the cancels below are sure to arrive before the work
  // does.
  post_office_.HoldRequests();
  IdLog log;
  Handler report;
  const auto report_job = post_office_.Report(CORE_ENTRY_POINT(), Zud::ViewSpec(), log.GetReportReader(), report);
  Handler registered;
  const UnitPtr object = Keyed(2, 10);
  const auto register_job = post_office_.Register(*object, registered);
  ASSERT_NE(report_job, nullptr);
  ASSERT_NE(register_job, nullptr);
  report_job->Cancel();
  // A second cancel of the same request must not lead to a second call of its handler.
  report_job->Cancel();
  register_job->Cancel();
  // Cancelling a held request does not call the handler yet; that happens after the release.
  EXPECT_EQ(report.Calls(), 0u);
  post_office_.ReleaseRequests();
  EXPECT_THAT(report.Wait(), HasCode(0xF90002u));
  EXPECT_THAT(registered.Wait(), HasCode(0xF90002u));
  // Waits for all work to end before counting, so that a late second call would be seen.
  post_office_.WaitIdle();
  EXPECT_EQ(report.Calls(), 1u);
  EXPECT_EQ(registered.Calls(), 1u);
  EXPECT_TRUE(log.entries.empty());
  // The cancelled registration stored nothing, which leaves the object put in at the start.
  EXPECT_EQ(post_office_.Objects().size(), 1u);
}

TEST_F(ObjectStoreStandinTest, FailureSwitchesCountEachKind) {
  const Common::Error failure(0x00fc0026, u"failed", COMMON_ERROR_LOCATION());
  // Counts registrations only: the first passes, the second fails and the third passes again.
  post_office_.FailNth(PlatformStandin::PostOfficeStandin::RequestKind::kRegister, 2, failure);
  post_office_.FailNextUpdate(failure);
  EXPECT_THAT(Register(*Keyed(1, 10)), IsSuccess());
  EXPECT_THAT(Register(*Keyed(2, 10)), HasCode(0x00fc0026u));
  // The same key is accepted now, so the failed attempt before it had stored nothing.
  EXPECT_THAT(Register(*Keyed(2, 10)), IsSuccess());
  const UnitPtr change = Lyx::Util::Diff(*Keyed(1, 10), *Keyed(1, 11), Factory());
  EXPECT_THAT(Update(*DWord(1), *change), HasCode(0x00fc0026u));
  EXPECT_THAT(Update(*DWord(1), *change), IsSuccess());
  EXPECT_EQ(Report(Zud::ViewSpec()), (std::vector<std::string>{"1", "2"}));
  // The first update failed and the second was applied, taking the stamp from 10 to 11.
  EXPECT_EQ(Field(*post_office_.Objects().at(0), "Stamp"), 11);
}

TEST_F(ObjectStoreStandinTest, InlineModeDoesTheWorkInsideTheCall) {
  post_office_.SetInline(true);
  post_office_.Put(Share(Keyed(1, 10)));
  IdLog log;
  Handler report;
  // A null job means the request has ended inside the call, leaving nothing to cancel. The handler
  // has therefore been called once by the next line.
  EXPECT_EQ(post_office_.Report(CORE_ENTRY_POINT(), Zud::ViewSpec(), log.GetReportReader(), report), nullptr);
  EXPECT_EQ(report.Calls(), 1u);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"1"}));

  std::unique_ptr<Zud::Subscription> subscription;
  Handler subscribed;
  EXPECT_EQ(post_office_.Subscribe(CORE_ENTRY_POINT(), Zud::ViewSpec(), log.GetReportReader(), subscription, subscribed),
            nullptr);
  EXPECT_EQ(subscribed.Calls(), 1u);
  ASSERT_NE(subscription, nullptr);

  Handler registered;
  const UnitPtr object = Keyed(2, 20);
  EXPECT_EQ(post_office_.Register(*object, registered), nullptr);
  EXPECT_EQ(registered.Calls(), 1u);
  // The same log took the report and the subscription's first report, so it is cleared to show the
  // news alone.
  log.entries.clear();
  Handler read;
  EXPECT_EQ(subscription->ReadNews(log, read), nullptr);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"+2"}));

  // Without news the read waits; the next store change delivers inside that call.
  Handler waiting;
  const auto job = subscription->ReadNews(log, waiting);
  // This time a job is returned, since a waiting read is still open and can be cancelled.
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(waiting.Calls(), 0u);
  // Takes the store's own key, and the test counts on the first Put having got 1. The "-1" in the
  // log is the object's ID, which has the same value here.
  post_office_.Remove(1);
  EXPECT_EQ(waiting.Calls(), 1u);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"+2", "-1"}));
}

// Four writers register an object each and update it, one update after another; three
// subscribers read their news meanwhile. Each sees every change once, in the same order, and

// The calling thread does the inline work; only work queued for the thread wakes it.
TEST_F(ObjectStoreStandinTest, InlineWorkLeavesTheThreadAsleep) {
  post_office_.SetInline(true);
  // Taken after the switch to inline mode and compared by difference, so earlier wakeups do not
  // matter.
  const size_t asleep = post_office_.WorkerWakeups();
  const uint64_t id = post_office_.Put(Share(Keyed(1, 10)));
  IdLog log;
  Handler report;
  EXPECT_EQ(post_office_.Report(CORE_ENTRY_POINT(), Zud::ViewSpec(), log.GetReportReader(), report), nullptr);
  Handler registered;
  EXPECT_EQ(post_office_.Register(*Keyed(2, 20), registered), nullptr);
  Handler updated;
  const UnitPtr change = Lyx::Util::Diff(*Keyed(2, 20), *Keyed(2, 21), Factory());
  EXPECT_EQ(post_office_.Update(*WithTrait(DWord(2), "PrimaryKey", Nil()), *change, updated), nullptr);
  post_office_.Remove(id);
  // Put, report, registration, update and removal have all run by now without waking the store's
  // thread.
  EXPECT_EQ(post_office_.WorkerWakeups(), asleep);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"1"}));
  const auto objects = post_office_.Objects();
  // Object 1 was removed, and object 2 remains with its updated stamp, so the work was done
  // although the thread slept.
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(Field(*objects[0], "Stamp"), 21);

  post_office_.SetInline(false);
  const size_t switched = post_office_.WorkerWakeups();
  EXPECT_EQ(Report(Zud::ViewSpec()).size(), 1u);
  // Back in queued mode, one report wakes the thread exactly once.
  EXPECT_EQ(post_office_.WorkerWakeups(), switched + 1);
}
// each writer's changes in the order it made them.
TEST(ObjectStoreConcurrency, EachChangeReachesEverySubscriberOnceInStoreOrder) {
  constexpr unsigned int kWriters = 4;
  constexpr unsigned int kUpdates = 20;
  PlatformStandin::PostOfficeStandin store;
  store.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
    return Unit(Lyx::Util::Merge(object, change, Factory()));
  });

  IdLog logs[3];
  std::unique_ptr<Zud::Subscription> subscriptions[3];
  for (int i = 0; i < 3; ++i) {
    Handler handler;
    // All three subscribe to a still empty store before any writer starts, so their first reports
    // are empty and the logs hold news alone.
    const auto job = store.Subscribe(CORE_ENTRY_POINT(), Zud::ViewSpec(), logs[i].GetReportReader(), subscriptions[i], handler);
    ASSERT_THAT(handler.Wait(), IsSuccess());
  }
  // Each writer makes one registration and 20 updates, so a full log has 4 * 21 = 84 entries.
  constexpr size_t kNews = kWriters * (kUpdates + 1);
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&, i] {
      // One read may bring several pieces of news, so the loop counts entries and not reads. Each
      // log is touched by its own reader thread until the joins.
      while (logs[i].entries.size() < kNews) {
        Handler handler;
        const auto job = subscriptions[i]->ReadNews(logs[i], handler);
        // Ends the thread on a failure; the log is then too short, and the size check in the main
        // thread reports it.
        if (handler.Wait().IsFailure()) return;
      }
    });
  }
  std::vector<std::thread> writers;
  for (unsigned int w = 1; w <= kWriters; ++w) {
    writers.emplace_back([&, w] {
      // The state this writer stored last. Each change is the difference from it to the next
      // stamp.
      UnitPtr current = Keyed(w, 0);
      Handler registered;
      const auto job = store.Register(*current, registered);
      if (registered.Wait().IsFailure()) return;
      const UnitPtr key = WithTrait(DWord(w), "PrimaryKey", Nil());
      for (unsigned int v = 1; v <= kUpdates; ++v) {
        UnitPtr next = Keyed(w, v);
        const UnitPtr change = Lyx::Util::Diff(*current, *next, Factory());
        Handler updated;
        const auto update = store.Update(*key, *change, updated);
        // Waits for each update before making the next, which fixes the order of one writer's
        // changes. Between writers the order is left open.
        if (updated.Wait().IsFailure()) return;
        current = std::move(next);
      }
    });
  }
  // Readers finish once they have all 84 entries, so they are joined after the writers that
  // produce them.
  for (auto& writer : writers) writer.join();
  for (auto& reader : readers) reader.join();

  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(logs[i].entries.size(), kNews);
    // The order between writers may differ from run to run, but within one run all subscribers
    // must see the same one.
    EXPECT_EQ(logs[i].entries, logs[0].entries);
    std::set<std::string> distinct(logs[i].entries.begin(), logs[i].entries.end());
    // An entry names its writer and stamp, so no two changes look alike, and 84 distinct entries
    // mean that none came twice.
    EXPECT_EQ(distinct.size(), kNews);
    for (unsigned int w = 1; w <= kWriters; ++w) {
      std::vector<std::string> own;
      for (const std::string& entry : logs[i].entries) {
        // Picks out one writer's entries; the colon ends the number, so "~1:" cannot match a
        // longer ID that starts with 1.
        if (entry == "+" + std::to_string(w) || entry.rfind("~" + std::to_string(w) + ":", 0) == 0) own.push_back(entry);
      }
      std::vector<std::string> expected{"+" + std::to_string(w)};
      // For writer 2 the expected list is "+2", "~2:1", "~2:2" and so on up to "~2:20".
      for (unsigned int v = 1; v <= kUpdates; ++v) expected.push_back("~" + std::to_string(w) + ":" + std::to_string(v));
      EXPECT_EQ(own, expected);
    }
  }
}

}  // namespace
