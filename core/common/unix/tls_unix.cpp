/*
 * Maps each slot operation onto one POSIX thread-key call and turns its error code into false or
 * OUT_OF_INDEXES.
 */
#include "core/common/unix/tls.h"

#include <pthread.h>

#include <type_traits>

#include "core/common/safe_assert.h"

namespace Common::Tls {
namespace {

// Slots go to the pthread calls unconverted, so a platform with another key type must not compile.
static_assert(std::is_same_v<pthread_key_t, uint32_t>, "a slot is a POSIX thread key");

constexpr char kNoSlotText[] = "key != Common::Tls::OUT_OF_INDEXES";
constexpr int kFreeAssertLine = 29;
constexpr int kGetAssertLine = 35;
constexpr int kSetAssertLine = 41;

}  // namespace

uint32_t Alloc(Destructor destructor) noexcept {
  pthread_key_t key = 0;
  // Without this test a failed creation would return 0, which can be a valid key.
  if (pthread_key_create(&key, destructor) != 0) return OUT_OF_INDEXES;
  return key;
}

bool Free(uint32_t slot) noexcept {
  if (slot == OUT_OF_INDEXES) SafeAssert(kNoSlotText, __FILE__, kFreeAssertLine);
  return pthread_key_delete(slot) == 0;
}

void* Get(uint32_t slot) noexcept {
  if (slot == OUT_OF_INDEXES) SafeAssert(kNoSlotText, __FILE__, kGetAssertLine);
  return pthread_getspecific(slot);
}

bool Set(uint32_t slot, void* value) noexcept {
  if (slot == OUT_OF_INDEXES) SafeAssert(kNoSlotText, __FILE__, kSetAssertLine);
  return pthread_setspecific(slot, value) == 0;
}

}  // namespace Common::Tls
