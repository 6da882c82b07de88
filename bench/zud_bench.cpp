// Blocking reads and writes of the data-management store over the object-store stand-in in its
// inline mode (each request done inside the call), against SQLite with an in-memory table of the
// same columns: 10,000 objects of eight fields (a GUID key, three texts, three numbers, a time
// stamp). In the reads both sides read every field of every object they get; each case checks
// its sum over the fields against the records'. Two more read implementations show where our
// time goes: "standin", the stand-in's own Report called directly with the same reader (no
// request, job control or wait of ours), and "model", the object model's share alone (matching
// and reading the stored objects in a vector). The writes' "standin" makes the very requests of
// the stand-in that the module's write makes (taken from one untimed run of it), so that ours
// less the stand-in's is what the module itself takes. Everything that goes through the
// stand-in is marked as work that may cross threads (its own thread, waits), and bench/run
// prints its wall time too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_registry.h"
#include "bench/zud_peer.h"
#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/service_holder.h"
#include "enterprise/common/zud/synchronous_data_store.h"
#include "enterprise/common/zud/view_options.h"
#include "enterprise/common/zud/view_spec.h"
#include "platform/post_office_standin.h"

namespace {

using Bench::ZudPeer::Record;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

constexpr size_t kObjects = 10000;
constexpr uint32_t kGroups = 10;  // each group value is held by kObjects / kGroups objects
constexpr uint32_t kSelectedGroup = 3;
constexpr size_t kLookups = 1000;
// The writes: "Count" changed in the objects of one group, as many new objects in a group of
// their own, and the objects of another group deleted.
constexpr size_t kWrites = kObjects / kGroups;
constexpr uint32_t kUpdatedGroup = 5;
constexpr uint32_t kNewGroup = kGroups;
constexpr uint32_t kDeletedGroup = 7;

Common::String Wide(const std::string& text) { return Common::String(text.begin(), text.end()); }

std::vector<Record> MakeRecords() {
  std::mt19937_64 random(42);
  std::vector<Record> records(kObjects);
  for (size_t i = 0; i < kObjects; ++i) {
    Record& record = records[i];
    for (size_t byte = 0; byte < record.id.size(); byte += 8) {
      const uint64_t bits = random();
      for (size_t k = 0; k < 8; ++k) record.id[byte + k] = static_cast<uint8_t>(bits >> (8 * k));
    }
    const std::string number = std::to_string(100000 + i).substr(1);
    record.name = "Object " + number;
    record.path = "/srv/data/projects/department-" + std::to_string(i % 17) + "/files/" + number + ".dat";
    record.owner = "user" + std::to_string(i % 50);
    record.size = random() % 10000000000ull;
    record.count = static_cast<uint32_t>(random() % 100000);
    record.group = static_cast<uint32_t>(i % kGroups);
    record.modified = 133800000000000000ll + static_cast<int64_t>(random() % 10000000000000ull);
  }
  return records;
}

// The record's sum as both sides compute it over what they read.
uint64_t SumOf(const Record& record) {
  uint64_t sum = record.id.size() + record.id[0];
  for (const std::string* text : {&record.name, &record.path, &record.owner}) {
    sum += text->size() + static_cast<uint8_t>((*text)[0]);
  }
  return sum + record.size + record.count + record.group + static_cast<uint64_t>(record.modified);
}

std::unique_ptr<Lyx::Construction::Unit> MakeObject(const Record& record,
                                                    const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> object = factory.CreateComposite();
  std::unique_ptr<Lyx::Construction::Unit> id = factory.CreateGuid(Common::Guid::FromBytes(record.id));
  Lyx::Util::AddTrait(*id, "PrimaryKey", factory.CreateNil(), factory);
  Lyx::Util::AddProperty(*object, "ID", std::move(id), factory);
  Lyx::Util::AddProperty(*object, "Name", factory.CreateString(Wide(record.name)), factory);
  Lyx::Util::AddProperty(*object, "Path", factory.CreateString(Wide(record.path)), factory);
  Lyx::Util::AddProperty(*object, "Owner", factory.CreateString(Wide(record.owner)), factory);
  Lyx::Util::AddProperty(*object, "Size", factory.CreateQWord(record.size), factory);
  Lyx::Util::AddProperty(*object, "Count", factory.CreateDWord(record.count), factory);
  Lyx::Util::AddProperty(*object, "Group", factory.CreateDWord(record.group), factory);
  Lyx::Util::AddProperty(*object, "Modified", factory.CreateSQWord(record.modified), factory);
  return object;
}

// Every field of the object by its name, summed as SumOf does.
uint64_t ReadFields(const Lyx::View::Unit& object) {
  using Lyx::Util::GetProperty;
  using Lyx::Util::GetValue;
  const Common::Guid* id = GetValue<Common::Guid>(GetProperty(object, "ID").GetValue());
  uint64_t sum = id->Bytes().size() + id->Bytes()[0];
  for (const Common::String* text : {GetValue<Common::String>(GetProperty(object, "Name").GetValue()),
                                     GetValue<Common::String>(GetProperty(object, "Path").GetValue()),
                                     GetValue<Common::String>(GetProperty(object, "Owner").GetValue())}) {
    sum += text->size() + (*text)[0];
  }
  sum += GetValue<unsigned long long>(GetProperty(object, "Size").GetValue());
  sum += GetValue<unsigned int>(GetProperty(object, "Count").GetValue());
  sum += GetValue<unsigned int>(GetProperty(object, "Group").GetValue());
  return sum + static_cast<uint64_t>(GetValue<long long>(GetProperty(object, "Modified").GetValue()));
}

// Counts the objects it is handed and reads none of them.
class CountingReader final : public Zud::ReportReader {
 public:
  void ReadObject(const Lyx::View::Unit&) override { ++objects; }
  size_t objects = 0;
};

class FieldReader final : public Zud::ReportReader {
 public:
  void ReadObject(const Lyx::View::Unit& object) override {
    sum += ReadFields(object);
    ++objects;
  }
  uint64_t sum = 0;
  size_t objects = 0;
};

// Completes nothing but a flag; the stand-in inline has completed a request when Report returns.
class DoneFlag final : public Async::ActionHandler {
 public:
  void Completed(const Common::Error& result) override { failed = failed || !result.IsSuccess(); }
  bool failed = false;
};

// {"Group": group}.
Shared GroupOf(uint32_t group) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> pattern = factory.CreateComposite();
  Lyx::Util::AddProperty(*pattern, "Group", factory.CreateDWord(group), factory);
  return Shared(std::move(pattern));
}

