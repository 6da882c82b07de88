// Tests of the translating item provider over the object-store stand-in, on its thread and
// inline.
#include "enterprise/managers/vesk/qeb/common/translating_item_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/log.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/qeb/common/item_key_unit.h"
#include "enterprise/managers/vesk/qeb/common/query_patterns.h"
#include "platform/post_office_standin.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"
#include "tests/support/waitable_handler.h"

namespace {

using PlatformStandin::PostOfficeStandin;
using TestSupport::HasCode;
using TestSupport::WaitableHandler;
using Vesk::Qeb::Item;
using Vesk::Qeb::ItemKey;
using Vesk::Qeb::ReadOnlyItem;
using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }
std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// The parent of the items made below unless a test says otherwise. It differs from the second disk
// in the local ID alone.
const ItemKey kDisk(u"0", "disk");
const ItemKey kOtherDisk(u"1", "disk");

UnitPointer ItemUnit(const ItemKey& key, const char16_t* path_element, std::vector<ItemKey> parents,
                     const char16_t* name = u"shown") {
  return UnitPointer(Vesk::Qeb::Item2Unit(ReadOnlyItem(key, path_element, std::move(parents), name, nullptr), u"",
                                          Factory()));
}
UnitPointer Volume(const char16_t* letter, const ItemKey& disk = kDisk, const char16_t* name = u"shown") {
  // One letter is both the local ID and the path element, so a removal, which is noted by local
  // ID, can be matched with the addition, which is noted by path element.
  return ItemUnit(ItemKey(letter, "volume"), letter, {disk}, name);
}
// An item unit that cannot be read: no "PathElement".
UnitPointer Malformed(const char16_t* letter) {
  // Starts from a complete unit and takes away one property. The class, the key and the parent
  // remain, so the store still matches it as a child of the disk, and the failure comes when the
  // provider reads it.
  std::unique_ptr<Lyx::Construction::Unit> unit =
      Vesk::Qeb::Item2Unit(ReadOnlyItem(ItemKey(letter, "volume"), letter, {kDisk}, u"bad", nullptr), u"", Factory());
  Lyx::Util::RemoveProperty(*unit, "PathElement");
  return UnitPointer(std::move(unit));
}
// The "Is" trait is what the types pattern selects by, and "ID" is the one property a type needs
// to be readable.
UnitPointer TypeUnit(const char16_t* id) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, "ID", Factory().CreateString(id), Factory());
  Lyx::Util::AddTrait(*unit, "Is", Factory().CreateString(u"Vesk::Qeb::ItemType"), Factory());
  return UnitPointer(std::move(unit));
}

// Keeps every item it is given; answers true once it holds `stop_after` of them.
class Collector final : public Vesk::Qeb::ItemConsumer {
 public:
  // Zero means no limit: Consume then answers false each time.
  explicit Collector(size_t stop_after = 0) : stop_after_(stop_after) {}
  // May run on the store's thread while the test thread reads the results, hence the lock. With a
  // limit of 2 the first call answers false and the second true; the item that reaches the limit
  // is kept as well.
  bool Consume(std::unique_ptr<Item>& item) override {
    std::lock_guard<std::mutex> hold(mutex_);
    // Has to come before the move in the next line, which leaves the caller's pointer, and so
    // `item`, empty.
    path_elements_.push_back(ConvertToUtf8(item->GetPathElement()));
    items_.push_back(std::move(item));
    return stop_after_ != 0 && items_.size() >= stop_after_;
  }
  std::vector<std::string> PathElements() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return path_elements_;
  }

 private:
  mutable std::mutex mutex_;
  size_t stop_after_;
  std::vector<std::unique_ptr<Item>> items_;
  std::vector<std::string> path_elements_;
};

class TypeCollector final : public Vesk::Qeb::ItemTypeConsumer {
 public:
  // Gives no answer, unlike the item consumer: a report of types cannot be cut short from here.
  void Consume(const std::shared_ptr<Vesk::Qeb::ItemType>& type) override {
    std::lock_guard<std::mutex> hold(mutex_);
    ids_.push_back(type->ID);
  }
  std::vector<std::string> Ids() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return ids_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> ids_;
};

