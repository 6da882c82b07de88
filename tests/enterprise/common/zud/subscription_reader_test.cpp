// Subscription readers: the handle forms, the delegate and the reader that ignores news.
#include "enterprise/common/zud/subscription_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/unit_handle.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;

// Notes the kind of each notice and the addresses it came with. The change is null for a creation
// and a deletion, which carry none.
class Recorder final : public Zud::SubscriptionReader {
 public:
  void ObjectCreated(const Lyx::View::Unit& object) override { notices.push_back({"created", &object, nullptr}); }
  void ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) override {
    notices.push_back({"changed", &object, &change});
  }
  void ObjectDeleted(const Lyx::View::Unit& object) override { notices.push_back({"deleted", &object, nullptr}); }
  // The pointers own nothing and are good for comparing while the test's units are alive.
  struct Notice {
    std::string kind;
    const Lyx::View::Unit* object;
    const Lyx::View::Unit* change;
  };
  std::vector<Notice> notices;
};

TEST(SubscriptionReader, DelegateForwardsEveryNoticeWithTheSameUnitsAndSharesItsReader) {
  auto recorder = std::make_shared<Recorder>();
  auto delegate = std::make_unique<Zud::SubscriptionReaderDelegate>(recorder);
  // One owner is the test and the other the delegate, which shows that the delegate shares the
  // reader and does not just refer to it.
  EXPECT_EQ(recorder.use_count(), 2);
  const UnitPtr object = DWord(1);
  const UnitPtr change = DWord(2);
  delegate->ObjectCreated(*object);
  delegate->ObjectChanged(*object, *change);
  delegate->ObjectDeleted(*object);
  ASSERT_EQ(recorder->notices.size(), 3u);
  EXPECT_EQ(recorder->notices[0].kind, "created");
  EXPECT_EQ(recorder->notices[1].kind, "changed");
  EXPECT_EQ(recorder->notices[1].object, object.get());
  EXPECT_EQ(recorder->notices[1].change, change.get());
  EXPECT_EQ(recorder->notices[2].kind, "deleted");
  EXPECT_EQ(recorder->notices[2].object, object.get());
  // Destroying the delegate has to give its share back, so the count falls from 2 to 1.
  delegate.reset();
  EXPECT_EQ(recorder.use_count(), 1);
}

// Calls the handle forms on the reader itself and finds the units inside the handles arriving at
// the plain forms, by address. The refused calls at the end must leave no notice.
TEST(SubscriptionReader, HandleFormsCallThePlainFormsAndRefuseEmptyHandles) {
  Recorder recorder;
  Lyx::Unit object(DWord(1));
  Lyx::Unit change(DWord(2));
  recorder.ObjectCreatedHandle(object);
  recorder.ObjectChangedHandle(object, change);
  recorder.ObjectDeletedHandle(object);
  ASSERT_EQ(recorder.notices.size(), 3u);
  EXPECT_EQ(recorder.notices[1].object, &object.GetUnit());
  EXPECT_EQ(recorder.notices[1].change, &change.GetUnit());
  Lyx::Unit empty;
  EXPECT_THROW(recorder.ObjectCreatedHandle(empty), Common::Error);
  // The first handle is filled here, so the throw comes from the empty change: both arguments are
  // checked.
  EXPECT_THROW(recorder.ObjectChangedHandle(object, empty), Common::Error);
  EXPECT_THROW(recorder.ObjectDeletedHandle(empty), Common::Error);
  // Still the three notices from before, so each refusal came ahead of the plain form.
  EXPECT_EQ(recorder.notices.size(), 3u);
}

}  // namespace