Shared KeyPattern(const Record& record, const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> key = factory.CreateGuid(Common::Guid::FromBytes(record.id));
  Zud::MarkKeyPattern(*key, factory);
  return Shared(std::move(key));
}

// The objects in the stand-in, inline, matching patterns with the object model's matcher and
// merging changes with its merge, and the same records in the SQLite table.
struct Store {
  Store() : records(MakeRecords()), post_office(std::make_unique<PlatformStandin::PostOfficeStandin>()) {
    post_office->SetInline(true);
    post_office->SetMatcher(
        [](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) { return Lyx::MatchUnit(object, pattern); });
    post_office->SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return Shared(Lyx::Util::Merge(object, change, Lyx::GetDefaultUnitFactory()));
    });
    const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
    for (const Record& record : records) {
      objects.push_back(Shared(MakeObject(record, factory)));
      post_office->Put(objects.back());
    }
    table = std::make_unique<Bench::ZudPeer::Table>(records);
    std::mt19937_64 random(7);
    for (size_t i = 0; i < kLookups; ++i) lookups.push_back(static_cast<size_t>(random() % kObjects));
    for (const Record& record : records) {
      all_sum += SumOf(record);
      if (record.group == kSelectedGroup) group_sum += SumOf(record);
    }
    for (size_t index : lookups) lookup_sum += SumOf(records[index]);
  }

  std::vector<Record> records;
  // The objects the stand-in holds, in record order.
  std::vector<Shared> objects;
  std::unique_ptr<PlatformStandin::PostOfficeStandin> post_office;
  // The stand-in is both the post office and the object registry.
  Zud::ServiceHolder holder{post_office.get(), post_office.get(), &Lyx::GetDefaultUnitFactory()};
  std::unique_ptr<Bench::ZudPeer::Table> table;
  // Indexes into `records` of the objects read by key.
  std::vector<size_t> lookups;
  uint64_t all_sum = 0;
  uint64_t group_sum = 0;
  uint64_t lookup_sum = 0;
};