// Records each notice as "added X", "changed X" (X the path element and displayed name) or
// "removed X" (X the local ID).
class UpdateRecorder final : public Vesk::Qeb::ItemUpdateConsumer {
 public:
  // The item is only read and stays with the caller. The text is made before Note takes the lock,
  // so the lock covers just the append.
  void ItemAdded(std::unique_ptr<Item>& item) override { Note("added " + Text(*item)); }
  void ItemChanged(std::unique_ptr<Item>& item) override { Note("changed " + Text(*item)); }
  void ItemRemoved(const ItemKey& key) override { Note("removed " + ConvertToUtf8(key.GetLocalID())); }
  std::vector<std::string> Notes() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return notes_;
  }

 private:
  static std::string Text(const Item& item) {
    return ConvertToUtf8(item.GetPathElement()) + "=" + ConvertToUtf8(item.GetDisplayedName());
  }
  void Note(std::string note) {
    std::lock_guard<std::mutex> hold(mutex_);
    notes_.push_back(std::move(note));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> notes_;
};

// A subscription that notes its destruction.
class MarkerSubscription final : public Vesk::Qeb::ItemUpdateSubscription {
 public:
  // Keeps a reference, so the flag must be declared before the pointer that owns this object and
  // outlive it.
  explicit MarkerSubscription(bool& destroyed) : destroyed_(destroyed) {}
  ~MarkerSubscription() override { destroyed_ = true; }
  // Starts nothing and never calls the handler. Waiting for a read on this subscription would not
  // end.
  std::shared_ptr<Async::Job> ReadUpdates(Vesk::Qeb::ItemUpdateConsumer&, Async::ActionHandler&) override {
    return nullptr;
  }

 private:
  bool& destroyed_;
};

// Carries a code of its own, so that a test can tell the failure it injected from an error made by
// the provider.
Common::Error StoreDown() { return Common::Error(0x0fff0042, u"store down", COMMON_ERROR_LOCATION()); }

class ItemProviderTest : public ::testing::TestWithParam<bool> {
 protected:
  // The provider works on the fixture's store, so the store must be declared first: it is then
  // built before the provider and destroyed after it.
  ItemProviderTest() : provider_(store_, Factory()) {
    store_.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
    // A change is the whole new object.
    store_.SetMerger([](const Lyx::View::Unit&, const Lyx::View::Unit& change) {
      return UnitPointer(Lyx::Util::Copy(change, Factory()));
    });
    // The parameter picks the mode: false lets the store answer on its own thread, true inline.
    // Each TEST_P below therefore has to hold in both, including when the handler is called before
    // the provider's method returns.
    store_.SetInline(GetParam());
  }

  PostOfficeStandin store_;
  Vesk::Qeb::TranslatingItemProvider provider_;
};

INSTANTIATE_TEST_SUITE_P(StoreThread, ItemProviderTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Inline, ItemProviderTest, ::testing::Values(true));

TEST_P(ItemProviderTest, RequestsCarryTheirPatternAndTheContextWithFullObjects) {
  std::unique_ptr<Lyx::Construction::Unit> context = Factory().CreateComposite();
  Lyx::Util::AddProperty(*context, "Mode", Factory().CreateString(u"x"), Factory());
  const UnitPointer shared_context(std::move(context));
  Collector items;
  WaitableHandler first;
  WaitableHandler second;
  WaitableHandler third;
  // All three requests are started before the first wait. The views are then read by index, 0 to
  // 2, in the order of these calls.
  auto a = provider_.ResolveItem(kDisk, shared_context, items, first);
  auto b = provider_.ReportChildren(kDisk, nullptr, items, second);
  auto c = provider_.FindChild(kDisk, u"C:", shared_context, items, third);
  for (WaitableHandler* handler : {&first, &second, &third}) EXPECT_THAT(handler->Wait(), TestSupport::IsSuccess());
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_NE(c, nullptr);
  const std::vector<Zud::ViewSpec> views = store_.ReportViews();
  // Stops the test on a wrong count, since the checks that follow index into the list.
  ASSERT_EQ(views.size(), 3u);
  // The caller's "Mode" is kept and the full-object flag is added next to it. Without a context,
  // as in the second request, the options consist of the flag alone.
  const std::string with_context =
      " Root (Composite)\n"
      "   FullObjectNotifications (b) = 1\n"
      "   Mode (Common::String) = x\n";
  EXPECT_EQ(Printed(*views[0].options), with_context);
  EXPECT_EQ(Printed(*views[1].options),
            " Root (Composite)\n"
            "   FullObjectNotifications (b) = 1\n");
  EXPECT_EQ(Printed(*views[2].options), with_context);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*views[0].pattern, *Vesk::Qeb::Query::Patterns::MakeItemPattern(kDisk)));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*views[1].pattern, *Vesk::Qeb::Query::Patterns::MakeChildrenPattern(kDisk)));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*views[2].pattern, *Vesk::Qeb::Query::Patterns::MakeChildPattern(kDisk, u"C:")));
  // The context is the caller's: the provider copies it.
  EXPECT_EQ(Printed(*shared_context),
            " Root (Composite)\n"
            "   Mode (Common::String) = x\n");
  // Each report records the place in the source that issued it. That place must be in the
  // provider's own file.
  for (const Core::EntryPoint& entry : store_.ReportEntries()) {
    EXPECT_THAT(entry.file, ::testing::EndsWith("translating_item_provider.cpp"));
  }
}

