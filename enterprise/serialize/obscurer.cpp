// The current obscurer of each thread and the operations that use it.
#include "enterprise/serialize/obscurer.h"

#include <utility>

#include "core/common/unix/tls.h"
#include "enterprise/serialize/detail/obscurer_holder.h"

namespace Serialization {
namespace Detail {

ObscurerHolder::ObscurerHolder(std::unique_ptr<Obscurer> default_obscurer)
    : default_(std::move(default_obscurer)), slot_(Common::Tls::Alloc(nullptr)) {}

ObscurerHolder::~ObscurerHolder() { Common::Tls::Free(slot_); }

const Obscurer& ObscurerHolder::Current() const {
  const void* own = Common::Tls::Get(slot_);
  return own != nullptr ? *static_cast<const Obscurer*>(own) : *default_;
}

bool ObscurerHolder::SetThreadObscurer(const Obscurer* obscurer) {
  return Common::Tls::Set(slot_, const_cast<Obscurer*>(obscurer));
}

namespace {

// Made before the host calls into the module; the settings are read on first use, not here.
ObscurerHolder process_holder(CreateBlowfishObscurer());

}  // namespace

ObscurerHolder& ObscurerHolder::Process() { return process_holder; }

}  // namespace Detail

std::vector<uint8_t> ObscureBytes(const std::vector<uint8_t>& plain) {
  return Detail::ObscurerHolder::Process().Current().ObscureBytes(plain);
}

std::vector<uint8_t> UnobscureBytes(const std::vector<uint8_t>& obscured) {
  return Detail::ObscurerHolder::Process().Current().UnobscureBytes(obscured);
}

}  // namespace Serialization
