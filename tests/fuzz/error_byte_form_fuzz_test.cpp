// Replays the error byte-form fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/error_byte_form_property.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCorpus = "fuzz/corpus/error_byte_form";
constexpr const char* kFailedInputs = "tests/data/error_byte_form";

// The checkout holding the corpus: the first folder above the working directory or the test
// program that has it. Empty when there is none.
fs::path SourceRoot() {
  std::error_code ignored;
  for (const fs::path& start : {fs::current_path(ignored), fs::read_symlink("/proc/self/exe", ignored).parent_path()}) {
    for (fs::path dir = start; !dir.empty(); dir = dir.parent_path()) {
      if (fs::is_directory(dir / kCorpus, ignored)) return dir;
      if (dir == dir.parent_path()) break;
    }
  }
  return {};
}

std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

std::vector<uint8_t> Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ErrorByteFormFuzz, SeedsAreByteFormsTheWriterMakes) {
  const fs::path root = SourceRoot();
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  const std::vector<fs::path> seeds = FilesIn(root / kCorpus);
  ASSERT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    const std::vector<uint8_t> bytes = Contents(seed);
    std::string why;
    EXPECT_TRUE(ErrorByteFormFuzz::ReadWriteReadAgrees(bytes.data(), static_cast<uint32_t>(bytes.size()), why))
        << why;
    uint32_t size = 0;
    const std::unique_ptr<uint8_t[]> written =
        Common::Error::Deserialize(bytes.data(), static_cast<uint32_t>(bytes.size())).Serialize(size);
    EXPECT_EQ(std::vector<uint8_t>(written.get(), written.get() + size), bytes);
  }
}

TEST(ErrorByteFormFuzz, InputsThatFailedOnceNowPass) {
  const fs::path root = SourceRoot();
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  const std::vector<fs::path> inputs = FilesIn(root / kFailedInputs);
  ASSERT_FALSE(inputs.empty());
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const std::vector<uint8_t> bytes = Contents(input);
    std::string why;
    EXPECT_TRUE(ErrorByteFormFuzz::ReadWriteReadAgrees(bytes.data(), static_cast<uint32_t>(bytes.size()), why))
        << why;
  }
}

}  // namespace
