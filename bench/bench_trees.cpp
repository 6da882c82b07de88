// The trees the benchmarks run on.
#include "bench/bench_trees.h"

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/heap_in_use.h"
#include "bench/peer_libraries/unit_tree_peers.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"

namespace Bench {
namespace {

// One unit of the data, before it is put into a model.
struct Node {
  // The kind decides which payload field below is read; kDWord and kQWord share `number`, and kNil
  // reads none of them.
  enum class Kind { kNil, kBool, kDWord, kQWord, kSQWord, kDouble, kString, kGuid, kArray, kComposite };
  Kind kind = Kind::kNil;
  bool flag = false;
  uint64_t number = 0;
  int64_t signed_number = 0;
  double real = 0;
  std::string text;
  std::array<uint8_t, 16> guid{};
  // Names are literals, as in the code that declares data objects.
  std::vector<std::pair<Lyx::StaticName, Node>> properties;  // sorted by name
  // Filled only for kArray, as `properties` is only for kComposite; ToUnit relies on this.
  std::vector<Node> elements;
  std::vector<std::pair<Lyx::StaticName, Node>> traits;  // sorted by name, one or two
};

// A fixed pseudo-random sequence, so every run measures the same data.
class Sequence {
 public:
  // A linear congruential step modulo 2^64, where unsigned overflow simply wraps. The low bits of
  // such a generator repeat quickly (the lowest one just alternates), so 17 of them are dropped
  // before callers take small remainders. What is left is below 2^47, enough for the 2^40 range of
  // the sizes.
  uint64_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return state_ >> 17;
  }

