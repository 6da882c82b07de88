// Obscuring of secret texts and byte vectors under the deployment's obscurer key, and the
// current obscurer of a thread.
//
//   std::unique_ptr<Serialization::Obscurer> obscurer = Serialization::CreateBlowfishObscurer();
//   Common::String stored = obscurer->Obscure(password);  // printable ASCII
//   Common::String plain = obscurer->Unobscure(stored);
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/common/string.h"

namespace Serialization {

// Every operation reads the obscurer settings (see obscurer_settings.h) and throws their
// Common::Error when they are missing or malformed; nothing is then obscured or passed through.
// Implementations keep no state between calls, so one instance may serve many threads at once.
class Obscurer {
 public:
  Obscurer() = default;
  Obscurer(const Obscurer&) = delete;
  Obscurer& operator=(const Obscurer&) = delete;
  virtual ~Obscurer() = default;

  // The printable obscured form (base64 characters and "="); equal texts give equal forms.
  virtual Common::String Obscure(const Common::String& plain) const = 0;
  // The plain text; empty when `obscured` cannot be unobscured. A form made under another key
  // gives meaningless text, not an error.
  virtual Common::String Unobscure(const Common::String& obscured) const = 0;
  // As many bytes as given; an empty vector gives an empty vector.
  virtual std::vector<uint8_t> ObscureBytes(const std::vector<uint8_t>& plain) const = 0;
  virtual std::vector<uint8_t> UnobscureBytes(const std::vector<uint8_t>& obscured) const = 0;
};

// A new Blowfish obscurer (64-bit cipher feedback, base64 text form), owned by the caller.
std::unique_ptr<Obscurer> CreateBlowfishObscurer();

// What the calling thread's current obscurer gives (the process's default one unless the
// thread installed its own).
std::vector<uint8_t> ObscureBytes(const std::vector<uint8_t>& plain);
std::vector<uint8_t> UnobscureBytes(const std::vector<uint8_t>& obscured);

}  // namespace Serialization