// The full-object flag has to be added as a property, which a number cannot hold. The error is
// thrown by the call itself and does not go through the handler, so the handler must stay uncalled
// and the slot empty.
TEST_P(ItemProviderTest, AContextThatIsNoCompositeThrowsAndSendsNothing) {
  const UnitPointer number(Factory().CreateDWord(5));
  Collector items;
  WaitableHandler handler;
  std::unique_ptr<Vesk::Qeb::ItemUpdateSubscription> slot;
  EXPECT_THROW(provider_.ResolveItem(kDisk, number, items, handler), Common::Error);
  EXPECT_THROW(provider_.ReportChildren(kDisk, number, items, handler), Common::Error);
  EXPECT_THROW(provider_.FindChild(kDisk, u"C:", number, items, handler), Common::Error);
  EXPECT_THROW(provider_.SubscribeOnItem(kDisk, number, items, slot, handler), Common::Error);
  EXPECT_THROW(provider_.SubscribeOnChildren(kDisk, number, items, slot, handler), Common::Error);
  // Lets the store's thread finish first. Otherwise a request sent by mistake might still be under
  // way when the counts are read.
  store_.WaitIdle();
  EXPECT_EQ(store_.ReportCount(), 0u);
  EXPECT_EQ(store_.SubscribeCount(), 0u);
  EXPECT_EQ(handler.Calls(), 0u);
  EXPECT_EQ(slot, nullptr);
}

// The malformed object lies between two good ones, so the arrival of "E:" shows that the report
// continues after the failure.
TEST_P(ItemProviderTest, AMalformedObjectIsTracedAndSkipped) {
  store_.Put(Volume(u"C:"));
  store_.Put(Malformed(u"D:"));
  store_.Put(Volume(u"E:"));
  // Must exist before the report starts, because the error is traced while the objects are being
  // delivered and not passed to the handler.
  TestSupport::TraceRecorder trace;
  Collector items;
  WaitableHandler handler;
  auto job = provider_.ReportChildren(kDisk, nullptr, items, handler);
  EXPECT_THAT(handler.Wait(), TestSupport::IsSuccess());
  EXPECT_EQ(items.PathElements(), (std::vector<std::string>{"C:", "E:"}));
  const std::vector<TestSupport::TracedError> traced = trace.Errors();
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].level, 3u);
  EXPECT_THAT(traced[0].error, HasCode(0x14B000Bu));
  // The same reason that reading an item without "PathElement" gives directly, so the reading
  // error is traced with its cause intact.
  EXPECT_THAT(traced[0].error.GetReason(), HasCode(0xfa000du));
}