const Store& GetStore() {
  static const Store store;
  return store;
}

void Expect(benchmark::State& state, uint64_t sum, uint64_t expected) {
  if (sum != expected) state.SkipWithError("the fields read are not the records'");
}

// Work that goes through the stand-in, which has a thread of its own and is waited for.
void CrossesThreads(benchmark::State& state) { state.counters["crosses_threads"] = 1; }

const Core::EntryPoint& Entry() {
  static const Core::EntryPoint entry = CORE_ENTRY_POINT();
  return entry;
}

[[maybe_unused]] const bool kReport = Bench::RegisterCase<Store>(
    "ZudReport", {{"all", &GetStore, [](const Store&) { return kObjects; }}},
    {
        {"module",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           uint64_t sum = 0;
           for (auto _ : state) {
             FieldReader reader;
             Zud::Report(store.holder, Entry(), Zud::ViewSpec(), reader);
             sum = reader.sum;
           }
           Expect(state, sum, store.all_sum);
         }},
        {"sqlite",
         [](benchmark::State& state, const Store& store) {
           uint64_t sum = 0;
           for (auto _ : state) sum = store.table->SelectAll().sum;
           Expect(state, sum, store.all_sum);
         }},
        {"standin",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           auto reader = std::make_shared<FieldReader>();
           DoneFlag done;
           for (auto _ : state) {
             reader->sum = 0;
             store.post_office->Report(Entry(), Zud::ViewSpec(), reader, done);
           }
           Expect(state, done.failed ? 0 : reader->sum, store.all_sum);
         }},
        {"model",
         [](benchmark::State& state, const Store& store) {
           uint64_t sum = 0;
           for (auto _ : state) {
             sum = 0;
             for (const Shared& object : store.objects) sum += ReadFields(*object);
           }
           Expect(state, sum, store.all_sum);
         }},
    });

[[maybe_unused]] const bool kSelect = Bench::RegisterCase<Store>(
    "ZudSelect", {{"field", &GetStore, [](const Store&) { return kObjects / kGroups; }}},
    {
        {"module",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           uint64_t sum = 0;
           for (auto _ : state) {
             FieldReader reader;
             Zud::Report(store.holder, Entry(), Zud::ViewSpec(GroupOf(kSelectedGroup), nullptr), reader);
             sum = reader.sum;
           }
           Expect(state, sum, store.group_sum);
         }},
        {"sqlite",
         [](benchmark::State& state, const Store& store) {
           uint64_t sum = 0;
           for (auto _ : state) sum = store.table->SelectGroup(kSelectedGroup).sum;
           Expect(state, sum, store.group_sum);
         }},
        {"standin",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           auto reader = std::make_shared<FieldReader>();
           DoneFlag done;
           for (auto _ : state) {
             reader->sum = 0;
             store.post_office->Report(Entry(), Zud::ViewSpec(GroupOf(kSelectedGroup), nullptr), reader, done);
           }
           Expect(state, done.failed ? 0 : reader->sum, store.group_sum);
         }},
        {"model",
         [](benchmark::State& state, const Store& store) {
           const Shared pattern = GroupOf(kSelectedGroup);
           uint64_t sum = 0;
           for (auto _ : state) {
             sum = 0;
             for (const Shared& object : store.objects) {
               if (Lyx::MatchUnit(*object, *pattern)) sum += ReadFields(*object);
             }
           }
           Expect(state, sum, store.group_sum);
         }},
    });

