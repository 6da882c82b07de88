// Fuzzes the archive check: any input, as a stream file in a tmpfs folder, is checked and
// restored into a fresh folder; a restore that succeeds has a check that succeeds alike.
#include <cstdint>
#include <string>

#include "fuzz/archive_check_property.h"
#include "fuzz/stream_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StreamFuzzSupport::Initialize("archive_check");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  StreamFuzzSupport::Require(ArchiveCheckFuzz::CheckAndRestoreAgree(data, size, StreamFuzzSupport::Root(), why), why);
  return 0;
}
