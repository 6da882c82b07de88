/*
 * Checks how writing one object chooses between registering it and updating what is already
 * stored. StartWriteObject looks in the store for objects with the given key, registers the object
 * when there are none, and otherwise sends one update for each stored object, holding the
 * difference between that one and the given one. The stores run inline and the run completes
 * before the call returns, so the tests read the handler and the counts straight after starting.
 * An object without a key ends in a throw before the store sees a request.
 */
#include "enterprise/common/zud/write_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

// The mark is a trait with a nil value, so the marked unit keeps its own value.
UnitPtr Key(UnitPtr unit) { return WithTrait(std::move(unit), "PrimaryKey", Nil()); }
// {"ID": 7 marked "PrimaryKey", "Number": number}; the stored ones' keys carry "Origin" too.
Shared Object(unsigned int number, bool stored = false) {
  UnitPtr key = Key(DWord(7));
  // The extra trait makes a stored key differ from the given one while its value stays 7, so the
  // store still finds the object and the diff has a trait to remove.
  if (stored) key = WithTrait(std::move(key), "Origin", Str(u"store"));
  return Shared(Composite(Prop("ID", std::move(key)), Prop("Number", DWord(number))));
}

// Gives a test one inline store with the real merge and one recording handler. The table test
// below builds its own for each case, so its counts start from zero every time.
class WriteObjectTest : public ::testing::Test {
 protected:
  WriteObjectTest() {
    store_.SetInline(true);
    store_.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return Shared(Lyx::Util::Merge(object, change, Factory()));
    });
  }
  void Write(const Lyx::View::Unit& object) {
    const auto job = Zud::Detail::StartWriteObject(CORE_ENTRY_POINT(), object, store_, store_, Factory(), handler_);
    // The count is asserted first because Last has an outcome to give only after a call. A failed
    // assert leaves just this helper, and the calling test goes on with its own checks.
    ASSERT_EQ(handler_.calls.load(), 1);
    EXPECT_THAT(handler_.Last(), IsSuccess());
  }

  PlatformStandin::PostOfficeStandin store_;
  AsyncTest::RecordingHandler handler_;
};

// With an empty store the object is registered once, nothing is updated, and what is stored equals
// what was given.
TEST_F(WriteObjectTest, NoneStoredRegistersTheObject) {
  const Shared given = Object(2);
  Write(*given);
  EXPECT_EQ(store_.RegisterCount(), 1u);
  EXPECT_EQ(store_.UpdateCount(), 0u);
  ASSERT_EQ(store_.Objects().size(), 1u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*store_.Objects()[0], *given));
}

// The diff is worked out against each stored object separately, while the key sent with it is the
// given one.
TEST_F(WriteObjectTest, EachStoredObjectGetsAnUpdateUnderTheGivenKeyWithItsOwnDiff) {
  // The given object {"ID": 7, "Number": 2} against a stored one with the number 1 or 3 whose key
  // carries "Origin": the number and the key's traits change.
  constexpr const char* kNumberAndOriginChange =
      " Root (Composite)\n"
      "   [PackedDiff (NIL)]\n"
      "   ID (Composite)\n"
      "     [Origin (Composite)       [FullDiff (NIL)]       NewValue (NIL)         [Removed (NIL)]"
      "       PreviousValue (Common::String) = store     ]\n"
      "     [TraitsOnlyDiff (NIL)]\n"
      "   Number (j) = 2\n";
  // An object equal to the stored one still gets its update, carrying an empty diff; the write
  // does not skip it.
  constexpr const char* kNoChange = " Root (NIL)\n   [EmptyDiff (NIL)]\n   [PackedDiff (NIL)]\n";
  struct Case {
    std::vector<unsigned int> stored;
    bool origin;  // the stored keys carry a trait the given key lacks
    const char* change;  // the diff each update carries, as printed
  };
  // The cases are one stored object with another number, one equal to the given object, and two
  // under the same key. With 1 and 3 stored, both diffs set the number to 2 and drop "Origin", so
  // one expected text serves both.
  for (const Case& c : {Case{{1}, true, kNumberAndOriginChange}, Case{{2}, false, kNoChange},
                        Case{{1, 3}, true, kNumberAndOriginChange}}) {
    SCOPED_TRACE(c.stored.size());
    PlatformStandin::PostOfficeStandin store;
    store.SetInline(true);
    store.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return Shared(Lyx::Util::Merge(object, change, Factory()));
    });
    std::vector<Shared> stored;
    for (unsigned int number : c.stored) {
      stored.push_back(Object(number, c.origin));
      store.Put(stored.back());
    }
    const Shared given = Object(2);
    AsyncTest::RecordingHandler handler;
    const auto job = Zud::Detail::StartWriteObject(CORE_ENTRY_POINT(), *given, store, store, Factory(), handler);
    ASSERT_EQ(handler.calls.load(), 1);
    EXPECT_THAT(handler.Last(), IsSuccess());
    EXPECT_EQ(store.RegisterCount(), 0u);
    const auto updates = store.Updates();
    ASSERT_EQ(updates.size(), stored.size());
    // The expected key has no "Origin", which shows that updates are sent under the given key and
    // not under the stored one.
    const UnitPtr expected_key = Key(DWord(7));
    for (size_t i = 0; i < stored.size(); ++i) {
      EXPECT_TRUE(Lyx::Util::UnitsEqual(*updates[i].first, *expected_key));
      EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*updates[i].second)), c.change);
    }
    // Applying the change has to turn the stored object into the given one: number 1 becomes 2.
    // With two objects stored, only the updates are checked.
    if (c.stored.size() == 1) {
      ASSERT_EQ(store.Objects().size(), 1u);
      EXPECT_TRUE(Lyx::Util::UnitsEqual(*store.Objects()[0], *given));
    }
  }
}

// The throw comes out of the start call itself, so no job is returned and the handler is never
// called. Zero reports show that the key is needed before the store is even searched.
TEST_F(WriteObjectTest, AnObjectWithoutKeyThrowsAndSendsNothing) {
  const UnitPtr keyless = Composite(Prop("Number", DWord(2)));
  const auto error = ExpectThrows<Common::Error>([&] {
    const auto job = Zud::Detail::StartWriteObject(CORE_ENTRY_POINT(), *keyless, store_, store_, Factory(), handler_);
  });
  EXPECT_THAT(error, HasCode(0x00fc000au));
  EXPECT_EQ(store_.ReportCount(), 0u);
  EXPECT_EQ(store_.RegisterCount() + store_.UpdateCount(), 0u);
  EXPECT_EQ(handler_.calls.load(), 0);
}

}  // namespace
