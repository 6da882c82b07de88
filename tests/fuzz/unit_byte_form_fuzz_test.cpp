// Replays the unit byte-form fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "fuzz/unit_byte_form_property.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCorpus = "fuzz/corpus/unit_byte_form";
constexpr const char* kFailedInputs = "tests/data/unit_byte_form";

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
  std::error_code ignored;
  if (!fs::is_directory(dir, ignored)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

std::vector<uint8_t> Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(UnitByteFormFuzz, SeedsAreByteFormsTheWriterMakes) {
  const fs::path root = SourceRoot();
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  const std::vector<fs::path> seeds = FilesIn(root / kCorpus);
  ASSERT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    const std::vector<uint8_t> bytes = Contents(seed);
    std::string why;
    EXPECT_TRUE(UnitByteFormFuzz::ReadWriteReadAgrees(bytes.data(), bytes.size(), why)) << why;
    const std::unique_ptr<Lyx::Construction::Unit> unit =
        Lyx::Util::UnitFromBinary(bytes, Lyx::GetDefaultUnitFactory());
    ASSERT_NE(unit, nullptr);
    Lyx::ByteArray written;
    Lyx::Util::UnitToBinary(*unit, written);
    EXPECT_EQ(written, bytes);
  }
}

TEST(UnitByteFormFuzz, InputsThatFailedOnceNowPass) {
  const fs::path root = SourceRoot();
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  const std::vector<fs::path> inputs = FilesIn(root / kFailedInputs);
  if (inputs.empty()) GTEST_SKIP() << "no failed inputs kept in " << kFailedInputs;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const std::vector<uint8_t> bytes = Contents(input);
    std::string why;
    EXPECT_TRUE(UnitByteFormFuzz::ReadWriteReadAgrees(bytes.data(), bytes.size(), why)) << why;
  }
}

}  // namespace
