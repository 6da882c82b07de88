// Interfaces and metaclasses: ids, names, queries, references, bases and the counts each
// leaves, and the singletons made by many threads at once.
#include "processor/ref/meta_class.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "tests/processor/ref/ref_test_objects.h"
#include "tests/support/assertion_capture.h"

namespace ProcessorTest {
namespace {

using Processor::Browser;
using Processor::IfaceContainer;
using Processor::InterfaceMetaClass;
using Processor::InterfaceRef;
using Processor::kNullInterfaceRef;
using Processor::MetaClass;
using Processor::TextInterface;

// Checks which part of an object an interface id leads to, and what each operation does to the
// object's count. A reference pairs an untyped part pointer with the metaclass that can count it,
// so whoever receives one gives the count back through that same metaclass. Queries start either
// from an object or from a metaclass with a part, and base enumeration hands its references to a
// visitor. Metaclasses are singletons linked into one list for the whole process, which is why the
// threaded test runs in a child process. The id below belongs to none of the three interfaces and
// stands for a failed lookup.
constexpr Processor::InterfaceId kUnknownId = 0x12345678;

// Records each base it is shown; stops at `stop_at` bases.
class BaseRecorder final : public Processor::BaseVisitor {
 public:
  // The default limit is far above the single base met in these tests, so the walk then runs to
  // its end.
  explicit BaseRecorder(size_t stop_at = 100) : stop_at_(stop_at) {}
  bool Visit(const InterfaceRef& base) override {
    seen.push_back(base);
    // Returning true stops the walk. With a limit of 1 the first base gives 1 >= 1 and stops it;
    // with 100 it gives 1 >= 100 and goes on.
    return seen.size() >= stop_at_;
  }
  std::vector<InterfaceRef> seen;

 private:
  size_t stop_at_;
};

class MetaClassTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MetaClassTest, IdsNamesAndSingletons) {
  struct IdCase {
    const char* name;
    MetaClass* meta;
    Processor::InterfaceId id;
  };
  const IdCase cases[] = {
      {"IfaceContainer", InterfaceMetaClass<IfaceContainer>::Get(), 0x20122E10},
      {"TextInterface", InterfaceMetaClass<TextInterface>::Get(), 0x2DA3DA10},
      {"Browser", InterfaceMetaClass<Browser>::Get(), 0x23580210},
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.meta->GetInterfaceId(), c.id);
    EXPECT_STREQ(c.meta->GetName(), "");
    // Listed exactly once.
    int listed = 0;
    // The walk goes through the whole list and adds 1 for each match, so a metaclass linked twice
    // would give 2.
    for (MetaClass* meta = MetaClass::First(); meta != nullptr; meta = meta->Next()) listed += meta == c.meta;
    EXPECT_EQ(listed, 1);
  }
  Tally tally;
  TestBrowser browser(tally);
  TestText text(tally);
  // A browser is also a container, but the object answers with the metaclass of its most derived
  // interface.
  EXPECT_EQ(browser.GetMetaClass(), cases[2].meta);
  EXPECT_EQ(text.GetMetaClass(), cases[1].meta);
  EXPECT_EQ(InterfaceMetaClass<Browser>::Get(), cases[2].meta);
}

