// The in-memory property.
#include "enterprise/common/lyx/property_holder.h"

#include <cstdint>
#include <utility>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/detail/in_memory_dispatch.h"
#include "enterprise/common/lyx/module_error.h"

namespace Lyx {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x8efe7e9c26b66d90ull;

}  // namespace

PropertyHolder::PropertyHolder(const StaticName& name, std::unique_ptr<Construction::Unit> value)
    : name_(name), value_(value.release()) {
  // Checked in the body, once both members are built, so that a throw still destroys them; the
  // caller's unique_ptr is already empty by then.
  CheckValue();
}

PropertyHolder::PropertyHolder(StaticName&& name, std::unique_ptr<Construction::Unit> value)
    : name_(std::move(name)), value_(value.release()) {
  CheckValue();
}

void PropertyHolder::CheckValue() const {
  if (value_.Get() != nullptr) return;
  throw ModuleError(Detail::MakeObjectModelError(kErrorNullItem,
                                                 Common::LookupLocalizedText(Common::Texts::kLyxNullPropertyValue),
                                                 COMMON_ERROR_LOCATION_AT(kFileConstant, "PropertyHolder", 36)));
}

PropertyHolder::~PropertyHolder() = default;

// A destroying delete gets the object still alive and must run the destructor itself. That allows
// the block's size to be worked out from the value first.
void PropertyHolder::operator delete(PropertyHolder* property, std::destroying_delete_t) noexcept {
  // A value inside the block makes it larger than the class: its size is the value's offset plus
  // the size of the value's concrete type, which can't be read after destruction.
  const std::size_t size =
      property->ValueInBlock()
          ? kValueOffset + Detail::WithObject(*property->ValuePtr(), [](const auto& object) { return sizeof(object); })
          : sizeof(PropertyHolder);
  // Also has to come before the destructor, as it reads the value.
  if (property->ValuePtr() != nullptr && property->ValuePtr()->ArenaBits() != 0) Detail::NoteArenaDrop(property);
  property->~PropertyHolder();
  Detail::FreeUnitBlock(property, size);
}

}  // namespace Lyx
