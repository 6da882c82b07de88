// Diff and merge of the plan trees and a copy with 1% of their scalar values changed, against
// nlohmann::json's JSON Patch diff and patch of the JSON twins; also each step alone.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_registry.h"
#include "bench/diff_merge_peer.h"
#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/strings/utf8.h"

namespace {

using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

// The JSON twin of a unit, in the form of the benchmark trees: a trait is a key "@name" of the
// unit's object, and a value with traits becomes an object holding it under "value".
class JsonWriter {
 public:
  void Visit(const Lyx::View::NilValue&) { value = nullptr; }
  template <typename T>
  void Visit(const Lyx::View::ScalarValue<T>& v) {
    // The stored type decides the JSON kind: a bool becomes a JSON boolean, and an integer or a
    // double becomes a number.
    value = v.Get();
  }
  // A binary value is compared and replaced as a whole by JSON Patch, whereas an array of numbers
  // would be diffed byte by byte.
  void Visit(const Lyx::View::ComplexValue<Lyx::ByteArray>& v) { value = nlohmann::json::binary(v.Get()); }
  void Visit(const Lyx::View::ComplexValue<Common::Guid>& v) {
    // The 16 bytes are copied because json::binary takes the library's own container, a
    // std::vector<uint8_t>.
    const auto& bytes = v.Get().Bytes();
    value = nlohmann::json::binary(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  void Visit(const Lyx::View::ComplexValue<Common::String>& v) { value = ConvertToUtf8(v.Get()); }
  // Only the code goes into the twin, so two errors that differ in anything else get equal JSON.
  void Visit(const Lyx::View::ComplexValue<Common::Error>& v) { value = v.Get().GetCode(); }
  void Visit(const Lyx::View::ArrayValue& v);
  void Visit(const Lyx::View::CompositeValue& v);

  // Filled by Visit and moved out by ToJson, so one writer serves one unit.
  nlohmann::json value;
};

// Converts the value first and the traits after it, since the traits need to know whether the
// value is already an object. A scalar 5 with a trait "a" of value 7 gives {"value": 5, "@a": 7};
// a composite value simply gains the key "@a". Nested units come back here through the array and
// composite overloads of Visit.
nlohmann::json ToJson(const Lyx::View::Unit& unit) {
  JsonWriter writer;
  Lyx::View::Detail::UnitVisitorAdaptor<JsonWriter> reader(writer);
  unit.Accept(reader);
  struct Traits final : Lyx::ItemProcessor<const Lyx::View::Trait> {
    bool Process(const Lyx::View::Trait& trait) override {
      // Wraps at most once per unit: after the first trait the value is an object, so later traits
      // only add their key.
      if (!value->is_object()) *value = nlohmann::json::object({{"value", std::move(*value)}});
      (*value)["@" + std::string(trait.GetName().GetView())] = ToJson(trait.GetValue());
      return false;
    }
    nlohmann::json* value = nullptr;
  } traits;
  // Has to be set before ForEach, as Process dereferences the pointer without a check.
  traits.value = &writer.value;
  unit.GetTraits().ForEach(traits);
  // The value is a member of a local, so a plain return would copy it, and the whole subtree with
  // it, at every level of the recursion.
  return std::move(writer.value);
}

void JsonWriter::Visit(const Lyx::View::ArrayValue& v) {
  struct Elements final : Lyx::ItemProcessor<const Lyx::View::Unit> {
    bool Process(const Lyx::View::Unit& element) override {
      array.push_back(ToJson(element));
      return false;
    }
    // Starts as an array, so that an array value without elements becomes [] and not null.
    nlohmann::json array = nlohmann::json::array();
  } elements;
  v.ForEach(elements);
  value = std::move(elements.array);
}

void JsonWriter::Visit(const Lyx::View::CompositeValue& v) {
  struct Properties final : Lyx::ItemProcessor<const Lyx::View::Property> {
    bool Process(const Lyx::View::Property& property) override {
      // The default nlohmann::json keeps its keys sorted, so the order of the properties is lost
      // in the twin and plays no part when twins are compared.
      object[property.GetName().GetText()] = ToJson(property.GetValue());
      return false;
    }
    // Starts as an object, so an empty composite becomes {} and its traits are added directly
    // instead of under a "value" wrapper.
    nlohmann::json object = nlohmann::json::object();
  } properties;
  v.ForEach(properties);
  value = std::move(properties.object);
}

// The units of properties and elements that hold a scalar, a string or a GUID, in tree order;
// trait values are left aside.
class ScalarCollector final : public Lyx::ItemProcessor<Lyx::Construction::Unit>,
                              public Lyx::ItemProcessor<Lyx::Construction::Property> {
 public:
  // Records the unit before descending, which gives the tree order. The root is tested too, so a
  // tree that is a single scalar yields one entry.
  bool Process(Lyx::Construction::Unit& unit) override {
    const uint32_t kind = Lyx::Util::GetValueTypeIndex(unit);
    // The range relies on the order of the ValueTypeIndex constants. Every kind let through here
    // needs an overload in ValueChanger that alters it; one that fell to the empty Visit would
    // count as a change and stay as it was.
    if (kind >= Lyx::IndexOf(Lyx::ValueTypeIndex::kBoolean) && kind <= Lyx::IndexOf(Lyx::ValueTypeIndex::kString) &&
        kind != Lyx::IndexOf(Lyx::ValueTypeIndex::kBlob)) {
      scalars.push_back(&unit);
    }
    Lyx::Construction::Detail::UnitVisitorAdaptor<ScalarCollector> builder(*this);
    unit.Accept(builder);
    return false;
  }
  bool Process(Lyx::Construction::Property& property) override { return Process(property.GetValue()); }
  void Visit(Lyx::Construction::ArrayValue& v) {
    // The collector has two ItemProcessor bases; the cast picks the one that receives elements.
    v.ForEach(static_cast<Lyx::ItemProcessor<Lyx::Construction::Unit>&>(*this));
  }
  void Visit(Lyx::Construction::CompositeValue& v) {
    v.ForEach(static_cast<Lyx::ItemProcessor<Lyx::Construction::Property>&>(*this));
  }
  // Values without children end the walk here; the non-template overloads win for arrays and
  // composites.
  template <typename V>
  void Visit(V&) {}

  // Borrowed pointers into the tree that was walked. They hold as long as that tree lives and its
  // units are changed in place, not replaced.
  std::vector<Lyx::Construction::Unit*> scalars;
};

// Changes a value in place to another value of the same kind.
struct ValueChanger {
  // Needs its own overload: in the template below, true + 1 is 2, which casts back to true and
  // changes nothing.
  void Visit(Lyx::Construction::ScalarValue<bool>& v) { v.Set(!v.Get()); }
  void Visit(Lyx::Construction::ScalarValue<double>& v) { v.Set(v.Get() + 0.5); }
  template <typename T>
  void Visit(Lyx::Construction::ScalarValue<T>& v) {
    // For a T narrower than int the sum is an int, and the cast brings it back: a uint8_t of 255
    // becomes 0, still another value.
    v.Set(static_cast<T>(v.Get() + 1));
  }
  // Appending works for an empty string as well, which becomes "~".
  void Visit(Lyx::Construction::ComplexValue<Common::String>& v) { v.Set(v.Get() + u"~"); }
  void Visit(Lyx::Construction::ComplexValue<Common::Guid>& v) {
    std::array<uint8_t, 16> bytes = v.Get().Bytes();
    // XOR with a nonzero constant alters the last byte whatever it held. A second visit would
    // restore the GUID, so each unit may be visited only once.
    bytes[15] ^= 0x5a;
    v.Set(Common::Guid::FromBytes(std::span<const uint8_t, 16>(bytes)));
  }
  template <typename V>
  void Visit(V&) {}
};

// The units of a tree, trait values included.
class UnitCounter final : public Lyx::ItemProcessor<const Lyx::View::Unit>,
                          public Lyx::ItemProcessor<const Lyx::View::Property>,
                          public Lyx::ItemProcessor<const Lyx::View::Trait> {
 public:
  // Counts the unit, then its traits, then its children. A composite with two scalar properties,
  // one of them carrying a scalar trait, counts 1 + 2 + 1 = 4.
  bool Process(const Lyx::View::Unit& unit) override {
    ++count;
    unit.GetTraits().ForEach(*this);
    Lyx::View::Detail::UnitVisitorAdaptor<UnitCounter> reader(*this);
    unit.Accept(reader);
    return false;
  }
  bool Process(const Lyx::View::Property& property) override { return Process(property.GetValue()); }
  bool Process(const Lyx::View::Trait& trait) override { return Process(trait.GetValue()); }
  void Visit(const Lyx::View::ArrayValue& v) {
    v.ForEach(static_cast<Lyx::ItemProcessor<const Lyx::View::Unit>&>(*this));
  }
  void Visit(const Lyx::View::CompositeValue& v) {
    v.ForEach(static_cast<Lyx::ItemProcessor<const Lyx::View::Property>&>(*this));
  }
  template <typename V>
  void Visit(const V&) {}

  size_t count = 0;
};

struct EditedTree {
  // Not owned; the tree must outlive this struct, because the benchmark loops read it through the
  // pointer.
  const Bench::Trees* trees = nullptr;
  UnitPtr changed;  // a copy of the tree with 1% of its scalar values changed
  UnitPtr diff;     // Diff(tree, changed)
  nlohmann::json json_changed;
  nlohmann::json patch;  // json::diff(json, json_changed)
  size_t changes = 0;
  size_t diff_units = 0;
  // Both merges give the changed tree, and the JSON twins are those of the units.
  bool agree = false;
};

// The order of steps matters: the copy is altered first, and the diff, the JSON twin and the patch
// are then taken from the altered copy. All of it happens once per tree, outside the timed loops.
EditedTree Edit(const Bench::Trees& trees) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  EditedTree edited;
  edited.trees = &trees;
  // The edits go to a copy because the original stays the base of both diffs and the target of
  // both merges.
  edited.changed = Lyx::Util::Copy(*trees.unit, factory);
  ScalarCollector collector;
  collector.Process(*edited.changed);
  // A seeded choice spread over the whole tree.
  std::vector<size_t> order(collector.scalars.size());
  // Shuffling the indices 0 to n-1 and taking the first few picks distinct units, so no value is
  // changed twice. The fixed seed repeats the choice from run to run.
  std::iota(order.begin(), order.end(), size_t{0});
  std::shuffle(order.begin(), order.end(), std::mt19937(20261226));
  // Integer division: 2,550 values give 25 changes, while 60 give 0, raised to 1. The tree
  // therefore needs at least one collected value.
  edited.changes = std::max<size_t>(1, order.size() / 100);
  ValueChanger changer;
  Lyx::Construction::Detail::UnitVisitorAdaptor<ValueChanger> builder(changer);
  for (size_t i = 0; i < edited.changes; ++i) collector.scalars[order[i]]->Accept(builder);

  edited.diff = Lyx::Util::Diff(*trees.unit, *edited.changed, factory);
  UnitCounter counter;
  counter.Process(*edited.diff);
  edited.diff_units = counter.count;
  edited.json_changed = ToJson(*edited.changed);
  edited.patch = Bench::DiffMergePeer::Diff(trees.json, edited.json_changed);
  // The first test ties the units to the given JSON, so both sides work on the same data. The
  // third makes sure the edits had an effect; without it an empty diff could pass the merge test.
  edited.agree = ToJson(*trees.unit) == trees.json &&
                 Lyx::Util::UnitsEqual(*Lyx::Util::Merge(*trees.unit, *edited.diff, factory), *edited.changed) &&
                 !Lyx::Util::UnitsEqual(*trees.unit, *edited.changed) &&
                 Bench::DiffMergePeer::Patch(trees.json, edited.patch) == edited.json_changed;
  return edited;
}

const EditedTree& PlanEdited() {
  // Built on the first call and kept until the program ends, so the cases for this tree share one
  // edit and the reference stays valid.
  static const EditedTree edited = Edit(Bench::PlanTree());
  return edited;
}

const EditedTree& LargeEdited() {
  static const EditedTree edited = Edit(Bench::LargeTree());
  return edited;
}

// Defined ahead of the RegisterCase calls, which read it during static initialization; within one
// source file that runs from top to bottom. The size given is the unit count of the unedited tree,
// not the number of changes.
const std::vector<Bench::DataSet<EditedTree>> kDataSets = {
    {"plan", &PlanEdited, [](const EditedTree& e) { return e.trees->unit_count; }},
    {"large", &LargeEdited, [](const EditedTree& e) { return e.trees->unit_count; }},
};

// Stops the case when the results disagree; reports the number of changed values and the sizes
// of the two diffs.
bool Ready(benchmark::State& state, const EditedTree& edited) {
  state.counters["changes"] = static_cast<double>(edited.changes);
  state.counters["diff_units"] = static_cast<double>(edited.diff_units);
  state.counters["patch_ops"] = static_cast<double>(edited.patch.size());
  // SkipWithError does not leave the calling function, so the callers have to return when this
  // gives false.
  if (!edited.agree) state.SkipWithError("the merged results differ from the changed tree");
  return edited.agree;
}

[[maybe_unused]] const bool kDiffMerge = Bench::RegisterCase<EditedTree>(
    "DiffMerge", kDataSets,
    {
        {"lyx",
         [](benchmark::State& state, const EditedTree& e) {
           if (!Ready(state, e)) return;
           const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
           for (auto _ : state) {
             // Diff and merged tree are both destroyed inside the loop, so the time includes
             // freeing them.
             const UnitPtr diff = Lyx::Util::Diff(*e.trees->unit, *e.changed, factory);
             const UnitPtr merged = Lyx::Util::Merge(*e.trees->unit, *diff, factory);
             benchmark::DoNotOptimize(merged.get());
           }
         }},
        {"nlohmann",
         [](benchmark::State& state, const EditedTree& e) {
           if (!Ready(state, e)) return;
           for (auto _ : state) {
             const nlohmann::json patch = Bench::DiffMergePeer::Diff(e.trees->json, e.json_changed);
             nlohmann::json merged = Bench::DiffMergePeer::Patch(e.trees->json, patch);
             benchmark::DoNotOptimize(&merged);
           }
         }},
    });

[[maybe_unused]] const bool kDiff = Bench::RegisterCase<EditedTree>(
    "Diff", kDataSets,
    {
        {"lyx",
         [](benchmark::State& state, const EditedTree& e) {
           if (!Ready(state, e)) return;
           const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
           for (auto _ : state) {
             const UnitPtr diff = Lyx::Util::Diff(*e.trees->unit, *e.changed, factory);
             benchmark::DoNotOptimize(diff.get());
           }
         }},
        {"nlohmann",
         [](benchmark::State& state, const EditedTree& e) {
           if (!Ready(state, e)) return;
           for (auto _ : state) {
             nlohmann::json patch = Bench::DiffMergePeer::Diff(e.trees->json, e.json_changed);
             benchmark::DoNotOptimize(&patch);
           }
         }},
    });

// Uses the diff and the patch prepared by Edit, so only applying them is timed.
[[maybe_unused]] const bool kMerge = Bench::RegisterCase<EditedTree>(
    "Merge", kDataSets,
    {
        {"lyx",
         [](benchmark::State& state, const EditedTree& e) {
           if (!Ready(state, e)) return;
           const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
           for (auto _ : state) {
             const UnitPtr merged = Lyx::Util::Merge(*e.trees->unit, *e.diff, factory);
             benchmark::DoNotOptimize(merged.get());
           }
         }},
        {"nlohmann",
         [](benchmark::State& state, const EditedTree& e) {
           if (!Ready(state, e)) return;
           for (auto _ : state) {
             nlohmann::json merged = Bench::DiffMergePeer::Patch(e.trees->json, e.patch);
             benchmark::DoNotOptimize(&merged);
           }
         }},
    });

}  // namespace
