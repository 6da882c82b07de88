// The in-memory trait.
#include "enterprise/common/lyx/trait_holder.h"

#include <cstdint>
#include <utility>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/detail/in_memory_dispatch.h"
#include "enterprise/common/lyx/module_error.h"

namespace Lyx {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x745f8494f2497eecull;

}  // namespace

// The value is taken over before the null check, so the check has to look at the member; the
// parameter is already empty by then.
TraitHolder::TraitHolder(const StaticName& name, std::unique_ptr<Construction::Unit> value)
    : name_(name), value_(value.release()) {
  if (value_.Get() != nullptr) return;
  throw ModuleError(Detail::MakeObjectModelError(kErrorNullItem,
                                                 Common::LookupLocalizedText(Common::Texts::kLyxNullItem),
                                                 COMMON_ERROR_LOCATION_AT(kFileConstant, "TraitHolder", 37)));
}

TraitHolder::~TraitHolder() = default;

// A destroying delete receives the object still alive and must run the destructor itself. That
// lets it work out the block's size from the live value first.
void TraitHolder::operator delete(TraitHolder* trait, std::destroying_delete_t) noexcept {
  // A value placed inside the trait's own block makes the block kValueOffset plus the value's
  // concrete size long; otherwise the block is just the trait. After the destructor the value's
  // type could no longer be asked for.
  const std::size_t size =
      trait->ValueInBlock()
          ? kValueOffset + Detail::WithObject(*trait->ValuePtr(), [](const auto& object) { return sizeof(object); })
          : sizeof(TraitHolder);
  // Also has to precede the destructor, since it reads the value's arena bits.
  if (trait->ValuePtr() != nullptr && trait->ValuePtr()->ArenaBits() != 0) Detail::NoteArenaDrop(trait);
  trait->~TraitHolder();
  Detail::FreeUnitBlock(trait, size);
}

}  // namespace Lyx
