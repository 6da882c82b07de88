// Points the obscurer settings at a test file (key "0123456789ABCDEF", prefix "FEDCBA98765")
// before the first use in this process.
#pragma once
#include <cstdlib>
#include <string>

#include "tests/support/scratch_dir.h"

namespace SerializeTest {

inline constexpr char kTestObscurerSettings[] = "key=0123456789ABCDEF\nprefix=FEDCBA98765\n";

// Writes a settings file into the scratch folder and names it in the environment; the settings
// are read on the first obscurer call after this.
inline void UseObscurerSettings(const std::string& contents, const std::string& name) {
  const std::string path = TestSupport::ScratchPath(name);
  TestSupport::WriteWholeFile(path, contents);
  setenv("BRIMTEL_OBSCURER_SETTINGS", path.c_str(), 1);
}

inline void UseTestObscurerSettings() {
  static const bool done = (UseObscurerSettings(kTestObscurerSettings, "obscurer_test_settings"), true);
  (void)done;
}

}  // namespace SerializeTest
