// Fuzzes the chunk stream: an item restored from any input into a tmpfs folder, backed up and
// restored elsewhere, comes out the same, and nothing appears outside the targets.
#include <cstdint>
#include <string>

#include "fuzz/chunk_stream_property.h"
#include "fuzz/stream_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StreamFuzzSupport::Initialize("chunk_stream");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  StreamFuzzSupport::Require(
      ChunkStreamFuzz::RestoreBackupRestoreAgrees(data, size, StreamFuzzSupport::Root(), why), why);
  return 0;
}
