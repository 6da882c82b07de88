// Checks a group's type records: each holds one "Is" trait, a text naming the type expected at
// its place.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "enterprise/serialize/meta_info.h"

// `names` without `prefix`; a name that already holds "::" is taken whole.
template <typename Names>
void ExpectIsRecords(std::span<const Serialization::MetaInfo> records, std::string_view prefix, const Names& names) {
  ASSERT_EQ(records.size(), std::size(names));
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string_view given = names[i];
    const std::string name =
        given.find("::") == std::string_view::npos ? std::string(prefix) + std::string(given) : std::string(given);
    SCOPED_TRACE(name);
    ASSERT_NE(records[i], nullptr);
    ASSERT_EQ(records[i]->size(), 1u);
    EXPECT_STREQ(records[i]->at(0).Name, "Is");
    EXPECT_STREQ(records[i]->at(0).ValueKind, "StringValue");
    EXPECT_EQ(records[i]->at(0).Value, name);
  }
}
