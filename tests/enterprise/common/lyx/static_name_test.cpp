// Names of traits and properties: hash, copy rules and byte order.
#include "enterprise/common/lyx/static_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace Lyx {
namespace {

// The bytes are a std::string so that a case can contain NUL bytes; its size, not a terminator,
// gives the length of the range.
struct HashCase {
  const char* label;
  std::string bytes;
  uint64_t hash;
};

TEST(StaticName, HashesKnownRanges) {
  // Worked out from h ^= (h << 6) + (h >> 2) + 0x9e3779b9 + byte.
  const HashCase cases[] = {
      {"empty range", std::string(), 0},
      {"single NUL", std::string(1, '\0'), 0x9e3779b9},
      {"abc and its NUL", std::string("abc", 4), 0x28253ca30c4ac},
      {"byte 0x80 counts as 128", std::string(1, '\x80'), 0x9e377a39},
      {"bytes ff 01", std::string("\xff\x01", 2), 0x28cd937cd0},
  };
  // The hash starts at 0, so a single NUL gives just the constant 0x9e3779b9, and byte 0x80 adds
  // 128 to it: 0x9e377a39. A sign-extended byte would subtract 128 instead.
  for (const HashCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(HashStaticName(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.hash);
  }
  // A negative length gives 0, the same as an empty range.
  EXPECT_EQ(HashStaticName("abc", -1), 0u);
}

TEST(StaticName, LiteralPointsAtItAndHashesTheNul) {
  static constexpr char kText[] = "abc";
  static_assert(HashStaticName(kText, 4) == 0x28253ca30c4ac);
  const StaticName name(kText);
  // Both sides are char pointers, so this compares addresses: the name refers to the literal
  // itself and not to a copy.
  EXPECT_EQ(name.GetText(), kText);
  EXPECT_EQ(name.GetHash(), 0x28253ca30c4acu);
  EXPECT_FALSE(name.OwnsText());
  // The literal "" still hashes its terminating NUL, which sets it apart from a default-made name
  // with hash 0.
  EXPECT_EQ(StaticName("").GetHash(), 0x9e3779b9u);
}

TEST(StaticName, EmptyNameHasEmptyTextAndHashZero) {
  StaticName name;
  EXPECT_STREQ(name.GetText(), "");
  EXPECT_EQ(name.GetHash(), 0u);
}

// Of the 8 bytes passed in, only "run" is kept, because the text ends at the first NUL. The hash 7
// is stored as given and not worked out from the text. Changing the source string afterwards shows
// that the name has its own copy.
TEST(StaticName, OwningNameCopiesUpToTheFirstNul) {
  std::string text("run\0time", 8);
  StaticName name = StaticName::Owning(text, 7);
  text.assign("changed");
  EXPECT_STREQ(name.GetText(), "run");
  EXPECT_TRUE(name.OwnsText());
  EXPECT_EQ(name.GetHash(), 7u);
}

TEST(StaticName, CopyOfLiteralNameKeepsPointingAtTheLiteral) {
  static constexpr char kText[] = "Nil";
  auto source = std::make_unique<StaticName>(kText);
  StaticName copy(*source);
  StaticName assigned;
  assigned = *source;
  // Destroying the source first proves that the copies do not depend on it; the static array they
  // point at lives on.
  source.reset();
  for (const StaticName* name : {&copy, &assigned}) {
    EXPECT_EQ(name->GetText(), kText);
    EXPECT_FALSE(name->OwnsText());
    EXPECT_EQ(name->GetHash(), 0x28253ca424c55u);
  }
}

// A short std::string can keep its characters inside the object, so copying or moving only the
// text pointer would leave it aimed at the source object. Both lengths are therefore run through
// copy, assignment and move, with the source destroyed before the copies are read.
TEST(StaticName, CopyOfOwningNameOwnsItsOwnText) {
  // Long enough to live on the heap, and short enough for the small-string buffer.
  for (const std::string& text : {std::string("a property name longer than any inline buffer"), std::string("ab")}) {
    SCOPED_TRACE(text);
    auto source = std::make_unique<StaticName>(StaticName::Owning(text, 5));
    StaticName copy(*source);
    // Starts as a literal name, so the assignment has to switch it from pointing at text to owning
    // it.
    StaticName assigned("x");
    assigned = *source;
    const char* source_text = source->GetText();
    EXPECT_NE(copy.GetText(), source_text);
    source.reset();
    for (const StaticName* name : {&copy, &assigned}) {
      EXPECT_EQ(name->GetText(), text);
      EXPECT_TRUE(name->OwnsText());
      EXPECT_EQ(name->GetHash(), 5u);
    }
    StaticName moved(std::move(copy));
    EXPECT_EQ(moved.GetText(), text);
    EXPECT_TRUE(moved.OwnsText());
    StaticName move_assigned;
    move_assigned = std::move(moved);
    EXPECT_EQ(move_assigned.GetText(), text);
    EXPECT_TRUE(move_assigned.OwnsText());
  }
}

struct OrderCase {
  StaticName a, b;
  int sign;
};

TEST(StaticName, OrdersByTextBytesAndIgnoresTheHash) {
  const OrderCase cases[] = {
      {"Is", "Is", 0},
      {"Is", StaticName::Owning("Is", 0), 0},  // same text, different hashes
      {"ab", "abc", -1},                       // a prefix sorts first
      {"Z", "a", -1},                          // upper case before lower case
      {"", "a", -1},
      {"\x7f", "\x80", -1},  // bytes compare as unsigned values
      {"b", "a", 1},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(std::string(c.a.GetText()) + " vs " + c.b.GetText());
    const int result = CompareNames(c.a, c.b);
    // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1 before
    // comparing. For "\x7f" and "\x80" the bytes are 127 and 128, giving -1; read as signed, the
    // second would be -128 and sort first.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
    EXPECT_EQ(c.a == c.b, c.sign == 0);
    EXPECT_EQ(c.a < c.b, c.sign < 0);
  }
}

}  // namespace
}  // namespace Lyx
