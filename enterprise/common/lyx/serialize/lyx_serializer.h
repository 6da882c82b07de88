// The object-model serializer: what a writer drives through the serializer interface becomes
// a tree of units in the caller's slot.
//
//   std::unique_ptr<Lyx::Construction::Unit> unit;
//   {
//     std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(factory, unit);
//     serializer->BeginObject(root_key);
//     *serializer << plan;
//     serializer->EndObject(root_key);
//   }  // `unit` holds the plan's unit tree
//
// Objects become composites of their members, or, when their first content is a value under
// an empty name or a reserved object, that content itself (a bridge). Reserved object names
// ("vector", "list", "set", "multimap", "map", "optional_type", "optional", "checked_type",
// "shared_ptr", "auto_ptr", "raw_ptr") make arrays, optional values and pointers. A key's
// non-zero Flags becomes the trait "Version" and its meta-information becomes traits.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/serialize/lyx_aware_serializer.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/serializer.h"

namespace Lyx::Detail {
struct UnitArena;
}  // namespace Lyx::Detail

namespace Lyx::Serialization {
namespace Detail {
class ProcessingNode;
// The unit arena of the tree being made with the in-memory factory: opened once the tree has
// enough units, and owned by the tree's root once the tree is handed over. Only the serializer's
// own making of units and of what they hold takes blocks from it, never outside code.
struct TreeArena {
  TreeArena() = default;
  // Frees an arena whose tree was not handed over; everything made in it is destroyed by then.
  ~TreeArena();
  TreeArena(const TreeArena&) = delete;
  TreeArena& operator=(const TreeArena&) = delete;

  ::Lyx::Detail::UnitArena* arena = nullptr;
  // Units made for the tree while it has no arena.
  size_t units = 0;
  bool enabled = false;
  // Whether a unit of another arena was taken into the tree.
  bool foreign = false;
};
// The kinds of open objects.
enum class NodeKind { kComposite, kBridge, kContainer, kOptional, kSmartPtr, kRawPtr };
inline constexpr size_t kNodeKinds = 6;
}  // namespace Detail

// Failures are thrown as Common::Error 0xfa0019 (an object that ends without a unit, a member
// that an optional value or a raw pointer does not take); errors of the factory pass through.
// Used by one thread. The slot and the factory must outlive the serializer.
class LYXSerializer final : public LyxAwareSerializer {
 public:
  // Does not touch the slot; CreateSerializer empties it first.
  LYXSerializer(const Construction::UnitFactory& factory, std::unique_ptr<Construction::Unit>& slot);
  // Discards the open nodes and whatever they hold; the slot keeps what it was handed.
  ~LYXSerializer() override;

  void Write(const ::Serialization::Key& key, bool value) override;
  void Write(const ::Serialization::Key& key, uint8_t value) override;
  void Write(const ::Serialization::Key& key, const Common::Guid& value) override;
  void Write(const ::Serialization::Key& key, const Common::Error& value) override;
  void Write(const ::Serialization::Key& key, const std::u16string& value) override;
  void Write(const ::Serialization::Key& key, const uint32_t& value) override;
  void Write(const ::Serialization::Key& key, const double& value) override;
  void Write(const ::Serialization::Key& key, const uint64_t& value) override;
  void Write(const ::Serialization::Key& key, const int32_t& value) override;
  void Write(const ::Serialization::Key& key, const int64_t& value) override;
  // The text up to its first NUL, as UTF-16.
  void Write(const ::Serialization::Key& key, const std::string& value) override;
  void Write(const ::Serialization::Key& key, const int16_t& value) override;
  void Write(const ::Serialization::Key& key, const uint16_t& value) override;
  void Write(const ::Serialization::Key& key, const std::vector<uint8_t>& value) override;
  // The first Size bytes of Data.
  void Write(const ::Serialization::Key& key, const ::Serialization::SharedBlob& value) override;
  // Empties `data`.
  void GetData(std::vector<uint8_t>& data) override;
  // An empty blob.
  ::Serialization::SharedBlob GetSharedData() override;
  // The pending key, else the innermost open node's key, else an empty key.
  ::Serialization::Key GetCurrentKey() override;
  void BeginObject(const ::Serialization::Key& key) override;
  // `key` is not looked at. When the outermost object closes, its unit replaces the slot's.
  // A failure leaves the innermost node open.
  void EndObject(const ::Serialization::Key& key) override;
  void SetFlags(uint64_t flags) override;
  uint64_t GetFlags() override;
  void WriteUnit(const ::Serialization::Key& key, const View::Unit* unit) override;
  void TakeUnit(const ::Serialization::Key& key, std::unique_ptr<Construction::Unit> unit) override;
  const Construction::UnitFactory& GetUnitFactory() override;

 private:
  enum class PendingNode { kComposite, kBridge };
  // Pushes the node made from the pending key, when one is pending.
  void OpenPending(PendingNode kind);
  // The parent of a new node: the innermost open node, or the root node.
  Detail::ProcessingNode& Parent();
  // Pushes a node of `kind` for `key`, a kept one where there is one.
  template <typename K>
  void PushNode(Detail::NodeKind kind, K&& key);
  // Gives a written unit its key's traits and hands it to the innermost node or the slot.
  void Hand(const ::Serialization::Key& key, std::unique_ptr<Construction::Unit> unit);
  // Hands the value `value` makes with holder type `H`; for a member of an in-memory composite
  // the unit is made in its property's block.
  template <typename H, typename V, typename Make>
  void HandValue(const ::Serialization::Key& key, const V& value, Make make);
  // A unit the factory's `make()` makes for the tree.
  template <typename Make>
  std::unique_ptr<Construction::Unit> MakeUnit(Make make);
  // The tree whose root is `root` is handed over: the root takes the tree's arena.
  std::unique_ptr<Construction::Unit> Close(std::unique_ptr<Construction::Unit> root) noexcept;

  // First, so that it goes after every node and whatever they hold.
  Detail::TreeArena tree_;
  std::vector<std::unique_ptr<Detail::ProcessingNode>> stack_;
  // Finished nodes by kind, of each at most as many as were open at once.
  std::array<std::vector<std::unique_ptr<Detail::ProcessingNode>>, Detail::kNodeKinds> spare_;
  std::unique_ptr<Detail::ProcessingNode> root_;
  ::Serialization::Key pending_key_;
  bool has_pending_ = false;
  std::unique_ptr<Construction::Unit>* slot_;
  const Construction::UnitFactory* factory_;
  uint64_t flags_ = 0;
  // Whether the factory makes in-memory units.
  bool in_memory_ = false;
};

// Deletes the unit in `slot`, then returns a new LYXSerializer over the factory and the slot.
std::unique_ptr<::Serialization::Serializer> CreateSerializer(const Construction::UnitFactory& factory,
                                                              std::unique_ptr<Construction::Unit>& slot);

namespace Detail {

// Adds the traits of `key` to `unit`: "Version" = qword Flags when Flags is not 0, then one
// trait per entry of TypeInfo, then of FieldInfo (a string unit for "StringValue", a nil unit
// for "NilValue"). An entry of another value kind is reported through the safe assertion and
// adds nothing.
void AddKeyTraits(Construction::Unit& unit, const ::Serialization::Key& key, const Construction::UnitFactory& factory);

}  // namespace Detail
}  // namespace Lyx::Serialization