TEST_F(MetaClassTest, QueryInterfaceOfEachInterface) {
  Tally tally;
  auto* browser = new TestBrowser(tally);
  auto* text = new TestText(tally);
  auto* container = new TestContainer(tally);
  // Each object first gets a count held by the test. Without it, giving back a query's count would
  // take the object to 0 and run its last release in the middle of the table.
  browser->AddRef();
  text->AddRef();
  container->AddRef();
  // The cast to the interface has to come before the conversion to void*. A base part may lie at
  // another address than the whole object, and once the type is lost the pointer can no longer be
  // adjusted.
  void* const browser_part = static_cast<Browser*>(browser);
  void* const browser_container_part = static_cast<IfaceContainer*>(browser);
  MetaClass* const browser_meta = InterfaceMetaClass<Browser>::Get();
  MetaClass* const container_meta = InterfaceMetaClass<IfaceContainer>::Get();
  MetaClass* const text_meta = InterfaceMetaClass<TextInterface>::Get();
  struct QueryCase {
    const char* name;
    Processor::Interface* object;
    Processor::InterfaceId id;
    InterfaceRef expected;
  };
  const QueryCase cases[] = {
      {"browser as browser", browser, Browser::kInterfaceId, {browser_part, browser_meta}},
      {"browser as container", browser, IfaceContainer::kInterfaceId, {browser_container_part, container_meta}},
      {"browser as text", browser, TextInterface::kInterfaceId, kNullInterfaceRef},
      {"browser as unknown", browser, kUnknownId, kNullInterfaceRef},
      {"text as text", text, TextInterface::kInterfaceId, {static_cast<TextInterface*>(text), text_meta}},
      {"text as container", text, IfaceContainer::kInterfaceId, kNullInterfaceRef},
      {"container as container", container, IfaceContainer::kInterfaceId,
       {static_cast<IfaceContainer*>(container), container_meta}},
      {"container as browser", container, Browser::kInterfaceId, kNullInterfaceRef},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t before = c.object->GetRefCount();
    const InterfaceRef ref = c.object->QueryInterface(c.id);
    EXPECT_EQ(ref, c.expected);
    // A hit adds one count for the caller, from 1 to 2 here; a miss returns the null reference and
    // adds none.
    EXPECT_EQ(c.object->GetRefCount(), before + (ref.object != nullptr ? 1 : 0));
    // The part is untyped, so only the metaclass in the reference can release it. The null
    // reference has no metaclass and nothing to give back.
    if (ref.meta_class != nullptr) ref.meta_class->Release(ref.object);
    EXPECT_EQ(c.object->GetRefCount(), before);
  }
  // Four queries went to the browser and two of them took a count; both were returned.
  EXPECT_EQ(browser->GetRefCount(), 1);
  Processor::RefObject::Release(browser);
  Processor::RefObject::Release(text);
  Processor::RefObject::Release(container);
  EXPECT_EQ(tally.deaths.load(), 3);
}

TEST_F(MetaClassTest, MetaClassOperationsAndTheCountsTheyLeave) {
  Tally tally;
  auto* browser = new TestBrowser(tally);
  browser->AddRef();
  void* const part = static_cast<Browser*>(browser);
  void* const container_part = static_cast<IfaceContainer*>(browser);
  MetaClass* const meta = InterfaceMetaClass<Browser>::Get();
  MetaClass* const container_meta = InterfaceMetaClass<IfaceContainer>::Get();
  struct OperationCase {
    const char* name;
    // A lambda without captures converts to a plain function pointer, so the metaclass and the
    // part come in as arguments.
    InterfaceRef (*run)(MetaClass& meta, void* part);
    InterfaceRef expected;
    int64_t count_after;  // before the reference is released
  };
  // QueryInterface also reaches the base, but MakeReference accepts only the metaclass's own id,
  // so the container id leaves the count at 1. They differ on null too: the query gives the null
  // reference, while MakeReference keeps the metaclass beside a null object.
  const OperationCase cases[] = {
      {"query own id", [](MetaClass& m, void* p) { return m.QueryInterface(Browser::kInterfaceId, p); }, {part, meta}, 2},
      {"query base id through the object",
       [](MetaClass& m, void* p) { return m.QueryInterface(IfaceContainer::kInterfaceId, p); },
       {container_part, container_meta}, 2},
      {"query unknown id", [](MetaClass& m, void* p) { return m.QueryInterface(kUnknownId, p); }, kNullInterfaceRef, 1},
      {"query null object", [](MetaClass& m, void*) { return m.QueryInterface(Browser::kInterfaceId, nullptr); },
       kNullInterfaceRef, 1},
      {"reference of own id", [](MetaClass& m, void* p) { return m.MakeReference(Browser::kInterfaceId, p); }, {part, meta},
       2},
      {"reference of base id", [](MetaClass& m, void* p) { return m.MakeReference(IfaceContainer::kInterfaceId, p); },
       kNullInterfaceRef, 1},
      {"reference of null", [](MetaClass& m, void*) { return m.MakeReference(Browser::kInterfaceId, nullptr); },
       InterfaceRef{nullptr, meta}, 1},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const InterfaceRef ref = c.run(*meta, part);
    EXPECT_EQ(ref, c.expected);
    EXPECT_EQ(browser->GetRefCount(), c.count_after);
    // For the reference of null the metaclass is set and the object is not, so this calls Release
    // with null, which must change nothing.
    if (ref.meta_class != nullptr) ref.meta_class->Release(ref.object);
    // Back at 1, each row starts from the same count.
    EXPECT_EQ(browser->GetRefCount(), 1);
  }
  // Counting and casting through the metaclass.
  EXPECT_EQ(meta->GetInterface(part), static_cast<Processor::Interface*>(browser));
  EXPECT_EQ(meta->GetConstInterface(part), static_cast<const Processor::Interface*>(browser));
  // Null has to stay null and not turn into an adjusted address.
  EXPECT_EQ(meta->GetInterface(nullptr), nullptr);
  meta->AddRef(part);
  EXPECT_EQ(browser->GetRefCount(), 2);
  EXPECT_TRUE(meta->TryAddRef(part));
  EXPECT_EQ(browser->GetRefCount(), 3);
  // Two releases pair with the AddRef and the successful TryAddRef above: 3, 2, 1.
  meta->Release(part);
  meta->Release(part);
  EXPECT_EQ(browser->GetRefCount(), 1);
  // Null is accepted by all three calls; only TryAddRef has a result to show that no count was
  // taken.
  meta->AddRef(nullptr);
  meta->Release(nullptr);
  EXPECT_FALSE(meta->TryAddRef(nullptr));
  // Browsing without an override gives nothing.
  EXPECT_EQ(browser->Browse(), nullptr);
  // This drops the test's own count, the last one, so the object is gone and only the tally may be
  // read afterwards.
  meta->Release(part);
  EXPECT_EQ(tally.deaths.load(), 1);
}