// Stopping is not cancelling: once the consumer answers true it gets no more items, but the
// store's report completes and the handler still hears of success, once.
TEST_P(ItemProviderTest, TheStopFlagDropsTheRestButTheReportRunsToItsEnd) {
  store_.Put(Volume(u"C:"));
  store_.Put(Volume(u"D:"));
  store_.Put(Volume(u"E:"));
  store_.Put(Volume(u"F:", kOtherDisk));
  // Answers true at "C:", so "D:" and "E:" are dropped. "F:" belongs to the other disk and would
  // not be reported in any case.
  Collector first_only(1);
  WaitableHandler handler;
  auto job = provider_.ReportChildren(kDisk, nullptr, first_only, handler);
  EXPECT_THAT(handler.Wait(), TestSupport::IsSuccess());
  // Waits again after the handler was called, so that a second call arriving late would be
  // counted.
  store_.WaitIdle();
  EXPECT_EQ(handler.Calls(), 1u);
  EXPECT_EQ(first_only.PathElements(), std::vector<std::string>{"C:"});

  // Several objects of one key: one by one until the consumer has enough.
  store_.Put(Volume(u"C:", kDisk, u"again"));
  // Two objects now carry the key of "C:". Without a limit both arrive, and with a limit of 2 both
  // arrive too, because the answer true is given on the second, after it has been taken.
  Collector all;
  Collector two(2);
  WaitableHandler resolved_all;
  WaitableHandler resolved_two;
  auto resolve_all = provider_.ResolveItem(ItemKey(u"C:", "volume"), nullptr, all, resolved_all);
  auto resolve_two = provider_.ResolveItem(ItemKey(u"C:", "volume"), nullptr, two, resolved_two);
  EXPECT_THAT(resolved_all.Wait(), TestSupport::IsSuccess());
  EXPECT_THAT(resolved_two.Wait(), TestSupport::IsSuccess());
  EXPECT_EQ(all.PathElements(), (std::vector<std::string>{"C:", "C:"}));
  EXPECT_EQ(two.PathElements(), (std::vector<std::string>{"C:", "C:"}));

  Collector children_of_other;
  WaitableHandler other_done;
  auto other = provider_.ReportChildren(kOtherDisk, nullptr, children_of_other, other_done);
  EXPECT_THAT(other_done.Wait(), TestSupport::IsSuccess());
  EXPECT_EQ(children_of_other.PathElements(), std::vector<std::string>{"F:"});
}

TEST_P(ItemProviderTest, FindingNothingIsSuccess) {
  store_.Put(Volume(u"C:"));
  Collector items;
  TypeCollector types;
  WaitableHandler resolved;
  WaitableHandler found;
  WaitableHandler typed;
  // Nothing matches "Z:", so the consumer is not called and the handler gets a plain success.
  // Absence has to be seen from the empty collector, not from an error.
  auto resolve = provider_.ResolveItem(ItemKey(u"Z:", "volume"), nullptr, items, resolved);
  auto find = provider_.FindChild(kDisk, u"Z:", nullptr, items, found);
  auto report_types = provider_.ReportProvidedTypes(types, typed);
  for (WaitableHandler* handler : {&resolved, &found, &typed}) EXPECT_THAT(handler->Wait(), TestSupport::IsSuccess());
  EXPECT_TRUE(items.PathElements().empty());
  EXPECT_TRUE(types.Ids().empty());

  // The same lookup with an existing path element, to show that the empty result above comes from
  // the name and not from the store's contents.
  Collector child;
  WaitableHandler child_found;
  auto find_c = provider_.FindChild(kDisk, u"C:", nullptr, child, child_found);
  EXPECT_THAT(child_found.Wait(), TestSupport::IsSuccess());
  EXPECT_EQ(child.PathElements(), std::vector<std::string>{"C:"});
}

// Keeps the displayed name of every item it is given.
class NameCollector final : public Vesk::Qeb::ItemConsumer {
 public:
  // Notes the displayed name, the one thing that tells items with equal key and path element
  // apart, and answers false so that the delivery goes on to the end.
  bool Consume(std::unique_ptr<Item>& item) override {
    std::lock_guard<std::mutex> hold(mutex_);
    names_.push_back(ConvertToUtf8(item->GetDisplayedName()));
    return false;
  }
  std::vector<std::string> Names() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return names_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
};

