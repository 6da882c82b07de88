/*
 * Checks for a service at the point of use: construction accepts null pointers unchecked, and each
 * getter turns a null one into an error located at its caller. A holder that lacks a service
 * therefore works until that service is asked for.
 */
#include "enterprise/common/zud/service_holder.h"

#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/zud/detail/zud_error.h"

namespace Zud {
namespace {

[[noreturn]] void ThrowMissing(const char16_t* member, const Common::ErrorLocation& caller) {
  const char16_t* pattern = Common::LookupLocalizedText(Common::Texts::kZudServiceMemberMissing);
  // Without a localized pattern there is nothing to put the member's name into, so the error
  // carries just its code and location.
  if (pattern == nullptr) throw Detail::MakeError(kServiceMemberMissingCode, nullptr, caller);
  throw Detail::MakeError(kServiceMemberMissingCode, Common::FormatWithArgument(pattern, member).c_str(), caller);
}

}  // namespace

ServiceHolder::ServiceHolder(PostOffice* post_office, ObjectRegistry* object_registry)
    : ServiceHolder(post_office, object_registry, Lyx::GetViewUnitFactory()) {}

PostOffice& ServiceHolder::GetPostOffice(const Common::ErrorLocation& caller) const {
  if (post_office_ == nullptr) ThrowMissing(u"PostOffice", caller);
  return *post_office_;
}

ObjectRegistry& ServiceHolder::GetObjectRegistry(const Common::ErrorLocation& caller) const {
  if (object_registry_ == nullptr) ThrowMissing(u"ObjectRegistry", caller);
  return *object_registry_;
}

const Lyx::Construction::UnitFactory& ServiceHolder::GetUnitFactory(const Common::ErrorLocation& caller) const {
  if (unit_factory_ == nullptr) ThrowMissing(u"UnitFactory", caller);
  return *unit_factory_;
}

ServiceHolder MakeServiceHolder(const Runtime::ServiceHolder& services) {
  // The runtime getters return references, so a service that cannot be had throws here, before any
  // holder exists.
  return ServiceHolder(&services.GetPostOffice(), &services.GetObjectRegistry(), Lyx::GetViewUnitFactory());
}

}  // namespace Zud
