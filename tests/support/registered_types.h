// Checks that data classes are in the type registry under their names with their builders.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

#include "enterprise/common/lyx/type_registry.h"

namespace TestSupport {

struct RegisteredType {
  const char* name;
  Lyx::DeclarationBuilder builder;
};

inline void ExpectRegistered(std::initializer_list<RegisteredType> expected) {
  const Lyx::RegisteredTypes types = Lyx::GetRegisteredTypes();
  for (const RegisteredType& type : expected) {
    SCOPED_TRACE(type.name);
    const auto found = types.find(Lyx::MakeTypeName(type.name));
    ASSERT_NE(found, types.end());
    EXPECT_EQ(found->second, type.builder);
  }
}

}  // namespace TestSupport