[[maybe_unused]] const bool kReadByKey = Bench::RegisterCase<Store>(
    "ZudReadByKey", {{"key", &GetStore, [](const Store&) { return kLookups; }}},
    {
        {"module",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
           uint64_t sum = 0;
           for (auto _ : state) {
             sum = 0;
             for (size_t index : store.lookups) {
               std::unique_ptr<Lyx::Construction::Unit> found = Zud::ReadSingleOrNone(
                   store.holder, Entry(), Zud::ViewSpec(KeyPattern(store.records[index], factory), nullptr));
               if (found) sum += ReadFields(*found);
             }
           }
           Expect(state, sum, store.lookup_sum);
         }},
        {"sqlite",
         [](benchmark::State& state, const Store& store) {
           uint64_t sum = 0;
           for (auto _ : state) {
             sum = 0;
             for (size_t index : store.lookups) sum += store.table->SelectKey(store.records[index].id).sum;
           }
           Expect(state, sum, store.lookup_sum);
         }},
        {"standin",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
           auto reader = std::make_shared<FieldReader>();
           DoneFlag done;
           for (auto _ : state) {
             reader->sum = 0;
             for (size_t index : store.lookups) {
               store.post_office->Report(Entry(), Zud::ViewSpec(KeyPattern(store.records[index], factory), nullptr),
                                         reader, done);
             }
           }
           Expect(state, done.failed ? 0 : reader->sum, store.lookup_sum);
         }},
    });

// Writes. Each case leaves the store and the table as it found them; what it restores runs
// untimed, on a thread of its own, so that its allocations are not counted as the case's.
template <typename Work>
void OffThread(Work work) {
  std::thread(work).join();
}

// The objects written: 1,000 stored ones with "Count" changed, 1,000 new ones in a group of
// their own, and the group that the delete removes.
struct Writes {
  explicit Writes(const Store& store) {
    const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
    std::mt19937_64 random(99);
    for (size_t i = 0; i < kWrites; ++i) {
      const size_t index = i * kGroups + kUpdatedGroup;
      Record record = store.records[index];
      record.count += 1;
      changed_records.push_back(record);
      changed.push_back(Shared(MakeObject(record, factory)));
      original_records.push_back(store.records[index]);
      originals.push_back(store.objects[index]);
      Record fresh = record;
      for (uint8_t& byte : fresh.id) byte = static_cast<uint8_t>(random());
      fresh.group = kNewGroup;
      new_records.push_back(fresh);
      news.push_back(Shared(MakeObject(fresh, factory)));
    }
    for (size_t index = kDeletedGroup; index < kObjects; index += kGroups) {
      deleted_records.push_back(store.records[index]);
      deleted.push_back(store.objects[index]);
    }
  }
  std::vector<Record> changed_records, original_records, new_records, deleted_records;
  std::vector<Shared> changed, originals, news, deleted;
};

const Writes& GetWrites() {
  static const Writes writes(GetStore());
  return writes;
}

// The store with the objects to write made, before a case counts its allocations.
const Store& GetStoreForWrites() {
  GetWrites();
  return GetStore();
}

uint64_t ReportSum(const Store& store) {
  FieldReader reader;
  Zud::Report(store.holder, Entry(), Zud::ViewSpec(), reader);
  return reader.sum;
}

void StoreAll(const Store& store, const std::vector<Shared>& objects) {
  for (const Shared& object : objects) Zud::StoreOrUpdate(store.holder, Entry(), *object);
}

void UpsertAll(const Store& store, const std::vector<Record>& records) {
  for (const Record& record : records) store.table->Upsert(record);
}

size_t WriteUnits(const Store&) { return kWrites; }

// The requests a write of the module makes of the stand-in, in order of each kind: the reports
// (views) and the registered objects and updates (key, change) it sends.
struct Requests {
  std::vector<Zud::ViewSpec> reports;
  std::vector<PlatformStandin::PostOfficeStandin::UnitPointer> registered;
  std::vector<std::pair<Shared, Shared>> updates;
};

// What `work` asks of the stand-in, taken from the stand-in's records. Run it off the case's
// thread.
template <typename Work>
Requests RequestsOf(const Store& store, Work work) {
  const PlatformStandin::PostOfficeStandin& post_office = *store.post_office;
  const size_t reports = post_office.ReportViews().size();
  const size_t registered = post_office.Registered().size();
  const size_t updates = post_office.Updates().size();
  work();
  Requests made;
  const std::vector<Zud::ViewSpec> views = post_office.ReportViews();
  made.reports.assign(views.begin() + static_cast<std::ptrdiff_t>(reports), views.end());
  const auto objects = post_office.Registered();
  made.registered.assign(objects.begin() + static_cast<std::ptrdiff_t>(registered), objects.end());
  const auto changes = post_office.Updates();
  made.updates.assign(changes.begin() + static_cast<std::ptrdiff_t>(updates), changes.end());
  return made;
}

