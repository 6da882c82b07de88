// The object-model deserializer: answers a reader from a unit tree in the form that the
// object-model serializer writes.
//
//   std::unique_ptr<Serialization::Deserializer> reader = Lyx::Serialization::CreateDeserializer(unit, 0, factory);
//   Serialization::DeserializationScope root(*reader, Serialization::Key("Root", false));
//   *reader >> plan;
//
// Each key is resolved against the innermost entered node by a step chosen by its name:
// container names require an array, "item" takes the next element, pointer and optional names
// require their marks, "ptr_mark", "ClassID", "is_null" and "is_init" read trait values, and
// every other name is a property of a composite. The tree is only read, never copied, except
// by ReadUnit.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/serialize/lyx_aware_deserializer.h"
#include "enterprise/serialize/key.h"

namespace Lyx {
class CompositeValueHolder;
}  // namespace Lyx

namespace Lyx::Serialization {

// Resolution failures throw a plain Common::Error 0xfa001a whose record also answers "Unit"
// with the printout of the unit where resolution failed (cut after 4 KiB with "..."); a null
// unit to read or to take the version of throws 0xfa001a with "TraceLevel" 1 and no "Unit";
// a value of another kind throws Lyx::ModuleError 0xfa000a. Used by one thread; the root and
// the factory must outlive it.
class LYXDeserializer final : public LyxAwareDeserializer {
 public:
  LYXDeserializer(const View::Unit* root, uint64_t default_version, const Construction::UnitFactory& factory);
  ~LYXDeserializer() override;

  LYXDeserializer& Read(const ::Serialization::Key& key, bool& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, unsigned char& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, Common::Guid& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, Common::Error& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, Common::String& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, unsigned int& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, double& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, unsigned long long& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, int& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, long long& value) override;
  // The text up to its first NUL unit, as UTF-8.
  LYXDeserializer& Read(const ::Serialization::Key& key, std::string& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, short& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, unsigned short& value) override;
  LYXDeserializer& Read(const ::Serialization::Key& key, std::vector<unsigned char>& value) override;
  // A new array holding a copy of the bytes; an empty blob gives null Data and Size 0.
  LYXDeserializer& Read(const ::Serialization::Key& key, ::Serialization::SharedBlob& value) override;
  // "item" while the innermost container node has elements left, "ClassID" once for a
  // polymorphic node, then the node's own key; an empty key when nothing is entered.
  ::Serialization::Key GetNextKey() override;
  // The first key enters the root unit as it is; a failure pushes nothing.
  void EnterNode(const ::Serialization::Key& key) override;
  // Pops the innermost node whatever `key` is; does nothing when nothing is entered.
  void LeaveNode(const ::Serialization::Key& key) override;
  // The qword trait "Version" of the innermost node's unit, else the default version.
  uint64_t GetSubjectVersion() override;
  // False only when the innermost node's unit is a composite without a property of the key's
  // name; the names of the container, pointer, optional and trait steps are left to the read.
  bool HasKey(const ::Serialization::Key& key) override;
  void ReadUnit(const ::Serialization::Key& key, std::unique_ptr<Construction::Unit>& holder) override;
  void ReadUnit(const ::Serialization::Key& key, std::shared_ptr<Construction::Unit>& holder) override;
  void ReadUnit(const ::Serialization::Key& key, std::shared_ptr<const View::Unit>& holder) override;
  const View::Unit* PeekUnit(const ::Serialization::Key& key) override;
  const Construction::UnitFactory& GetUnitFactory() override;

  // One entered node.
  struct Node {
    const View::Unit* unit = nullptr;
    uint64_t cursor = 0;
    uint64_t count = 0;
    ::Serialization::Key key{"", false};
    bool is_polymorph = false;
    bool class_id_offered = false;
    // Its index in the stack, and whether its step named a property: the dotted path of
    // property names in error texts is made from the stack when a text needs it.
    uint32_t depth = 0;
    bool named = false;
    // How many properties were looked up at this node so far, and a hash of the names of the
    // steps down to it: nodes of one place in a record's tree, such as a vector's elements,
    // share it.
    uint32_t lookups = 0;
    uint32_t place = 0;
    // The unit's composite value and, when that is the in-memory one, the holder; cast once,
    // when `cast` is set.
    bool cast = false;
    const View::CompositeValue* composite = nullptr;
    const CompositeValueHolder* holder = nullptr;
    // For a node entered with an optional's name: its flag traits and whether it is marked
    // "IsRecursive", found with its mark in one walk when `marks_known` is set.
    bool marks_known = false;
    bool recursive = false;
    const View::Unit* is_null = nullptr;
    const View::Unit* is_init = nullptr;
  };

 private:
  // The unit `key` names at the innermost node, without entering it; never null.
  const View::Unit& AcquireUnit(const ::Serialization::Key& key);
  template <typename T>
  LYXDeserializer& ReadScalar(const ::Serialization::Key& key, T& value);
  // A deep copy of the unit of `key`, or null for a unit marked "IsEmpty".
  std::unique_ptr<Construction::Unit> CopyUnit(const ::Serialization::Key& key);

  // The property that HasKey found last: the unit and depth of the node it was asked at, the
  // property's name (its text in the tree, else a copy of the key's name) and its value.
  struct Probe {
    const View::Unit* node = nullptr;
    size_t depth = 0;
    const char* text = nullptr;
    std::string name;
    const View::Unit* unit = nullptr;
  };
  // The value HasKey found for `key` when it was asked at the innermost node; else null.
  const View::Unit* TakeProbe(const ::Serialization::Key& key);
  // The value of the property `name` of the unit of `node`; null when it has none. Where the
  // property's name text lives in the tree, `text` (when not null) is pointed at it.
  const View::Unit* FindProperty(Node& node, const std::string& name, const char** text);
  // The innermost entered node; only while one is.
  Node& Back() { return stack_[depth_ - 1]; }
  // The slot of a new innermost node, made when the stack has none spare.
  Node& PushSlot();

  // Readers read the nodes of one place with their fields in the same order, so the n-th
  // property looked up at a node tends to sit where the n-th one sat at the last node of the
  // same place: its index there, tried before a search (kNoIndex: none yet), by a hash of the
  // place and n. Entries that collide only cost their try.
  static constexpr size_t kTrailSize = 1024;
  static constexpr uint16_t kNoIndex = 0xffff;
  std::array<uint16_t, kTrailSize> trail_;

  // The entered nodes are the first depth_; the slots beyond are kept for the next ones, so a
  // node's key is assigned into storage that is already there.
  std::vector<Node> stack_;
  size_t depth_ = 0;
  Probe probe_;
  const View::Unit* root_;
  uint64_t default_version_;
  const Construction::UnitFactory* factory_;
};

// A new LYXDeserializer over `root` (borrowed, may be null) with the default version and the
// factory of ReadUnit's copies.
std::unique_ptr<::Serialization::Deserializer> CreateDeserializer(const View::Unit* root, uint64_t default_version,
                                                                  const Construction::UnitFactory& factory);

}  // namespace Lyx::Serialization