TEST_F(MetaClassTest, EnumerateBasesWalksTheBaseChain) {
  Tally tally;
  TestBrowser browser(tally);
  TestText text(tally);
  void* const part = static_cast<Browser*>(&browser);
  MetaClass* const container_meta = InterfaceMetaClass<IfaceContainer>::Get();

  BaseRecorder all;
  // False means that no visit asked to stop. The browser itself is not shown, only its one base.
  EXPECT_FALSE(InterfaceMetaClass<Browser>::Get()->EnumerateBases(part, all));
  ASSERT_EQ(all.seen.size(), 1u);
  EXPECT_EQ(all.seen[0], (InterfaceRef{static_cast<IfaceContainer*>(&browser), container_meta}));

  BaseRecorder first(1);
  // The result tells a stopped walk from a finished one, even though both recorders saw the same
  // single base.
  EXPECT_TRUE(InterfaceMetaClass<Browser>::Get()->EnumerateBases(part, first));
  EXPECT_EQ(first.seen.size(), 1u);

  BaseRecorder none;
  // Neither the text interface nor the container has a base, so one recorder serves both calls and
  // must stay empty.
  EXPECT_FALSE(InterfaceMetaClass<TextInterface>::Get()->EnumerateBases(static_cast<TextInterface*>(&text), none));
  EXPECT_FALSE(container_meta->EnumerateBases(static_cast<IfaceContainer*>(&browser), none));
  EXPECT_TRUE(none.seen.empty());
  EXPECT_EQ(text.GetText(), nullptr);
  EXPECT_EQ(browser.GetRefCount(), 0);  // enumeration adds no count
}

TEST(MetaClassConcurrency, FirstGetsFromSixteenThreadsMakeOneListedSingleton) {
  // In this style the child runs the test binary anew and does not continue from the current
  // process, so metaclasses made by earlier tests do not exist in it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh child, where no metaclass exists yet.
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                // If something were listed already, the threads would not be making the first Get,
                // and the child reports failure.
                if (MetaClass::First() != nullptr) return false;
                constexpr int kThreads = 16;
                // The vector has its full size before any thread starts, and each thread writes
                // only its own slot, so no lock is needed.
                std::vector<MetaClass*> got(kThreads);
                std::atomic<bool> go{false};
                std::vector<std::thread> threads;
                for (int t = 0; t < kThreads; ++t) {
                  // The index is captured by value because the loop changes t while the threads
                  // run.
                  threads.emplace_back([&, t] {
                    while (!go.load()) std::this_thread::yield();
                    got[t] = InterfaceMetaClass<Browser>::Get();
                  });
                }
                // The threads spin until this point so that their first calls overlap as much as
                // possible.
                go.store(true);
                // Joining comes before the slots and the list are read, so all writes are finished
                // and visible.
                for (std::thread& thread : threads) thread.join();
                int listed = 0;
                for (MetaClass* meta = MetaClass::First(); meta != nullptr; meta = meta->Next()) ++listed;
                for (MetaClass* meta : got) {
                  if (meta != got[0]) return false;
                }
                // Sixteen calls must leave one entry, and that entry must be the pointer every
                // thread received.
                return listed == 1 && MetaClass::First() == got[0];
              }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ProcessorTest
