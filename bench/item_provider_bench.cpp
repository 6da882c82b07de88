// The translating item provider over the object-store stand-in in its inline mode (each
// request done inside the call), against SQLite with an in-memory table (the data-management
// benchmark's peer, bench/zud_peer.cpp) holding the same items as rows: 10,000 items, children
// of one parent. `ReportChildren` of the parent against the rows of that parent, and
// `ResolveItem` of 1,000 keys against as many selections by the primary key. Both sides read
// every field of every item or row they get (ours: the key's local ID, item type and tag, the
// path element, the displayed name and the parents' keys) and check a sum over them. "model"
// shows the object model's share alone: the stored item units read with Unit2Item from a
// vector, matched against the children pattern. "standin" makes the very reports of the
// stand-in that the provider makes (taken from one untimed run of it) with a reader that only
// counts, so that ours less the stand-in's is what the module itself takes. What goes through
// the stand-in is marked as work that may cross threads, and bench/run prints its wall time too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_registry.h"
#include "bench/zud_peer.h"
#include "core/common/error.h"
#include "core/common/string.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/view_spec.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"
#include "enterprise/managers/vesk/qeb/common/query_patterns.h"
#include "enterprise/managers/vesk/qeb/common/translating_item_provider.h"
#include "platform/lyx_view_control.h"
#include "platform/post_office_standin.h"

namespace {

// The patterns are built on the view unit factory, which the host backs; here the in-memory
// factory does (the first installation in the program wins).
[[maybe_unused]] const bool kViewUnitsBacked =
    PlatformStandin::InstallViewUnitBacking(*Lyx::Construction::MakeInMemoryUnitFactory().release());

using Bench::ZudPeer::Record;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

constexpr size_t kItems = 10000;
constexpr size_t kLookups = 1000;

Common::String Wide(const std::string& text) { return Common::String(text.begin(), text.end()); }

struct ItemText {
  std::string local_id;
  std::string path_element;
  std::string displayed_name;
};

ItemText TextOf(size_t i) {
  const std::string number = std::to_string(100000 + i).substr(1);
  return {"vol-" + number, "Volume " + number, "/srv/data/projects/department-" + std::to_string(i % 17) + "/" + number};
}

// What both sides add up over an item: the texts' sizes and first characters.
uint64_t TextSum(const std::string& local_id, const std::string& item_type, const std::string& path_element,
                 const std::string& displayed_name) {
  uint64_t sum = 0;
  for (const std::string* text : {&local_id, &item_type, &path_element, &displayed_name}) {
    sum += text->size() + static_cast<uint8_t>((*text)[0]);
  }
  return sum;
}

// Reads every field of each item it gets.
class FieldConsumer final : public Vesk::Qeb::ItemConsumer {
 public:
  bool Consume(std::unique_ptr<Vesk::Qeb::Item>& item) override {
    const Vesk::Qeb::ItemKey key = item->GetKey();
    const Common::String local_id = key.GetLocalID();
    const Common::String path_element = item->GetPathElement();
    const Common::String displayed_name = item->GetDisplayedName();
    sum += local_id.size() + local_id[0] + key.GetItemType().size() + static_cast<uint8_t>(key.GetItemType()[0]) +
           path_element.size() + path_element[0] + displayed_name.size() + displayed_name[0] + key.GetKeyTag().size();
    for (const Vesk::Qeb::ItemKey& parent : item->GetParents()) sum += parent.GetLocalID().size();
    ++items;
    return false;
  }
  uint64_t sum = 0;
  size_t items = 0;
};

class DoneFlag final : public Async::ActionHandler {
 public:
  void Completed(const Common::Error& result) override { failed = failed || !result.IsSuccess(); }
  bool failed = false;
};

// Counts the objects it is handed and reads none of them.
class CountingReader final : public Zud::ReportReader {
 public:
  void ReadObject(const Lyx::View::Unit&) override { ++objects; }
  size_t objects = 0;
};

// Work that goes through the stand-in, which has a thread of its own and is waited for.
void CrossesThreads(benchmark::State& state) { state.counters["crosses_threads"] = 1; }

struct Items {
  Items() : post_office(std::make_unique<PlatformStandin::PostOfficeStandin>()) {
    post_office->SetInline(true);
    post_office->SetMatcher(
        [](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) { return Lyx::MatchUnit(object, pattern); });
    const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
    std::mt19937_64 random(42);
    for (size_t i = 0; i < kItems; ++i) {
      const ItemText text = TextOf(i);
      const Vesk::Qeb::ItemKey key(Wide(text.local_id), "volume");
      keys.push_back(key);
      const Vesk::Qeb::ReadOnlyItem item(key, Wide(text.path_element), {parent}, Wide(text.displayed_name), nullptr);
      objects.push_back(Shared(Vesk::Qeb::Item2Unit(item, Common::String(), factory)));
      post_office->Put(objects.back());
      Record record;
      for (size_t byte = 0; byte < record.id.size(); byte += 8) {
        const uint64_t bits = random();
        for (size_t k = 0; k < 8; ++k) record.id[byte + k] = static_cast<uint8_t>(bits >> (8 * k));
      }
      record.name = text.displayed_name;
      record.path = text.path_element;
      record.owner = text.local_id;
      record.size = i;
      record.count = 0;
      record.group = 0;
      record.modified = static_cast<int64_t>(i);
      records.push_back(record);
      // Ours reads the parent's local ID and the item type where SQLite reads its numbers.
      item_sums.push_back(TextSum(text.local_id, "volume", text.path_element, text.displayed_name) +
                          parent.GetLocalID().size());
    }
    table = std::make_unique<Bench::ZudPeer::Table>(records);
    for (size_t i = 0; i < kLookups; ++i) lookups.push_back(static_cast<size_t>(random() % kItems));
    for (uint64_t sum : item_sums) children_sum += sum;
    for (size_t index : lookups) lookup_sum += item_sums[index];
    children_rows_sum = table->SelectGroup(0).sum;
    for (size_t index : lookups) lookup_rows_sum += table->SelectKey(records[index].id).sum;
  }