// The same requests made directly of the stand-in, in the order the module makes them: with
// `each_after_its_report` (a store or update), each write after the report of its key;
// otherwise (a delete) every report before the writes. False when one fails.
bool Replay(const Store& store, const Requests& requests, bool each_after_its_report) {
  CountingReader counting;
  // Not owned: the stand-in inline is done with it when Report returns.
  const std::shared_ptr<Zud::ReportReader> reader(std::shared_ptr<Zud::ReportReader>(), &counting);
  DoneFlag done;
  size_t report = 0;
  auto report_next = [&] {
    if (report < requests.reports.size()) store.post_office->Report(Entry(), requests.reports[report++], reader, done);
  };
  if (!each_after_its_report) {
    while (report < requests.reports.size()) report_next();
  }
  for (const auto& [key, change] : requests.updates) {
    report_next();
    store.post_office->Update(*key, *change, done);
  }
  for (const Shared& object : requests.registered) {
    report_next();
    store.post_office->Register(*object, done);
  }
  return !done.failed && report == requests.reports.size();
}

[[maybe_unused]] const bool kUpdate = Bench::RegisterCase<Store>(
    "ZudUpdate", {{"stored", &GetStoreForWrites, &WriteUnits}},
    {
        {"module",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           const Writes& writes = GetWrites();
           bool changed = false;
           for (auto _ : state) {
             changed = !changed;
             StoreAll(store, changed ? writes.changed : writes.originals);
           }
           bool right = true;
           OffThread([&] {
             if (!changed) StoreAll(store, writes.changed);
             right = ReportSum(store) == store.all_sum + kWrites;
             StoreAll(store, writes.originals);
             right = right && ReportSum(store) == store.all_sum;
           });
           if (!right) state.SkipWithError("the store does not hold what was written");
         }},
        {"sqlite",
         [](benchmark::State& state, const Store& store) {
           const Writes& writes = GetWrites();
           bool changed = false;
           for (auto _ : state) {
             changed = !changed;
             UpsertAll(store, changed ? writes.changed_records : writes.original_records);
           }
           bool right = true;
           OffThread([&] {
             if (!changed) UpsertAll(store, writes.changed_records);
             right = store.table->SelectAll().sum == store.all_sum + kWrites;
             UpsertAll(store, writes.original_records);
             right = right && store.table->SelectAll().sum == store.all_sum;
           });
           if (!right) state.SkipWithError("the table does not hold what was written");
         }},
        {"standin",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           const Writes& writes = GetWrites();
           Requests to_changed;
           Requests to_originals;
           OffThread([&] {
             to_changed = RequestsOf(store, [&] { StoreAll(store, writes.changed); });
             to_originals = RequestsOf(store, [&] { StoreAll(store, writes.originals); });
           });
           bool changed = false;
           bool right = to_changed.updates.size() == kWrites && to_originals.updates.size() == kWrites;
           for (auto _ : state) {
             changed = !changed;
             right = Replay(store, changed ? to_changed : to_originals, true) && right;
           }
           OffThread([&] {
             if (!changed) StoreAll(store, writes.changed);
             right = ReportSum(store) == store.all_sum + kWrites && right;
             StoreAll(store, writes.originals);
             right = right && ReportSum(store) == store.all_sum;
           });
           if (!right) state.SkipWithError("the store does not hold what was written");
         }},
    });