// An item matches when its whole key is equal: local ID with its case, item type and key tag. The
// displayed names mark which of the similar objects came through.
TEST_P(ItemProviderTest, ResolveGivesEveryItemOfAnEqualKeyInStoreOrder) {
  Common::Guid guid;
  ASSERT_TRUE(guid.Parse("1F2E3D4C-0000-4000-8000-00000000000A"));
  ItemKey tagged(u"C:", "volume");
  ASSERT_TRUE(tagged.AddKeyTagEntry(Vesk::Qeb::ItemKeyTagEntry(guid, "7")));
  store_.Put(ItemUnit(ItemKey(u"C:", "volume"), u"C:", {kDisk}, u"first"));
  store_.Put(ItemUnit(ItemKey(u"C:", "folder"), u"C:", {kDisk}, u"folder"));
  // Equal to the plain key in local ID and type, yet the plain key must not find it, nor the
  // tagged key find the plain items. The entries count even when the key asked for has none.
  store_.Put(ItemUnit(tagged, u"C:", {kDisk}, u"tagged"));
  store_.Put(ItemUnit(ItemKey(u"c:", "volume"), u"c:", {kDisk}, u"lower"));
  // Another parent but the same key: parents play no part in resolving, so this one is found as
  // well.
  store_.Put(ItemUnit(ItemKey(u"C:", "volume"), u"C:", {kOtherDisk}, u"second"));
  // The same "ID", but no item: the class trait is missing.
  std::unique_ptr<Lyx::Construction::Unit> classless = Lyx::Util::Copy(*ItemUnit(ItemKey(u"C:", "volume"), u"C:", {}),
                                                                       Factory());
  Lyx::Util::RemoveTrait(*classless, "Is");
  store_.Put(UnitPointer(std::move(classless)));
  store_.Put(ItemUnit(ItemKey(u"C:", "volume"), u"C:", {}, u"third"));

  // The names are listed in the order in which the objects were put into the store, which is the
  // order the provider must keep.
  const struct {
    const char* label;
    ItemKey key;
    std::vector<std::string> names;
  } cases[] = {
      {"three of one key", ItemKey(u"C:", "volume"), {"first", "second", "third"}},
      {"another item type", ItemKey(u"C:", "folder"), {"folder"}},
      {"a key tag", tagged, {"tagged"}},
      {"the local ID's case", ItemKey(u"c:", "volume"), {"lower"}},
      {"absent", ItemKey(u"D:", "volume"), {}},
      {"a type no item has", ItemKey(u"C:", "disk"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    NameCollector names;
    WaitableHandler handler;
    auto job = provider_.ResolveItem(c.key, nullptr, names, handler);
    EXPECT_THAT(handler.Wait(), TestSupport::IsSuccess());
    EXPECT_EQ(names.Names(), c.names);
  }
}

TEST_P(ItemProviderTest, ReportsItemTypesAndSkipsAMalformedOne) {
  store_.Put(TypeUnit(u"disk"));
  // The class trait alone is enough to match the pattern, so this object reaches the provider and
  // fails there for want of an "ID".
  std::unique_ptr<Lyx::Construction::Unit> no_id = Factory().CreateComposite();
  Lyx::Util::AddTrait(*no_id, "Is", Factory().CreateString(u"Vesk::Qeb::ItemType"), Factory());
  store_.Put(UnitPointer(std::move(no_id)));
  store_.Put(TypeUnit(u"volume"));
  // An item and not an item type. Its "Is" trait has another value, so the store does not hand it
  // over and it causes no trace.
  store_.Put(Volume(u"C:"));
  TestSupport::TraceRecorder trace;
  TypeCollector types;
  WaitableHandler handler;
  auto job = provider_.ReportProvidedTypes(types, handler);
  EXPECT_THAT(handler.Wait(), TestSupport::IsSuccess());
  EXPECT_EQ(types.Ids(), (std::vector<std::string>{"disk", "volume"}));
  ASSERT_EQ(trace.Errors().size(), 1u);
  EXPECT_EQ(trace.Errors()[0].level, 3u);
  // The types are asked for with one report whose pattern holds nothing but the class trait. There
  // is no context argument, yet the full-object flag is set as for items.
  const std::vector<Zud::ViewSpec> views = store_.ReportViews();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(Printed(*views[0].pattern),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Qeb::ItemType]\n");
  EXPECT_EQ(Printed(*views[0].options),
            " Root (Composite)\n"
            "   FullObjectNotifications (b) = 1\n");
}

TEST_P(ItemProviderTest, TheStoreFailureReachesTheHandlerUnchanged) {
  const Common::Error down = StoreDown();
  // Queued twice, because each call fails a single report and two reports follow.
  store_.FailNextReport(down);
  store_.FailNextReport(down);
  Collector items;
  TypeCollector types;
  WaitableHandler resolved;
  WaitableHandler typed;
  auto resolve = provider_.ResolveItem(kDisk, nullptr, items, resolved);
  auto report_types = provider_.ReportProvidedTypes(types, typed);
  // Comparing the heads shows that the store's own error arrives, not a new one wrapped around it.
  EXPECT_EQ(resolved.Wait().GetHead(), down.GetHead());
  EXPECT_THAT(typed.Wait(), HasCode(0x0fff0042u));
}

TEST_P(ItemProviderTest, SubscribingFillsTheSlotOnlyOnSuccess) {
  store_.Put(Volume(u"C:"));
  store_.Put(Volume(u"D:"));
  {
    // Nothing carries the key: no item, but a subscription.
    Collector items;
    WaitableHandler handler;
    std::unique_ptr<Vesk::Qeb::ItemUpdateSubscription> slot;
    // The slot is filled although nothing matched, since an object with this key may still appear
    // later. It is already filled when the wait ends.
    auto job = provider_.SubscribeOnItem(ItemKey(u"Z:", "volume"), nullptr, items, slot, handler);
    EXPECT_THAT(handler.Wait(), TestSupport::IsSuccess());
    EXPECT_TRUE(items.PathElements().empty());
    EXPECT_NE(slot, nullptr);
  }
  {
    // A failing subscribe keeps the slot's object.
    bool destroyed = false;
    // A slot that is in use: the marker tells whether the provider destroys its object, and the
    // raw pointer taken next whether it exchanges it.
    std::unique_ptr<Vesk::Qeb::ItemUpdateSubscription> slot = std::make_unique<MarkerSubscription>(destroyed);
    Vesk::Qeb::ItemUpdateSubscription* before = slot.get();
    store_.FailNextSubscribe(StoreDown());
    Collector items;
    WaitableHandler handler;
    auto job = provider_.SubscribeOnChildren(kDisk, nullptr, items, slot, handler);
    EXPECT_THAT(handler.Wait(), HasCode(0x0fff0042u));
    EXPECT_EQ(slot.get(), before);
    EXPECT_FALSE(destroyed);
    // A successful one destroys it; a consumer that wants no more still gets every object.
    Collector first_only(1);
    // The consumer answers true at "C:" and still gets "D:". Here the answer does not shorten the
    // delivery, unlike in ReportChildren above.
    WaitableHandler again;
    auto second = provider_.SubscribeOnChildren(kDisk, nullptr, first_only, slot, again);
    EXPECT_THAT(again.Wait(), TestSupport::IsSuccess());
    EXPECT_TRUE(destroyed);
    EXPECT_NE(slot, nullptr);
    EXPECT_EQ(first_only.PathElements(), (std::vector<std::string>{"C:", "D:"}));
  }
  // Both slots have left their blocks, and with them the subscriptions. The wait lets the store
  // finish dropping them before they are counted.
  store_.WaitIdle();
  EXPECT_EQ(store_.LiveSubscriptions(), 0u);
}

TEST_P(ItemProviderTest, AReadGivesAddedChangedAndRemovedItems) {
  // The store's own number for the object, needed below to change or remove it. It is unrelated to
  // the item key.
  const uint64_t c = store_.Put(Volume(u"C:"));
  Collector items;
  WaitableHandler subscribed;
  std::unique_ptr<Vesk::Qeb::ItemUpdateSubscription> slot;
  auto job = provider_.SubscribeOnChildren(kDisk, nullptr, items, slot, subscribed);
  ASSERT_THAT(subscribed.Wait(), TestSupport::IsSuccess());
  ASSERT_NE(slot, nullptr);
  // The first delivery and the later news come from a single subscribe request, which also asks
  // for full objects: a changed item is read from the whole object and not from a difference.
  EXPECT_EQ(store_.SubscribeViews().size(), 1u);
  EXPECT_EQ(Printed(*store_.SubscribeViews()[0].options),
            " Root (Composite)\n"
            "   FullObjectNotifications (b) = 1\n");

  // The changes pile up before anything is read. "D:" is added and removed again, and both notices
  // must come, in order and not cancelled out. "X:" cannot be read and is skipped, and "G:" has
  // another parent and is no news for this subscription.
  const uint64_t d = store_.Put(Volume(u"D:"));
  store_.Put(Malformed(u"X:"));
  store_.Change(c, Volume(u"C:", kDisk, u"renamed"));
  store_.Remove(d);
  store_.Put(Volume(u"G:", kOtherDisk));
  // Makes sure that all the news is pending, so that one read hands over the complete list.
  store_.WaitIdle();
  // Created after the malformed object was stored and before the read, so the one error it sees is
  // traced while the news is being read.
  TestSupport::TraceRecorder trace;
  UpdateRecorder updates;
  WaitableHandler read;
  auto read_job = slot->ReadUpdates(updates, read);
  EXPECT_NE(read_job, nullptr);
  EXPECT_THAT(read.Wait(), TestSupport::IsSuccess());
  EXPECT_EQ(updates.Notes(), (std::vector<std::string>{"added D:=shown", "changed C:=renamed", "removed D:"}));
  EXPECT_EQ(trace.Errors().size(), 1u);

  // No news pending: the read waits, and a cancel ends it with no notice.
  UpdateRecorder nothing;
  WaitableHandler waiting;
  auto wait_job = slot->ReadUpdates(nothing, waiting);
  // The read must have reached the store and be waiting there before it is cancelled, otherwise
  // the test would not cover ending a waiting read. The limit of 20 seconds keeps a read that
  // never gets there from hanging the test.
  ASSERT_TRUE(store_.WaitForWaitingReads(1, std::chrono::seconds(20)));
  wait_job->Cancel();
  EXPECT_THAT(waiting.Wait(), HasCode(0xF90002u));
  EXPECT_TRUE(nothing.Notes().empty());
  // Destroying the subscription object is what ends the subscription in the store.
  slot.reset();
  store_.WaitIdle();
  EXPECT_EQ(store_.LiveSubscriptions(), 0u);
}

TEST_P(ItemProviderTest, AFailedReadLeavesTheSubscriptionUsable) {
  Collector items;
  WaitableHandler subscribed;
  std::unique_ptr<Vesk::Qeb::ItemUpdateSubscription> slot;
  // The store is still empty, so the later "added" notice can come only from the news and not from
  // the first delivery.
  auto job = provider_.SubscribeOnItem(ItemKey(u"C:", "volume"), nullptr, items, slot, subscribed);
  ASSERT_THAT(subscribed.Wait(), TestSupport::IsSuccess());
  const Common::Error down = StoreDown();
  // Affects the next read alone. The second read on the same slot must succeed without subscribing
  // again.
  store_.FailNextReadNews(down);
  UpdateRecorder failed;
  WaitableHandler failed_read;
  auto first = slot->ReadUpdates(failed, failed_read);
  EXPECT_EQ(failed_read.Wait().GetHead(), down.GetHead());
  store_.Put(Volume(u"C:"));
  UpdateRecorder updates;
  WaitableHandler read;
  auto second = slot->ReadUpdates(updates, read);
  EXPECT_THAT(read.Wait(), TestSupport::IsSuccess());
  EXPECT_EQ(updates.Notes(), std::vector<std::string>{"added C:=shown"});
}

// Counts its notices and any that arrive once it has been told its subscription is gone.
class CountingUpdates final : public Vesk::Qeb::ItemUpdateConsumer {
 public:
  void ItemAdded(std::unique_ptr<Item>&) override { Note(); }
  void ItemChanged(std::unique_ptr<Item>&) override { Note(); }
  void ItemRemoved(const ItemKey&) override { Note(); }
  // To be called once the subscription object has been destroyed. Notices that arrive from then on
  // count as late as well.
  void SubscriptionGone() { gone_ = true; }
  std::atomic<size_t> late{0};
  std::atomic<size_t> notices{0};

 private:
  // May run on the store's thread while the test thread reads the counters, which is why all three
  // members are atomic.
  void Note() {
    ++notices;
    if (gone_) ++late;
  }
  std::atomic<bool> gone_{false};
};

// Eight threads use one provider for twelve rounds each while a writer keeps changing the store.
// Every operation has to succeed, call its handler exactly once and give no notice after its
// subscription is destroyed.
TEST(ItemProviderConcurrency, SixOperationsOnOneProviderWhileTheStoreChanges) {
  PostOfficeStandin store;
  store.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
    return Lyx::MatchUnit(object, pattern);
  });
  store.SetMerger([](const Lyx::View::Unit&, const Lyx::View::Unit& change) {
    return UnitPointer(Lyx::Util::Copy(change, Factory()));
  });
  // Const, so the threads share it through its const operations alone.
  const Vesk::Qeb::TranslatingItemProvider provider(store, Factory());
  store.Put(TypeUnit(u"disk"));
  store.Put(TypeUnit(u"volume"));
  constexpr int kThreads = 8;
  constexpr int kRounds = 12;
  // Gives each thread a parent of its own, from "a" for thread 0 to "h" for thread 7.
  auto parent_of = [](int thread) { return ItemKey(Common::String(1, static_cast<char16_t>(u'a' + thread)), "disk"); };
  // Eight items with one key and different parents: resolving "C:" matches all of them, while
  // finding the child of one parent matches a single one.
  for (int t = 0; t < kThreads; ++t) store.Put(ItemUnit(ItemKey(u"C:", "volume"), u"C:", {parent_of(t)}));

  std::atomic<bool> writing{true};
  // Adds, changes and removes an item under each parent in turn, so that subscriptions are made
  // and read while news for them is arriving.
  std::thread writer([&] {
    for (int i = 0; writing; ++i) {
      const ItemKey parent = parent_of(i % kThreads);
      const uint64_t id = store.Put(ItemUnit(ItemKey(u"W:", "volume"), u"W:", {parent}));
      store.Change(id, ItemUnit(ItemKey(u"W:", "volume"), u"W:", {parent}, u"changed"));
      store.Remove(id);
      std::this_thread::yield();
    }
  });

  std::atomic<size_t> failures{0};
  // Kept to the end, so that a notice after a subscription is gone would still be seen.
  std::vector<std::unique_ptr<CountingUpdates>> recorders(kThreads * kRounds);
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, because the loop variable changes while the thread
    // is running.
    callers.emplace_back([&, t] {
      const ItemKey parent = parent_of(t);
      for (int round = 0; round < kRounds; ++round) {
        // The consumers and handlers are declared before the slots and the jobs. Locals are
        // destroyed in reverse order, so on leaving a round they outlive the operations that refer
        // to them.
        Collector items;
        TypeCollector types;
        WaitableHandler handlers[7];
        std::unique_ptr<Vesk::Qeb::ItemUpdateSubscription> item_slot;
        std::unique_ptr<Vesk::Qeb::ItemUpdateSubscription> children_slot;
        std::vector<std::shared_ptr<Async::Job>> jobs;
        jobs.push_back(provider.ReportProvidedTypes(types, handlers[0]));
        jobs.push_back(provider.ResolveItem(ItemKey(u"C:", "volume"), nullptr, items, handlers[1]));
        jobs.push_back(provider.SubscribeOnItem(ItemKey(u"C:", "volume"), nullptr, items, item_slot, handlers[2]));
        jobs.push_back(provider.FindChild(parent, u"C:", nullptr, items, handlers[3]));
        jobs.push_back(provider.ReportChildren(parent, nullptr, items, handlers[4]));
        jobs.push_back(provider.SubscribeOnChildren(parent, nullptr, items, children_slot, handlers[5]));
        // Waits for the first six handlers. The seventh belongs to the read below, which has not
        // started yet.
        for (int h = 0; h < 6; ++h) {
          if (handlers[h].Wait().IsFailure()) ++failures;
        }
        // The read needs the subscription, so the round ends here if one is missing. Its recorder
        // then stays null, which the final loop allows for.
        if (children_slot == nullptr || item_slot == nullptr) {
          ++failures;
          continue;
        }
        // A news item of its own parent, so that the read has something to hand over.
        const uint64_t own = store.Put(ItemUnit(ItemKey(u"T:", "volume"), u"T:", {parent}));
        // Each round writes an element of its own, for example thread 2 in round 3 writes number 2
        // * 12 + 3 = 27. The vector has its full size of 96 from the start, so no lock is needed.
        recorders[t * kRounds + round] = std::make_unique<CountingUpdates>();
        CountingUpdates& updates = *recorders[t * kRounds + round];
        jobs.push_back(children_slot->ReadUpdates(updates, handlers[6]));
        if (handlers[6].Wait().IsFailure()) ++failures;
        if (updates.notices == 0) ++failures;
        // The order matters: the recorder is told after the subscription is destroyed. Told
        // earlier, it would count a notice that is still permitted as late.
        children_slot.reset();
        item_slot.reset();
        updates.SubscriptionGone();
        store.Remove(own);
        // One more matching object after the end of the subscription, to provoke a late notice if
        // the store or the provider still held on to the consumer.
        store.Put(ItemUnit(ItemKey(u"U:", "volume"), u"U:", {parent}));
        // Exactly one call for each of the seven handlers: none would mean an operation left open,
        // two a result reported twice.
        for (const WaitableHandler& handler : handlers) {
          if (handler.Calls() != 1) ++failures;
        }
      }
    });
  }
  // The callers are joined first and the writer is stopped afterwards, so the store keeps changing
  // for as long as any operation runs.
  for (std::thread& caller : callers) caller.join();
  writing = false;
  writer.join();
  // Lets remaining work finish before the late notices are examined, since such a notice might
  // still be on its way.
  store.WaitIdle();
  EXPECT_EQ(failures, 0u);
  for (const auto& recorder : recorders) {
    if (recorder != nullptr) {
      EXPECT_EQ(recorder->late, 0u);
    }
  }
  EXPECT_EQ(store.LiveSubscriptions(), 0u);
}

}  // namespace