 private:
  // Fixed start value. Each call of Plan makes its own Sequence, so trees of the same size come
  // out equal whatever was built before.
  uint64_t state_ = 0x9e3779b97f4a7c15ull;
};

Node Leaf(Node::Kind kind) {
  Node node;
  node.kind = kind;
  return node;
}

Node Text(std::string text) {
  Node node = Leaf(Node::Kind::kString);
  node.text = std::move(text);
  return node;
}

// One or two traits: a flag, and for every other unit a short class or state text.
Node Traited(Node node, Sequence& sequence, const char* class_name) {
  if (class_name != nullptr) {
    // "Is" comes before "Version", and "Nil" before "State" below, which keeps the traits sorted
    // by name.
    node.traits.emplace_back("Is", Text(class_name));
    // Each call draws exactly one number here or in the branch below, so the number of draws does
    // not depend on the class name.
    if (sequence.Next() % 2 == 0)
      node.traits.emplace_back("Version", [] {
        Node v = Leaf(Node::Kind::kDWord);
        v.number = 3;
        return v;
      }());
    return node;
  }
  node.traits.emplace_back("Nil", Leaf(Node::Kind::kNil));
  if (sequence.Next() % 2 == 0) node.traits.emplace_back("State", Text("set"));
  return node;
}

Node Guid(Sequence& sequence) {
  Node node = Leaf(Node::Kind::kGuid);
  // Takes one draw per byte and keeps its low 8 bits, so a guid uses up 16 draws.
  for (uint8_t& b : node.guid) b = static_cast<uint8_t>(sequence.Next());
  return node;
}

// Builds one array item from the sequence and its index. The order of the calls fixes which draw
// goes where, so moving a line changes the data of this item and of all that follow. Properties
// must be appended in name order, since nothing sorts them later.
Node Item(Sequence& sequence, size_t index) {
  Node options = Leaf(Node::Kind::kComposite);
  Node compress = Leaf(Node::Kind::kBool);
  compress.flag = index % 3 == 0;
  Node level = Leaf(Node::Kind::kDWord);
  level.number = sequence.Next() % 10;
  options.properties.emplace_back("Compress", Traited(std::move(compress), sequence, nullptr));
  options.properties.emplace_back("Level", Traited(std::move(level), sequence, nullptr));

  Node item = Leaf(Node::Kind::kComposite);
  Node size = Leaf(Node::Kind::kQWord);
  // Sizes stay below 2^40, yet most need more than 32 bits and so really use the QWord.
  size.number = sequence.Next() % (1ull << 40);
  Node modified = Leaf(Node::Kind::kSQWord);
  modified.signed_number = 1700000000 + static_cast<int64_t>(sequence.Next() % 100000000);
  Node weight = Leaf(Node::Kind::kDouble);
  weight.real = static_cast<double>(sequence.Next() % 1000) / 7.0;
  item.properties.emplace_back("Id", Traited(Guid(sequence), sequence, nullptr));
  item.properties.emplace_back("Modified", Traited(std::move(modified), sequence, nullptr));
  item.properties.emplace_back("Options", Traited(std::move(options), sequence, "ItemOptions"));
  // Index 20 gives "/srv/data/volume3/folder20/file.dat"; the folder number makes each path
  // distinct.
  item.properties.emplace_back("Path", Traited(Text("/srv/data/volume" + std::to_string(index % 17) + "/folder" +
                                                    std::to_string(index) + "/file.dat"),
                                               sequence, nullptr));
  item.properties.emplace_back("Size", Traited(std::move(size), sequence, nullptr));
  item.properties.emplace_back("Weight", Traited(std::move(weight), sequence, nullptr));
  return Traited(std::move(item), sequence, "BackupItem");
}

// Builds the whole data tree for `items` array elements. The schedule's fields and then the items
// draw first from the sequence, so the first 90 items of Plan(9000) equal those of Plan(90); the
// plan's own id is drawn after the items and differs with the size.
Node Plan(size_t items) {
  Sequence sequence;
  Node schedule = Leaf(Node::Kind::kComposite);
  Node enabled = Leaf(Node::Kind::kBool);
  enabled.flag = true;
  Node interval = Leaf(Node::Kind::kDWord);
  interval.number = 86400;
  Node start = Leaf(Node::Kind::kSQWord);
  start.signed_number = 1700000000;
  schedule.properties.emplace_back("Enabled", Traited(std::move(enabled), sequence, nullptr));
  schedule.properties.emplace_back("Interval", Traited(std::move(interval), sequence, nullptr));
  schedule.properties.emplace_back("Start", Traited(std::move(start), sequence, nullptr));

  Node list = Leaf(Node::Kind::kArray);
  for (size_t i = 0; i < items; ++i) list.elements.push_back(Item(sequence, i));

  Node plan = Leaf(Node::Kind::kComposite);
  plan.properties.emplace_back("Id", Traited(Guid(sequence), sequence, nullptr));
  plan.properties.emplace_back("Items", Traited(std::move(list), sequence, nullptr));
  plan.properties.emplace_back("Name", Traited(Text("Nightly backup of the file servers"), sequence, nullptr));
  plan.properties.emplace_back("Schedule", Traited(std::move(schedule), sequence, "Schedule"));
  return Traited(std::move(plan), sequence, "BackupPlan");
}

// Counts the node itself and everything below it, trait values included. An item has 9 nodes
// outside its traits, each with one or two traits, so it counts 18 to 27; the plan around the
// items adds 16 to 24. With 90 items that makes between 1636 and 2454.
size_t CountUnits(const Node& node) {
  size_t count = 1;
  for (const auto& [name, value] : node.properties) count += CountUnits(value);
  for (const Node& element : node.elements) count += CountUnits(element);
  for (const auto& [name, value] : node.traits) count += CountUnits(value);
  return count;
}

// Finds out whether a unit is a container. Overload resolution prefers the two exact overloads to
// the template, so for any other value both pointers stay null. The pointers refer into the
// visited unit and do not own it.
struct ContainerCast {
  template <typename V>
  void Visit(V&) {}
  void Visit(Lyx::Construction::ArrayValue& v) { array = &v; }
  void Visit(Lyx::Construction::CompositeValue& v) { composite = &v; }
  Lyx::Construction::ArrayValue* array = nullptr;
  Lyx::Construction::CompositeValue* composite = nullptr;
};

// Builds the unit for the node's own value first, then recurses into its elements, properties and
// traits and hands each finished child to its parent. The caller owns the result.
std::unique_ptr<Lyx::Construction::Unit> ToUnit(const Node& node, const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> unit;
  switch (node.kind) {
    case Node::Kind::kNil:
      unit = factory.CreateNil();
      break;
    case Node::Kind::kBool:
      unit = factory.CreateBoolean(node.flag);
      break;
    case Node::Kind::kDWord:
      // The narrowing loses nothing, as the DWord values made above are at most 86400.
      unit = factory.CreateDWord(static_cast<unsigned int>(node.number));
      break;
    case Node::Kind::kQWord:
      unit = factory.CreateQWord(node.number);
      break;
    case Node::Kind::kSQWord:
      unit = factory.CreateSQWord(node.signed_number);
      break;
    case Node::Kind::kDouble:
      unit = factory.CreateDouble(node.real);
      break;
    case Node::Kind::kString:
      // Copies char by char without decoding UTF-8, which is enough because all the texts above
      // are ASCII.
      unit = factory.CreateString(Common::String(node.text.begin(), node.text.end()));
      break;
    case Node::Kind::kGuid:
      unit = factory.CreateGuid(Common::Guid::FromBytes(std::span<const uint8_t, 16>(node.guid.data(), 16)));
      break;
    case Node::Kind::kArray:
      unit = factory.CreateArray();
      break;
    case Node::Kind::kComposite:
      unit = factory.CreateComposite();
      break;
  }
  ContainerCast cast;
  Lyx::Construction::Detail::UnitVisitorAdaptor<ContainerCast> builder(cast);
  // Must come before the loops below, which go through the pointers it sets. Only arrays have
  // elements and only composites have properties, so the pointer each loop uses is set whenever
  // that loop has work.
  unit->Accept(builder);
  for (const Node& element : node.elements) cast.array->PushBack(ToUnit(element, factory));
  for (const auto& [name, value] : node.properties) {
    cast.composite->Set(factory.CreateProperty(name, ToUnit(value, factory)));
  }
  for (const auto& [name, value] : node.traits) {
    unit->GetTraits().Add(factory.CreateTrait(name, ToUnit(value, factory)));
  }
  return unit;
}

// Mirrors ToUnit for JSON: the value by kind first, then the traits as extra keys.
nlohmann::json ToJson(const Node& node) {
  nlohmann::json value;
  switch (node.kind) {
    case Node::Kind::kNil:
      value = nullptr;
      break;
    case Node::Kind::kBool:
      value = node.flag;
      break;
    case Node::Kind::kDWord:
    case Node::Kind::kQWord:
      value = node.number;
      break;
    case Node::Kind::kSQWord:
      value = node.signed_number;
      break;
    case Node::Kind::kDouble:
      value = node.real;
      break;
    case Node::Kind::kString:
      value = node.text;
      break;
    case Node::Kind::kGuid:
      // Kept as binary rather than text, so to_msgpack writes the 16 bytes as a msgpack bin value.
      value = nlohmann::json::binary(std::vector<uint8_t>(node.guid.begin(), node.guid.end()));
      break;
    case Node::Kind::kArray:
      value = nlohmann::json::array();
      for (const Node& element : node.elements) value.push_back(ToJson(element));
      break;
    case Node::Kind::kComposite:
      value = nlohmann::json::object();
      for (const auto& [name, property] : node.properties) value[name.GetText()] = ToJson(property);
      break;
  }
  // Trait values carry no traits of their own, so they stay plain values.
  if (node.traits.empty()) return value;
  // A DWord 7 with both traits becomes {"@Nil": null, "@State": "set", "value": 7}. A composite is
  // an object already and takes the "@" keys beside its own, which cannot clash because no
  // property name starts with "@".
  if (!value.is_object()) value = nlohmann::json::object({{"value", std::move(value)}});
  for (const auto& [name, trait] : node.traits) value["@" + std::string(name.GetView())] = ToJson(trait);
  return value;
}

// Builds each model from one Node tree, then measures the heap use of each. The order matters: the
// units are read from `byte_form`, and the msgpack object comes from the finished JSON.
Trees Make(size_t items) {
  const Node plan = Plan(items);
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  Trees trees;
  trees.unit = ToUnit(plan, factory);
  trees.unit_twin = ToUnit(plan, factory);
  trees.unit_count = CountUnits(plan);
  Lyx::Util::UnitToBinary(*trees.unit, trees.byte_form);
  trees.read_unit = Lyx::Util::UnitFromBinary(trees.byte_form, factory);
  trees.read_unit_twin = Lyx::Util::UnitFromBinary(trees.byte_form, factory);
  trees.json = ToJson(plan);
  trees.json_twin = ToJson(plan);
  const std::vector<uint8_t> packed = nlohmann::json::to_msgpack(trees.json);
  // The callback returns false so that msgpack copies strings and binaries into the object's zone.
  // References into `packed` would dangle once this function returns.
  trees.message = msgpack::unpack(reinterpret_cast<const char*>(packed.data()), packed.size(),
                                  [](msgpack::type::object_type, std::size_t, void*) { return false; });
  MsgpackPeer::Pack(trees.message.get(), trees.message_bytes);

  // Each tree is made twice and measured the second time, once the C allocator has seen such
  // blocks come and go.
  const double units = static_cast<double>(trees.unit_count);
  for (int round = 0; round < 2; ++round) {
    // On a thread of its own, whose chunk pool is empty: every chunk the tree needs is counted.
    std::thread([&] {
      // Taken inside the thread, so the cost of starting it is not counted. The figure is read
      // while `read` is still alive, and the join at once keeps the captured references valid.
      const size_t before = HeapInUse();
      const std::unique_ptr<Lyx::Construction::Unit> read = Lyx::Util::UnitFromBinary(trees.byte_form, factory);
      trees.unit_bytes_per_unit = static_cast<double>(HeapInUse() - before) / units;
    }).join();
    size_t before = HeapInUse();
    {
      // Copying a json value is deep, so this allocates every node and string anew. The block
      // frees the copy before msgpack is measured.
      const nlohmann::json copy = trees.json;
      trees.json_bytes_per_unit = static_cast<double>(HeapInUse() - before) / units;
    }
    before = HeapInUse();
    {
      // Unpacked with copying as above, so the string bytes count towards msgpack's tree just as
      // they do for the others.
      const msgpack::object_handle unpacked =
          msgpack::unpack(trees.message_bytes.data(), trees.message_bytes.size(),
                          [](msgpack::type::object_type, std::size_t, void*) { return false; });
      trees.message_bytes_per_unit = static_cast<double>(HeapInUse() - before) / units;
    }
  }
  return trees;
}

}  // namespace

// Built on the first call and kept until the program ends. Later calls return the same object, as
// DataSet::get requires, so a run that uses no case on this tree never pays for it.
const Trees& PlanTree() {
  static const Trees trees = Make(90);
  return trees;
}

const Trees& LargeTree() {
  // A hundred times the items of the plan tree; built on first use too, which matters more at this
  // size.
  static const Trees trees = Make(9000);
  return trees;
}

}  // namespace Bench