[[maybe_unused]] const bool kStoreNew = Bench::RegisterCase<Store>(
    "ZudStoreNew", {{"new", &GetStoreForWrites, &WriteUnits}},
    {
        {"module",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           const Writes& writes = GetWrites();
           const Shared pattern = GroupOf(kNewGroup);
           bool right = true;
           for (auto _ : state) {
             StoreAll(store, writes.news);
             state.PauseTiming();
             OffThread([&] {
               right = right && store.post_office->Objects().size() == kObjects + kWrites;
               Zud::DeleteByPattern(store.holder, Entry(), *pattern);
             });
             state.ResumeTiming();
           }
           OffThread([&] { right = right && ReportSum(store) == store.all_sum; });
           if (!right) state.SkipWithError("the store does not hold what was written");
         }},
        {"sqlite",
         [](benchmark::State& state, const Store& store) {
           const Writes& writes = GetWrites();
           bool right = true;
           for (auto _ : state) {
             UpsertAll(store, writes.new_records);
             state.PauseTiming();
             OffThread([&] { right = right && store.table->DeleteGroup(kNewGroup) == kWrites; });
             state.ResumeTiming();
           }
           OffThread([&] { right = right && store.table->SelectAll().sum == store.all_sum; });
           if (!right) state.SkipWithError("the table does not hold what was written");
         }},
        {"standin",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           const Writes& writes = GetWrites();
           const Shared pattern = GroupOf(kNewGroup);
           Requests stores;
           OffThread([&] {
             stores = RequestsOf(store, [&] { StoreAll(store, writes.news); });
             Zud::DeleteByPattern(store.holder, Entry(), *pattern);
           });
           bool right = stores.registered.size() == kWrites;
           for (auto _ : state) {
             right = Replay(store, stores, true) && right;
             state.PauseTiming();
             OffThread([&] {
               right = right && store.post_office->Objects().size() == kObjects + kWrites;
               Zud::DeleteByPattern(store.holder, Entry(), *pattern);
             });
             state.ResumeTiming();
           }
           OffThread([&] { right = right && ReportSum(store) == store.all_sum; });
           if (!right) state.SkipWithError("the store does not hold what was written");
         }},
    });

[[maybe_unused]] const bool kDelete = Bench::RegisterCase<Store>(
    "ZudDeleteByPattern", {{"field", &GetStoreForWrites, &WriteUnits}},
    {
        {"module",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           const Writes& writes = GetWrites();
           const Shared pattern = GroupOf(kDeletedGroup);
           bool right = true;
           for (auto _ : state) {
             Zud::DeleteByPattern(store.holder, Entry(), *pattern);
             state.PauseTiming();
             OffThread([&] {
               right = right && store.post_office->Objects().size() == kObjects - kWrites;
               for (const Shared& object : writes.deleted) store.post_office->Put(object);
             });
             state.ResumeTiming();
           }
           OffThread([&] { right = right && ReportSum(store) == store.all_sum; });
           if (!right) state.SkipWithError("the store does not hold what was written");
         }},
        {"sqlite",
         [](benchmark::State& state, const Store& store) {
           const Writes& writes = GetWrites();
           bool right = true;
           for (auto _ : state) {
             right = right && store.table->DeleteGroup(kDeletedGroup) == kWrites;
             state.PauseTiming();
             OffThread([&] { store.table->Insert(writes.deleted_records); });
             state.ResumeTiming();
           }
           OffThread([&] { right = right && store.table->SelectAll().sum == store.all_sum; });
           if (!right) state.SkipWithError("the table does not hold what was written");
         }},
        {"standin",
         [](benchmark::State& state, const Store& store) {
           CrossesThreads(state);
           const Writes& writes = GetWrites();
           const Shared pattern = GroupOf(kDeletedGroup);
           Requests deletes;
           OffThread([&] {
             deletes = RequestsOf(store, [&] { Zud::DeleteByPattern(store.holder, Entry(), *pattern); });
             for (const Shared& object : writes.deleted) store.post_office->Put(object);
           });
           bool right = !deletes.registered.empty();
           for (auto _ : state) {
             right = Replay(store, deletes, false) && right;
             state.PauseTiming();
             OffThread([&] {
               right = right && store.post_office->Objects().size() == kObjects - kWrites;
               for (const Shared& object : writes.deleted) store.post_office->Put(object);
             });
             state.ResumeTiming();
           }
           OffThread([&] { right = right && ReportSum(store) == store.all_sum; });
           if (!right) state.SkipWithError("the store does not hold what was written");
         }},
    });

}  // namespace