  const Vesk::Qeb::ItemKey parent{u"disk-0", "disk"};
  std::vector<Vesk::Qeb::ItemKey> keys;
  std::vector<Shared> objects;
  std::vector<Record> records;
  std::vector<uint64_t> item_sums;
  std::unique_ptr<PlatformStandin::PostOfficeStandin> post_office;
  std::unique_ptr<Bench::ZudPeer::Table> table;
  std::vector<size_t> lookups;
  uint64_t children_sum = 0;
  uint64_t lookup_sum = 0;
  // SQLite's sums over its own columns, taken once before any case runs.
  uint64_t children_rows_sum = 0;
  uint64_t lookup_rows_sum = 0;
};

const Items& GetItems() {
  static const Items items;
  return items;
}

void Expect(benchmark::State& state, uint64_t sum, uint64_t expected) {
  if (sum != expected) state.SkipWithError("the fields read are not the items'");
}

// The views of the reports `work` makes of the stand-in, taken from its records, on a thread
// of its own (its allocations are not the case's).
template <typename Work>
std::vector<Zud::ViewSpec> ReportsOf(const Items& items, Work work) {
  std::vector<Zud::ViewSpec> made;
  std::thread([&] {
    const size_t before = items.post_office->ReportViews().size();
    work();
    const std::vector<Zud::ViewSpec> views = items.post_office->ReportViews();
    made.assign(views.begin() + static_cast<std::ptrdiff_t>(before), views.end());
  }).join();
  return made;
}

// The same reports made directly of the stand-in; the number of objects reported.
size_t Replay(const Items& items, const std::vector<Zud::ViewSpec>& views, DoneFlag& done) {
  CountingReader counting;
  // Not owned: the stand-in inline is done with it when Report returns.
  const std::shared_ptr<Zud::ReportReader> reader(std::shared_ptr<Zud::ReportReader>(), &counting);
  for (const Zud::ViewSpec& view : views) items.post_office->Report(CORE_ENTRY_POINT(), view, reader, done);
  return counting.objects;
}

[[maybe_unused]] const bool kChildren = Bench::RegisterCase<Items>(
    "ItemReportChildren", {{"parent", &GetItems, [](const Items&) { return kItems; }}},
    {
        {"module",
         [](benchmark::State& state, const Items& items) {
           CrossesThreads(state);
           const Vesk::Qeb::TranslatingItemProvider provider(*items.post_office, Lyx::GetDefaultUnitFactory());
           uint64_t sum = 0;
           bool failed = false;
           for (auto _ : state) {
             FieldConsumer consumer;
             DoneFlag done;
             provider.ReportChildren(items.parent, nullptr, consumer, done);
             sum = consumer.sum;
             failed = failed || done.failed;
           }
           Expect(state, failed ? 0 : sum, items.children_sum);
         }},
        {"sqlite",
         [](benchmark::State& state, const Items& items) {
           uint64_t sum = 0;
           for (auto _ : state) sum = items.table->SelectGroup(0).sum;
           Expect(state, sum, items.children_rows_sum);
         }},
        {"model",
         [](benchmark::State& state, const Items& items) {
           const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
           const std::shared_ptr<Lyx::Construction::Unit> pattern =
               Vesk::Qeb::Query::Patterns::MakeChildrenPattern(items.parent);
           uint64_t sum = 0;
           for (auto _ : state) {
             FieldConsumer consumer;
             for (const Shared& object : items.objects) {
               if (!Lyx::MatchUnit(*object, *pattern)) continue;
               std::unique_ptr<Vesk::Qeb::Item> item = Vesk::Qeb::Unit2Item(*object, factory);
               consumer.Consume(item);
             }
             sum = consumer.sum;
           }
           Expect(state, sum, items.children_sum);
         }},
        {"standin",
         [](benchmark::State& state, const Items& items) {
           CrossesThreads(state);
           const std::vector<Zud::ViewSpec> views = ReportsOf(items, [&] {
             const Vesk::Qeb::TranslatingItemProvider provider(*items.post_office, Lyx::GetDefaultUnitFactory());
             FieldConsumer consumer;
             DoneFlag done;
             provider.ReportChildren(items.parent, nullptr, consumer, done);
           });
           size_t reported = 0;
           DoneFlag done;
           for (auto _ : state) reported = Replay(items, views, done);
           if (done.failed || reported != kItems) state.SkipWithError("the stand-in reports other items");
         }},
    });

[[maybe_unused]] const bool kResolve = Bench::RegisterCase<Items>(
    "ItemResolve", {{"key", &GetItems, [](const Items&) { return kLookups; }}},
    {
        {"module",
         [](benchmark::State& state, const Items& items) {
           CrossesThreads(state);
           const Vesk::Qeb::TranslatingItemProvider provider(*items.post_office, Lyx::GetDefaultUnitFactory());
           uint64_t sum = 0;
           bool failed = false;
           for (auto _ : state) {
             FieldConsumer consumer;
             DoneFlag done;
             for (size_t index : items.lookups) provider.ResolveItem(items.keys[index], nullptr, consumer, done);
             sum = consumer.sum;
             failed = failed || done.failed;
           }
           Expect(state, failed ? 0 : sum, items.lookup_sum);
         }},
        {"sqlite",
         [](benchmark::State& state, const Items& items) {
           uint64_t sum = 0;
           for (auto _ : state) {
             sum = 0;
             for (size_t index : items.lookups) sum += items.table->SelectKey(items.records[index].id).sum;
           }
           Expect(state, sum, items.lookup_rows_sum);
         }},
        {"standin",
         [](benchmark::State& state, const Items& items) {
           CrossesThreads(state);
           const std::vector<Zud::ViewSpec> views = ReportsOf(items, [&] {
             const Vesk::Qeb::TranslatingItemProvider provider(*items.post_office, Lyx::GetDefaultUnitFactory());
             FieldConsumer consumer;
             DoneFlag done;
             for (size_t index : items.lookups) provider.ResolveItem(items.keys[index], nullptr, consumer, done);
           });
           size_t reported = 0;
           DoneFlag done;
           for (auto _ : state) reported = Replay(items, views, done);
           if (done.failed || reported != kLookups) state.SkipWithError("the stand-in reports other items");
         }},
    });

}  // namespace
