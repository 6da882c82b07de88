// Reading the obscurer key and prefix from a settings file.
#include "enterprise/serialize/obscurer_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "core/common/error.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace Serialization {
namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextContains;

std::string WriteSettings(const std::string& contents) {
  const std::string path = TestSupport::ScratchPath("obscurer_settings_case");
  TestSupport::WriteWholeFile(path, contents);
  return path;
}

TEST(ReadObscurerSettings, ReadsKeyAndPrefix) {
  const std::string files[] = {
      "key=0123456789abcDEF\nprefix=FEDCBA98765\n",
      "# obscurer\r\nprefix=FEDCBA98765\r\nkey=0123456789abcDEF\r\n",
      "other=1\nkey=0123456789abcDEF\nprefix=FEDCBA98765",
  };
  for (const auto& contents : files) {
    SCOPED_TRACE(contents);
    const ObscurerSettings settings = ReadObscurerSettings(WriteSettings(contents));
    EXPECT_EQ(std::string(settings.key.begin(), settings.key.end()), "0123456789abcDEF");
    EXPECT_EQ(std::string(settings.prefix.begin(), settings.prefix.end()), "FEDCBA98765");
  }
}

struct FaultCase {
  const char* name;
  std::string contents;
  uint32_t code;
  const char* text_part;
};

TEST(ReadObscurerSettings, RefusesMissingAndMalformedSettings) {
  const FaultCase cases[] = {
      {"empty file", "", kErrorObscurerSettingMissing, "no setting \"key\""},
      {"no prefix", "key=0123456789ABCDEF\n", kErrorObscurerSettingMissing, "no setting \"prefix\""},
      {"short key", "key=0123456789ABCDE\nprefix=FEDCBA98765\n", kErrorObscurerSettingMalformed,
       "\"key\" of the obscurer settings file"},
      {"long key", "key=0123456789ABCDEF0\nprefix=FEDCBA98765\n", kErrorObscurerSettingMalformed, "16 hexadecimal"},
      {"non-digit", "key=0123456789ABCDEG\nprefix=FEDCBA98765\n", kErrorObscurerSettingMalformed, "\"key\""},
      {"blank in key", "key=0123456789ABCDE \nprefix=FEDCBA98765\n", kErrorObscurerSettingMalformed, "\"key\""},
      {"empty key", "key=\nprefix=FEDCBA98765\n", kErrorObscurerSettingMalformed, "\"key\""},
      {"short prefix", "key=0123456789ABCDEF\nprefix=FEDCBA9876\n", kErrorObscurerSettingMalformed,
       "11 hexadecimal"},
      {"key twice", "key=0123456789ABCDEF\nkey=0123456789ABCDEF\nprefix=FEDCBA98765\n",
       kErrorObscurerSettingRepeated, "\"key\" more than once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto error = ExpectThrows<Common::Error>([&] { ReadObscurerSettings(WriteSettings(c.contents)); });
    EXPECT_THAT(error, HasCode(c.code));
    EXPECT_THAT(error, TextContains(c.text_part));
    EXPECT_THAT(error, TextContains("obscurer_settings_case"));
    EXPECT_THAT(ConvertToUtf8(error.GetText()), ::testing::Not(::testing::HasSubstr("0123456789")));
    EXPECT_THAT(ConvertToUtf8(error.GetText()), ::testing::Not(::testing::HasSubstr("FEDCBA")));
  }
}

TEST(ReadObscurerSettings, ReportsAFileThatCannotBeRead) {
  const std::string missing = TestSupport::ScratchPath("no_such_obscurer_settings");
  const auto error = ExpectThrows<Common::Error>([&] { ReadObscurerSettings(missing); });
  EXPECT_THAT(error, HasCode(0x009c0002u));
  EXPECT_THAT(error, TextContains("no_such_obscurer_settings\" cannot be read"));
  EXPECT_EQ(error.GetReason().GetNumberParameter("code"), 2u);  // ENOENT
  const auto folder = ExpectThrows<Common::Error>([&] { ReadObscurerSettings(TestSupport::ScratchDir()); });
  EXPECT_THAT(folder, HasCode(0x009c0002u));
}

// Valid settings padded with an ignored line to `size` bytes.
std::string SettingsOfSize(size_t size) {
  std::string contents = "key=0123456789abcDEF\nprefix=FEDCBA98765\n#";
  contents.resize(size, 'x');
  return contents;
}

TEST(ReadObscurerSettings, ReadsAFileOfTheLimit) {
  const ObscurerSettings settings = ReadObscurerSettings(WriteSettings(SettingsOfSize(4096)));
  EXPECT_EQ(std::string(settings.key.begin(), settings.key.end()), "0123456789abcDEF");
}

// While it lives, opens the FIFO at `path` for writing whenever a reader has it open, so that
// a reader blocked in its open goes on (and then reads an empty file) instead of hanging.
class FifoWriter {
 public:
  explicit FifoWriter(const std::string& path)
      : thread_([this, path] {
          while (!done_.load()) {
            const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) close(fd);
            usleep(1000);
          }
        }) {}
  ~FifoWriter() {
    done_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(ReadObscurerSettings, RefusesWhatIsNotARegularFileOfAtMostTheLimit) {
  const std::string fifo = TestSupport::ScratchPath("obscurer_settings_fifo");
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const FifoWriter writer(fifo);
  const struct {
    const char* name;
    std::string path;
    uint64_t reason;  // 0: none
  } cases[] = {
      {"fifo", fifo, 0},
      {"endless device", "/dev/zero", 0},
      {"a byte over the limit", WriteSettings(SettingsOfSize(4097)), EFBIG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto error = ExpectThrows<Common::Error>([&] { ReadObscurerSettings(c.path); });
    EXPECT_THAT(error, HasCode(0x009c0002u));
    EXPECT_THAT(error, TextContains(c.path + "\" cannot be read"));
    if (c.reason == 0) {
      EXPECT_TRUE(error.GetReason().IsSuccess());
    } else {
      EXPECT_EQ(error.GetReason().GetNumberParameter("code"), c.reason);
    }
  }
}

}  // namespace
}  // namespace Serialization
