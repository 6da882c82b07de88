// The in-memory trait.
#include "enterprise/common/lyx/trait_holder.h"

#include <cstdint>
#include <utility>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/module_error.h"

namespace Lyx {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x745f8494f2497eecull;

}  // namespace

TraitHolder::TraitHolder(const StaticName& name, std::unique_ptr<Construction::Unit> value)
    : name_(name), value_(std::move(value)) {
  if (value_ != nullptr) return;
  throw ModuleError(Detail::MakeObjectModelError(kErrorNullItem,
                                                 Common::LookupLocalizedText(Common::Texts::kLyxNullItem),
                                                 COMMON_ERROR_LOCATION_AT(kFileConstant, "TraitHolder", 37)));
}

}  // namespace Lyx
