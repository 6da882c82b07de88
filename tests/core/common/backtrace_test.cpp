// Stack walk: frame line layout and the callback protocol.
#include "core/common/backtrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Common {
namespace {

struct FrameCase {
  const char* symbol_text;
  const char* expected;
};

// Module padded to 30, symbol to 40, offset to 6.
const FrameCase kFrameCases[] = {
    {"./prog(_ZN3Foo3BarEv+0x1d) [0x4005d4]",
     "./prog                         ( Foo::Bar()                                + 0x1d  ) [0x4005d4]"},
    {"/lib/x86_64-linux-gnu/libc.so.6(__libc_start_main+0x85) [0x7f70]",
     "/lib/x86_64-linux-gnu/libc.so.6 ( __libc_start_main                         + 0x85  ) [0x7f70]"},
    // No symbol: the offset stands alone; a long offset is not cut.
    {"./prog(+0x2724a) [0x7f24]",
     "./prog                         (                                           + 0x2724a) [0x7f24]"},
    // No offset.
    {"./prog(main) [0x1]", "./prog                         ( main                                              ) [0x1]"},
    // The last '(' before the ')' splits.
    {"./a(b)(_Z1fv+0x2) [0x3]",
     "./a(b)                         ( f()                                       + 0x2   ) [0x3]"},
    // Without the parentheses the text is padded to 40.
    {"[0x4005d4]", "[0x4005d4]                              "},
    {"", "                                        "},
};

TEST(FrameLine, IsLaidOutInColumns) {
  for (const FrameCase& c : kFrameCases) {
    SCOPED_TRACE(c.symbol_text);
    EXPECT_EQ(Detail::FormatFrameLine(c.symbol_text), c.expected);
  }
}

TEST(FrameLine, IsCutAt4095Characters) {
  const std::string symbol(5000, 's');
  const std::string line = Detail::FormatFrameLine(("./prog(" + symbol + "+0x1) [0x2]").c_str());
  ASSERT_EQ(line.size(), 4095u);
  EXPECT_EQ(line.substr(0, 33), "./prog                         ( ");
  EXPECT_EQ(line.substr(33), symbol.substr(0, 4095 - 33));
}

struct Walk {
  std::vector<uint32_t> indexes;
  std::vector<std::string> lines;
  size_t stop_after = SIZE_MAX;
};

bool Collect(uint32_t index, const char* line, void* user_data) {
  auto& walk = *static_cast<Walk*>(user_data);
  walk.indexes.push_back(index);
  walk.lines.emplace_back(line);
  return walk.indexes.size() < walk.stop_after;
}

TEST(Backtrace, HandsEveryFrameToTheCallbackInOrder) {
  Walk walk;
  EXPECT_TRUE(PrintBacktrace(StackWalkRequest{32, &Collect, &walk}));
  ASSERT_GE(walk.indexes.size(), 3u);
  EXPECT_LE(walk.indexes.size(), 32u);
  for (uint32_t i = 0; i < walk.indexes.size(); ++i) EXPECT_EQ(walk.indexes[i], i);
  // Frames of this program name it as their module.
  EXPECT_TRUE(std::any_of(walk.lines.begin(), walk.lines.end(),
                          [](const std::string& line) { return line.find("module_tests") != std::string::npos; }));
}

TEST(Backtrace, StopsWhenTheCallbackSaysSo) {
  Walk walk;
  walk.stop_after = 1;
  EXPECT_FALSE(PrintBacktrace(StackWalkRequest{32, &Collect, &walk}));
  EXPECT_EQ(walk.indexes.size(), 1u);
}

TEST(Backtrace, TakesAtMostTheRequestedFrames) {
  Walk walk;
  EXPECT_TRUE(PrintBacktrace(StackWalkRequest{2, &Collect, &walk}));
  EXPECT_EQ(walk.indexes.size(), 2u);
  Walk none;
  EXPECT_FALSE(PrintBacktrace(StackWalkRequest{0, &Collect, &none}));
  EXPECT_TRUE(none.indexes.empty());
}

}  // namespace
}  // namespace Common
