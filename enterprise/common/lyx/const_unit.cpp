// Read-only handle on one unit of a shared unit tree.
#include "enterprise/common/lyx/const_unit.h"

#include <utility>

#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/handle_errors.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_iterator.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/lyx/unit_path_text.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx {

// The handle, a pointer keeping the iterated tree alive and the composite's own iterator.
class ConstUnit::IteratorState {
 public:
  // `properties` refers into a composite of the tree, so `keep_alive` must hold that same tree.
  // The handle is not enough: ResetRoot can put another root into its box during the walk.
  IteratorState(ConstUnit handle, std::shared_ptr<const View::Unit> keep_alive,
                PropertyIterator<const View::Property> properties)
      : handle_(std::move(handle)), keep_alive_(std::move(keep_alive)), properties_(std::move(properties)) {}

  Item Current() const {
    // The in-memory composite's iterator indexes its list without a bounds check, so the end has
    // to be caught before Current is called.
    if (!properties_.IsValid()) throw InvalidIteratorAccessAttempt();
    const StaticName& name = properties_.Current().GetName();
    // The name comes from the tree held by keep_alive_, while the returned handle finds its unit
    // through the box on each use. With the handle at u".a" and a property "b", the item's path is
    // u".a.b".
    return Item(name, handle_[name]);
  }
  void Next() const { properties_.Next(); }
  bool IsValid() const { return properties_.IsValid(); }

 private:
  ConstUnit handle_;
  std::shared_ptr<const View::Unit> keep_alive_;
  PropertyIterator<const View::Property> properties_;
};

namespace {

// Two levels of pointer: handles share the outer one, and ResetRoot replaces the inner one for all
// of them. The outer pointer is non-null even for a null root, which lets the methods dereference
// box_ untested.
Detail::ViewRootBox MakeBox(std::shared_ptr<const View::Unit> root) {
  return std::make_shared<std::shared_ptr<const View::Unit>>(std::move(root));
}

}  // namespace

ConstUnit::ConstUnit(std::shared_ptr<const View::Unit> root)
    : box_(MakeBox(std::move(root))), factory_(GetViewUnitFactory()) {}

// A pointer that shares no ownership: releasing it does nothing.
ConstUnit::ConstUnit(const View::Unit& root)
    : box_(MakeBox(std::shared_ptr<const View::Unit>(std::shared_ptr<const View::Unit>(), &root))),
      factory_(GetViewUnitFactory()) {}

// FindUnit gives null until ResetRoot on a handle sharing the box supplies a root; Copy then
// builds with `factory`, not with the view factory.
ConstUnit::ConstUnit(const Construction::UnitFactory& factory) : box_(MakeBox(nullptr)), factory_(&factory) {}

ConstUnit::ConstUnit(Detail::ViewRootBox box, Common::String path, const Construction::UnitFactory* factory)
    : box_(std::move(box)), path_(std::move(path)), factory_(factory) {}

// Only builds the path. A handle on a unit that does not exist can be made freely; the absence
// shows when a method such as Exists or GetUnit resolves it.
ConstUnit ConstUnit::operator[](const StaticName& name) const {
  return ConstUnit(box_, Util::MakeChildPath(path_, name), factory_);
}

ConstUnit ConstUnit::operator[](std::u16string_view relative_path) const { return Child(relative_path); }

ConstUnit ConstUnit::operator[](const char* text) const {
  // The cast keeps bytes of 0x80 and above, which occur in UTF-8 names, from turning negative
  // where char is signed.
  if (text != nullptr && Util::IsPathSeparator(static_cast<unsigned char>(text[0]))) {
    return Child(Common::MakeU16String(text));
  }
  // Null and the empty text become an empty property name, unlike Child, where an empty text stays
  // at this handle's own path.
  return (*this)[StaticName::Owning(text != nullptr ? text : "")];
}

// Passing c_str() ends the text at its first zero byte.
ConstUnit ConstUnit::operator[](const std::string& text) const { return (*this)[text.c_str()]; }

ConstUnit ConstUnit::Child(std::u16string_view relative_path) const {
  // Also guards the read of relative_path[0] below.
  if (relative_path.empty()) return *this;
  Common::String path = path_;
  // From u".a", the text u"b.c" gives u".a.b.c", two steps down, while operator[] with "b.c"
  // addresses one property whose name contains the dot. The text u"^T" gives u".a^T" with nothing
  // inserted.
  if (!Util::IsPathSeparator(relative_path[0])) path += Util::kPropertySeparator;
  path += relative_path;
  return ConstUnit(box_, std::move(path), factory_);
}

ConstTrait ConstUnit::GetTrait(const StaticName& name) const { return ConstTrait(box_, factory_, path_, name); }

