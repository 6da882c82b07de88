// Random bytes from the random device, with the kernel's and the C library's generators behind.
#include "core/common/random_bytes.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "core/common/safe_assert.h"
#include "core/common/safe_close.h"

namespace Common {
namespace {

// The device, opened by the first ReadRandomBytes of the process (the attempt is not repeated)
// and closed when the module is unloaded.
class RandomDevice {
 public:
  RandomDevice() : descriptor_(open("/dev/urandom", O_RDONLY | O_CLOEXEC)) {}
  ~RandomDevice() {
    if (descriptor_ >= 0) SafeClose(descriptor_);
    descriptor_ = -1;
  }
  RandomDevice(const RandomDevice&) = delete;
  RandomDevice& operator=(const RandomDevice&) = delete;

  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

std::once_flag g_seeded;

// The C library's generator, seeded with the time once per process: the last resort.
void FillPseudoRandom(uint8_t* bytes, size_t count) {
  std::call_once(g_seeded, [] { std::srand(static_cast<unsigned>(std::time(nullptr))); });
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(std::rand() & 0xFF);
}

// Bytes the device did not give. The kernel's generator comes before the time-seeded one, so
// processes started in the same second do not make the same identities.
void FillWithoutDevice(uint8_t* bytes, size_t count, Detail::GetRandomFunction get_random) {
  size_t filled = 0;
  while (filled < count) {
    const ssize_t got = get_random(bytes + filled, count - filled, 0);
    if (got > 0) {
      filled += static_cast<size_t>(got);
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  if (filled < count) FillPseudoRandom(bytes + filled, count - filled);
}

}  // namespace

namespace Detail {

bool ReadRandomBytesFrom(int descriptor, void* buffer, uint32_t count, GetRandomFunction get_random) noexcept {
  auto* bytes = static_cast<uint8_t*>(buffer);
  if (descriptor < 0) {
    COMMON_SAFE_ASSERT(!"Can't open random device");
    FillWithoutDevice(bytes, count, get_random);
    return true;
  }
  size_t filled = 0;
  while (filled < count) {
    const ssize_t got = read(descriptor, bytes + filled, count - filled);
    if (got > 0) {
      filled += static_cast<size_t>(got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // A failure, or an end of input that the device should never give.
    COMMON_SAFE_ASSERT(!"Can't read from random device");
    FillWithoutDevice(bytes + filled, count - filled, get_random);
    break;
  }
  return true;
}

}  // namespace Detail

bool ReadRandomBytes(void* buffer, uint32_t count) noexcept {
  static const RandomDevice device;
  return Detail::ReadRandomBytesFrom(device.Descriptor(), buffer, count, &getrandom);
}

}  // namespace Common
