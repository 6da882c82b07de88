// Replays the message-format fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/message_format_property.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/fuzz_inputs.h"
#include "tests/support/icu_defaults.h"

namespace {

namespace fs = std::filesystem;

// Runs the formatter comparison over two folders inside a child process and judges it by the exit
// code. AllAgree therefore reports through its return value and standard error, since the parent
// sees nothing else of the child's work.
constexpr const char* kCorpus = "fuzz/corpus/message_format";
constexpr const char* kFailedInputs = "tests/data/message_format";

// Runs the property over every file of `dir`; writes each failure to standard error.
bool AllAgree(const fs::path& dir) {
  bool passed = true;
  for (const fs::path& input : TestSupport::RegularFilesIn(dir)) {
    const std::vector<uint8_t> bytes = TestSupport::FileBytes(input);
    std::string why;
    if (MessageFormatFuzz::FormattersAgree(bytes.data(), bytes.size(), [] { return TestSupport::CapturedAssertions(); },
                                           why)) {
      continue;
    }
    // The loop goes on after a failure, so one run lists all the failing files of the folder.
    passed = false;
    std::fprintf(stderr, "%s: %s\n", input.filename().c_str(), why.c_str());
  }
  return passed;
}

class MessageFormatFuzz : public ::testing::Test {
 protected:
  // In this style the child starts the test program afresh and runs this test up to the
  // EXPECT_EXIT statement, fixture included.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

 private:
  TestSupport::ScopedIcuDefaults defaults_{"en_US", "Europe/Berlin"};
};

TEST_F(MessageFormatFuzz, SeedsAndInputsThatFailedOnceAgree) {
  const fs::path root = TestSupport::FindSourceRoot(kCorpus);
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  ASSERT_FALSE(TestSupport::RegularFilesIn(root / kCorpus).empty());
  ASSERT_FALSE(TestSupport::RegularFilesIn(root / kFailedInputs).empty()) << "no " << kFailedInputs;
  // The && skips the kept inputs when a seed fails. The empty pattern accepts whatever the child
  // prints.
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions(
                  [&] { return AllAgree(root / kCorpus) && AllAgree(root / kFailedInputs); }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