const View::Unit* ConstUnit::FindUnit() const {
  const View::Unit* root = box_->get();
  return root != nullptr ? Util::FindUnitByPath(path_, root) : nullptr;
}

bool ConstUnit::Exists() const { return FindUnit() != nullptr; }

bool ConstUnit::Has(std::u16string_view relative_path) const {
  if (*box_ == nullptr) return false;
  Common::String path = path_;
  // Unlike Child, no separator is inserted: at u".a", the text u"b" would ask for u".ab".
  path += relative_path;
  return Util::HasUnitAtPath(path, *box_);
}

// The name is made into a relative path first, because the overload above appends its text
// untouched.
bool ConstUnit::Has(const StaticName& name) const { return Has(Util::MakePropertyPath(name)); }

bool ConstUnit::Has(const char* text) const {
  if (text != nullptr && Util::IsPathSeparator(static_cast<unsigned char>(text[0]))) {
    return Has(Common::MakeU16String(text));
  }
  return Has(StaticName::Owning(text != nullptr ? text : ""));
}

const View::Unit& ConstUnit::GetUnit() const {
  const View::Unit* unit = FindUnit();
  if (unit == nullptr) throw UnitMissingPropertyAccess(path_);
  return *unit;
}

Common::Guid ConstUnit::GetGuid() const {
  // A null fallback tells a unit of another kind apart from one that holds a zero GUID. GetUnit
  // has already thrown for a missing unit, so the conversion error below concerns an existing one.
  const Common::Guid* value = Util::GetValueOr<Common::Guid>(GetUnit(), nullptr);
  if (value == nullptr) throw ModuleError(MakeFailedToConvertError(path_));
  return *value;
}

Common::String ConstUnit::GetString() const {
  const Common::String* value = Util::GetValueOr<Common::String>(GetUnit(), nullptr);
  if (value == nullptr) throw ModuleError(MakeFailedToConvertError(path_));
  return *value;
}

bool ConstUnit::HasProperties() const {
  const View::Unit* unit = FindUnit();
  return unit != nullptr && Util::HasProperties(*unit);
}

bool ConstUnit::IsComposite() const {
  const View::Unit* unit = FindUnit();
  return unit != nullptr && Util::IsComposite(*unit);
}

bool ConstUnit::IsArray() const {
  const View::Unit* unit = FindUnit();
  return unit != nullptr && Util::IsArray(*unit);
}

const View::CompositeValue& ConstUnit::GetCompositeValue() const {
  const View::CompositeValue* composite = Detail::AsComposite(GetUnit());
  if (composite == nullptr) throw UnitCompositeExpected(path_);
  return *composite;
}

ConstUnit::Iterator ConstUnit::BeginProperties() const {
  // Runs before GetShared so that a missing or non-composite unit throws here; GetShared then
  // finds the same unit and does not return null.
  const View::CompositeValue& composite = GetCompositeValue();
  return Iterator(std::make_shared<IteratorState>(*this, GetShared(), composite.GetIterator()));
}

// For a handle built from a plain reference the root pointer owns nothing, so the result keeps
// nothing alive either.
std::shared_ptr<const View::Unit> ConstUnit::GetShared() const {
  const View::Unit* unit = FindUnit();
  if (unit == nullptr) return nullptr;
  // Shares the ownership of the root the unit was found under.
  return std::shared_ptr<const View::Unit>(*box_, unit);
}

std::unique_ptr<Construction::Unit> ConstUnit::Copy() const {
  const View::Unit* unit = FindUnit();
  return unit != nullptr ? Util::Copy(*unit, *factory_) : nullptr;
}

void ConstUnit::Copy(std::unique_ptr<Construction::Unit>& slot) const {
  // The old unit is released before the copy is made. If Copy throws, the caller is left with an
  // empty slot, not the previous content.
  slot.reset();
  slot = Copy();
}

// The previous box keeps its root, and other handles sharing it are unaffected; ResetRoot is the
// call that changes what they see.
void ConstUnit::SetLocation(Detail::ViewRootBox box, Common::String path) {
  box_ = std::move(box);
  path_ = std::move(path);
}

// Other handles on the box keep their own paths, which now resolve in the new root. The old root
// is destroyed here unless something else shares it, such as an iterator or a GetShared pointer,
// so references from GetUnit may end with this call.
void ConstUnit::ResetRoot(std::shared_ptr<const View::Unit> root, Common::String path) {
  *box_ = std::move(root);
  path_ = std::move(path);
}

ConstUnit::Item ConstUnit::Iterator::Current() const { return state_->Current(); }
void ConstUnit::Iterator::Next() const { state_->Next(); }
bool ConstUnit::Iterator::IsValid() const { return state_->IsValid(); }

}  // namespace Lyx
