// Chains of units far deeper than a thread's stack could hold one call frame per level, and a
// thread with a small stack to walk them on.
//
//   const UnitPtr chain = NestedChain(100000, DWord(1));
//   OnSmallStack([&] { EXPECT_TRUE(Lyx::Util::UnitsEqual(*chain, *chain)); });
#pragma once
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

#include "tests/enterprise/common/lyx/unit_maker.h"

namespace LyxTest {

// A chain of `levels` composites, each the property "a" of the one above, down to `leaf`.
inline UnitPtr NestedChain(size_t levels, UnitPtr leaf) {
  UnitPtr unit = std::move(leaf);
  for (size_t level = 1; level < levels; ++level) unit = Composite(Prop("a", std::move(unit)));
  return unit;
}

// Runs `body` on a thread of its own with a stack of 256 KiB; an exception out of it is a
// test failure.
inline void OnSmallStack(const std::function<void()>& body) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, size_t{256} * 1024), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    try {
      (*static_cast<const std::function<void()>*>(argument))();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "thrown on the small stack: " << e.what();
    } catch (...) {
      ADD_FAILURE() << "thrown on the small stack";
    }
    return nullptr;
  };
  const int created = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body));
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(created, 0);
  pthread_join(thread, nullptr);
}

}  // namespace LyxTest
