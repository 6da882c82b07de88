// The current obscurer of each thread: the thread's own when it installed one, otherwise the
// holder's default.
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/serialize/obscurer.h"

namespace Serialization::Detail {

class ObscurerHolder {
 public:
  // Keeps `default_obscurer` (not null) and allocates a thread slot without destructor.
  explicit ObscurerHolder(std::unique_ptr<Obscurer> default_obscurer);
  // Frees the slot; obscurers installed by threads are not deleted.
  ~ObscurerHolder();
  ObscurerHolder(const ObscurerHolder&) = delete;
  ObscurerHolder& operator=(const ObscurerHolder&) = delete;

  // The calling thread's obscurer, or the default one. Without a slot, reading it fails a safe
  // assertion and the default one is used.
  const Obscurer& Current() const;
  // Installs `obscurer` (borrowed, must outlive its use; null removes it) as the calling
  // thread's own. False when the slot could not be set.
  bool SetThreadObscurer(const Obscurer* obscurer);

  // The process's holder, made during static initialisation.
  static ObscurerHolder& Process();

 private:
  std::unique_ptr<Obscurer> default_;
  uint32_t slot_;
};

}  // namespace Serialization::Detail
