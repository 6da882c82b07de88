// Guards with which writers and readers drive the serializers: the flag word of one field,
// one nested object being written and one nested node being read.
//
//   Serialization::FlagsScope flags(serializer, 57);
//   const Serialization::Key key("Options", flags.Flags(), type_info, field_info, false);
//   Serialization::ObjectScope object(serializer, key);
//   serializer << options;
#pragma once
#include <cstdint>

#include "enterprise/serialize/key.h"

namespace Serialization {

class Serializer;
class Deserializer;

// Sets the serializer's flag word to `requested` for the guard's life when `requested` is not
// 0 and differs from the word in force; the destructor puts the previous word back.
class FlagsScope {
 public:
  FlagsScope(Serializer& serializer, uint64_t requested);
  ~FlagsScope();
  FlagsScope(const FlagsScope&) = delete;
  FlagsScope& operator=(const FlagsScope&) = delete;

  bool Changed() const noexcept { return changed_; }
  // What the field's key carries: the requested number when the guard changed the word, else 0.
  uint64_t Flags() const noexcept { return changed_ ? requested_ : 0; }

 private:
  Serializer& serializer_;
  uint64_t requested_;
  uint64_t previous_;
  bool changed_ = false;
};

// BeginObject with its own copy of the key; the destructor, unless End was called, calls
// EndObject with the copy and traces a Common::Error from it at level 4 instead of passing it on.
class ObjectScope {
 public:
  ObjectScope(Serializer& serializer, const Key& key);
  ~ObjectScope();
  ObjectScope(const ObjectScope&) = delete;
  ObjectScope& operator=(const ObjectScope&) = delete;

  // Ends the object now; its failure passes to the caller and the destructor does nothing more.
  void End();

 private:
  Serializer& serializer_;
  Key key_;
  bool done_ = false;
};

// EnterNode with the key; the destructor, unless Leave was called, calls LeaveNode with its
// copy of the key and traces a Common::Error from it at level 4 instead of passing it on.
class DeserializationScope {
 public:
  DeserializationScope(Deserializer& deserializer, const Key& key);
  ~DeserializationScope();
  DeserializationScope(const DeserializationScope&) = delete;
  DeserializationScope& operator=(const DeserializationScope&) = delete;

  // Leaves the node now; its failure passes to the caller and the destructor does nothing more.
  void Leave();

 private:
  Deserializer& deserializer_;
  Key key_;
  bool done_ = false;
};

// ObjectScope over a key that outlives the scope (a writer's key parameter, a static key),
// which it refers to instead of copying.
class BorrowedObjectScope {
 public:
  BorrowedObjectScope(Serializer& serializer, const Key& key);
  ~BorrowedObjectScope();
  BorrowedObjectScope(const BorrowedObjectScope&) = delete;
  BorrowedObjectScope& operator=(const BorrowedObjectScope&) = delete;

 private:
  Serializer& serializer_;
  const Key& key_;
};

// DeserializationScope over a key that outlives the scope, which it refers to instead of
// copying.
class BorrowedDeserializationScope {
 public:
  BorrowedDeserializationScope(Deserializer& deserializer, const Key& key);
  ~BorrowedDeserializationScope();
  BorrowedDeserializationScope(const BorrowedDeserializationScope&) = delete;
  BorrowedDeserializationScope& operator=(const BorrowedDeserializationScope&) = delete;

 private:
  Deserializer& deserializer_;
  const Key& key_;
};

}  // namespace Serialization
