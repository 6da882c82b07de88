// Chains of composites deeper than the stack holds for the recursive destruction of units:
// built in a loop, deleted on a thread of their own with a large stack.
//
//   const DeepTree chain(NestedChain(100000, DWord(1)));
//   EXPECT_THROW(Lyx::Util::Diff(*chain, *chain, Factory()), Lyx::ModuleError);
#pragma once
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <utility>

#include "tests/enterprise/common/lyx/unit_maker.h"

namespace LyxTest {

// A chain of `levels` composites, each the property "a" of the one above, down to `leaf`.
inline UnitPtr NestedChain(size_t levels, UnitPtr leaf) {
  UnitPtr unit = std::move(leaf);
  for (size_t level = 1; level < levels; ++level) unit = Composite(Prop("a", std::move(unit)));
  return unit;
}

// Owns a unit tree and deletes it on a thread with a stack of 1 GiB (reserved, touched only as
// deep as the destruction goes), so that a sanitizer build's frames fit too.
class DeepTree {
 public:
  explicit DeepTree(UnitPtr unit) : unit_(std::move(unit)) {}
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;
  ~DeepTree() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t{1} << 30);
    pthread_t thread;
    auto* held = new UnitPtr(std::move(unit_));
    const int created = pthread_create(
        &thread, &attributes,
        [](void* unit) -> void* {
          delete static_cast<UnitPtr*>(unit);
          return nullptr;
        },
        held);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
      ADD_FAILURE() << "no thread to delete a deep tree on: " << created;
      return;  // left undeleted: on this thread the deletion would overflow the stack
    }
    pthread_join(thread, nullptr);
  }

  const Lyx::Construction::Unit& operator*() const { return *unit_; }

 private:
  UnitPtr unit_;
};

}  // namespace LyxTest
