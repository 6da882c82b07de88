// The deployment's obscurer key and prefix.
#include "enterprise/serialize/obscurer_settings.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "core/common/safe_close.h"
#include "enterprise/common/strings/utf8.h"

namespace Serialization {
namespace {

constexpr char kVariable[] = "BRIMTEL_OBSCURER_SETTINGS";

// The localized pattern of `text_key` filled with `arguments`.
Common::String SettingsText(uint32_t text_key, const std::vector<Common::String>& arguments) {
  const char16_t* pattern = Common::LookupLocalizedText(text_key);
  return Common::SubstitutePlaceholders(Common::String(pattern ? pattern : u""), arguments);
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One setting: its line's value, if the line was seen.
struct Setting {
  const char* name;
  size_t digits;
  std::optional<std::string_view> value;
};

// Checks the setting and copies its digits into `out`.
template <size_t N>
void TakeSetting(const Setting& setting, const Common::String& file, std::array<char, N>& out) {
  const Common::String name = Common::MakeU16String(setting.name);
  if (!setting.value) {
    throw Common::Error(kErrorObscurerSettingMissing,
                        SettingsText(Common::Texts::kObscurerSettingMissing, {file, name}).c_str(),
                        COMMON_ERROR_LOCATION());
  }
  const std::string_view value = *setting.value;
  bool well_formed = value.size() == N;
  for (char c : value) well_formed = well_formed && IsHexDigit(c);
  if (!well_formed) {
    throw Common::Error(kErrorObscurerSettingMalformed,
                        SettingsText(Common::Texts::kObscurerSettingMalformed,
                                     {file, name, Common::MakeU16String(std::to_string(N).c_str())})
                            .c_str(),
                        COMMON_ERROR_LOCATION());
  }
  for (size_t i = 0; i < N; ++i) out[i] = value[i];
}

ObscurerSettings ParseSettings(std::string_view text, const Common::String& file) {
  Setting key{"key", 16, std::nullopt};
  Setting prefix{"prefix", 11, std::nullopt};
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (Setting* setting : {&key, &prefix}) {
      const std::string_view name = setting->name;
      if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != '=') continue;
      if (setting->value) {
        throw Common::Error(
            kErrorObscurerSettingRepeated,
            SettingsText(Common::Texts::kObscurerSettingRepeated, {file, Common::MakeU16String(setting->name)})
                .c_str(),
            COMMON_ERROR_LOCATION());
      }
      setting->value = line.substr(name.size() + 1);
    }
  }
  ObscurerSettings settings;
  TakeSetting(key, file, settings.key);
  TakeSetting(prefix, file, settings.prefix);
  return settings;
}

}  // namespace

ObscurerSettings::~ObscurerSettings() {
  OPENSSL_cleanse(key.data(), key.size());
  OPENSSL_cleanse(prefix.data(), prefix.size());
}

ObscurerSettings ReadObscurerSettings(const std::string& path) {
  const Common::String file = Common::MakeU16String(path.c_str());
  // `reason` 0: refused without a failing call, so no POSIX reason.
  const auto fail = [&](int reason) {
    Common::Error error(kErrorObscurerSettingsUnreadable,
                        SettingsText(Common::Texts::kObscurerSettingsUnreadable, {file}).c_str(),
                        COMMON_ERROR_LOCATION());
    if (reason != 0) error.AddPosixError(reason);
    return error;
  };
  // Not blocking, so a FIFO cannot hold the open until a writer comes; fstat then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw fail(errno);
  struct CloseOnExit {
    int fd;
    ~CloseOnExit() { Common::SafeClose(fd); }
  } close_on_exit{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0) throw fail(errno);
  if (!S_ISREG(status.st_mode)) throw fail(0);
  if (status.st_size > static_cast<off_t>(kObscurerSettingsFileLimit)) throw fail(EFBIG);

  // One buffer, a byte longer than the limit so that a file grown since fstat is noticed;
  // wiped however the reading ends.
  char text[kObscurerSettingsFileLimit + 1];
  struct WipeOnExit {
    char* data;
    size_t size;
    ~WipeOnExit() { OPENSSL_cleanse(data, size); }
  } wipe_on_exit{text, sizeof text};
  size_t filled = 0;
  for (;;) {
    const ssize_t got = ::read(fd, text + filled, sizeof text - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw fail(errno);
    if (got == 0) break;
    filled += static_cast<size_t>(got);
    if (filled > kObscurerSettingsFileLimit) throw fail(EFBIG);
  }
  return ParseSettings(std::string_view(text, filled), file);
}

const ObscurerSettings& GetObscurerSettings() {
  struct Loaded {
    ObscurerSettings settings;
    Common::Error error;
  };
  static const Loaded loaded = [] {
    Loaded result;
    const char* path = std::getenv(kVariable);
    if (path == nullptr || *path == 0) {
      result.error = Common::Error(kErrorObscurerSettingsUnnamed,
                                   SettingsText(Common::Texts::kObscurerSettingsUnnamed, {}).c_str(),
                                   COMMON_ERROR_LOCATION());
      return result;
    }
    try {
      result.settings = ReadObscurerSettings(path);
    } catch (const Common::Error& e) {
      result.error = e;
    }
    return result;
  }();
  if (loaded.error.IsFailure()) throw loaded.error;
  return loaded.settings;
}

}  // namespace Serialization
