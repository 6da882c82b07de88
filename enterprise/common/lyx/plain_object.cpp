// The plain-object base of every data object.
#include "enterprise/common/lyx/plain_object.h"

#include <new>
#include <string>
#include <vector>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/path_removal.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/types_mismatch.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0xb28c8ae39d2422ccull;

// The localized pattern of `text_key` with "{N}" filled by argument N.
Common::Error MakeFilledError(uint32_t code, uint32_t text_key, const std::vector<Common::String>& arguments,
                              const Common::ErrorLocation& location) noexcept {
  // Building the text allocates, and an exception leaving a noexcept function would end the
  // process, so running out of memory yields the ready-made out-of-memory record in place of the
  // intended code.
  try {
    const char16_t* pattern = Common::LookupLocalizedText(text_key);
    // A key with no localized pattern gives an empty pattern, so the error still carries its code
    // and location, just no text.
    const Common::String text =
        Common::SubstitutePlaceholders(pattern ? Common::String(pattern) : Common::String(), arguments);
    return Detail::MakeObjectModelError(code, text.c_str(), location);
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

// The handler stored in place of a null one: nothing returns, every report throws.
class ThrowingErrorHandler final : public ErrorHandler {
 public:
  // Must stay constexpr: the constinit object below is built from it at compile time.
  constexpr ThrowingErrorHandler() = default;

  // Throwing here means code after a handler call is not reached under this handler; another
  // ErrorHandler may return, so callers can't rely on that in general.
  [[noreturn]] void PropertyNotFound(const StaticName& name) override {
    throw MakeFilledError(kErrorPropertyNotFound, Common::Texts::kLyxPropertyNotFound,
                          {Common::MakeU16String(name.GetText())},
                          COMMON_ERROR_LOCATION_AT(kFileConstant, "PropertyNotFound", 52));
  }
  [[noreturn]] void PropertyTypeMismatch(const StaticName& name, uint32_t expected, uint32_t actual) override {
    throw Util::Detail::MakePropertyTypeMismatchError(name, expected, actual);
  }
  [[noreturn]] void PropertyProcessingError(const StaticName& name, const Common::Error& error) override {
    Common::Error failure = MakeFilledError(kErrorMissingOrInvalid, Common::Texts::kLyxPropertyProcessingFailed,
                                            {Common::MakeU16String(name.GetText())},
                                            COMMON_ERROR_LOCATION_AT(kFileConstant, "PropertyProcessingError", 62));
    // The original error travels as the reason, so the outer text names only the property and the
    // cause is still there to read.
    failure.SetReason(error);
    throw failure;
  }
};

// Storage that is never destroyed, so the handler stays usable during unload.
union DefaultHandlerStorage {
  // A union starts with no live member, so the handler must be named here for it to exist at all.
  constexpr DefaultHandlerStorage() : handler() {}
  // Deliberately empty: a union does not destroy its members by itself, and this is what leaves
  // the handler alive at exit.
  ~DefaultHandlerStorage() {}
  ThrowingErrorHandler handler;
};
// constinit demands constant initialization, so the handler exists before dynamic initializers
// run. A PlainObjectData built in a global of another source file can therefore take its address.
constinit DefaultHandlerStorage default_handler_storage;

// Each constructor that accepts a handler passes it through here, which keeps handler_ non-null
// without a check at every use.
ErrorHandler* OrDefault(ErrorHandler* handler) noexcept { return handler ? handler : &GetDefaultErrorHandler(); }

[[noreturn]] void ThrowMissing(uint32_t text_key, const Common::ErrorLocation& location) {
  throw Detail::MakeObjectModelError(kErrorMissingOrInvalid, Common::LookupLocalizedText(text_key), location);
}

}  // namespace

ErrorHandler& GetDefaultErrorHandler() noexcept { return default_handler_storage.handler; }

// Only the handler is set; the other members keep their empty defaults, so an object on this data
// throws from Factory, Branch and Root until data is assigned to it.
PlainObjectData::PlainObjectData() noexcept : handler_(&GetDefaultErrorHandler()) {}

PlainObjectData::PlainObjectData(std::unique_ptr<Construction::Unit> root, const Construction::UnitFactory& factory,
                                 ErrorHandler* handler)
    : factory_(&factory), handler_(OrDefault(handler)) {
  // shared_ptr's constructor deletes the unit itself when its control block cannot be made.
  root_ = std::shared_ptr<Construction::Unit>(std::move(root));
  // Read from root_ and not from the parameter, which is null once moved from.
  branch_ = root_.get();
}

// The units are shared, not copied: a change made through one object shows in the other. This
// constructor also carries the default value getter along, which the ones taking a root or a
// source do not.
PlainObjectData::PlainObjectData(const PlainObjectData& other, ErrorHandler* handler) noexcept
    : root_(other.root_),
      branch_(other.branch_),
      factory_(other.factory_),
      handler_(handler ? handler : OrDefault(other.handler_)),
      default_value_getter_(other.default_value_getter_) {}

// branch_ reads root_, not the moved-from parameter. This relies on root_ being declared before
// branch_, since members are initialized in declaration order; swapping the declarations would
// break it.
PlainObjectData::PlainObjectData(std::shared_ptr<Construction::Unit> root, const Construction::UnitFactory& factory,
                                 ErrorHandler* handler) noexcept
    : root_(std::move(root)), branch_(root_.get()), factory_(&factory), handler_(OrDefault(handler)) {}

// Nothing checks that the branch belongs to the tree. The branch is a bare pointer kept alive only
// by the share of the root, so a unit from elsewhere could be gone while this data still points at
// it.
PlainObjectData::PlainObjectData(std::shared_ptr<Construction::Unit> root, Construction::Unit* branch,
                                 const Construction::UnitFactory& factory, ErrorHandler* handler) noexcept
    : root_(std::move(root)), branch_(branch), factory_(&factory), handler_(OrDefault(handler)) {}

PlainObjectData::PlainObjectData(const View::Unit& source, const Construction::UnitFactory& factory,
                                 ErrorHandler* handler)
    : PlainObjectData(Util::Copy(source, factory), factory, handler) {}

// The copied branch becomes a root of its own, so the new data no longer reaches the parents or
// siblings of the old branch. The getter is not taken over and stays null. When both branch and
// factory are absent, either may be the one reported, because the order of evaluating arguments is
// unspecified.
PlainObjectData::PlainObjectData(const BaseObject& object)
    : PlainObjectData(Util::Copy(object.Branch(), object.Factory()), object.Factory(), &object.Handler()) {}

// The null handler means "keep the one in data"; the result shares data's tree.
PlainObject::PlainObject(const PlainObjectData& data) noexcept : data_(data, nullptr) {}

// The getters below follow one pattern: test the stored pointer, throw with a text of their own,
// else hand out the part. They are const yet give mutable access, since constness covers the
// object and not the units it views.
const Construction::UnitFactory& PlainObject::Factory() const {
  if (data_.GetFactory() == nullptr)
    ThrowMissing(Common::Texts::kLyxObjectWithoutFactory, COMMON_ERROR_LOCATION_AT(kFileConstant, "Factory", 245));
  return *data_.GetFactory();
}

Construction::Unit& PlainObject::Branch() const {
  if (data_.GetBranch() == nullptr)
    ThrowMissing(Common::Texts::kLyxObjectWithoutBranch, COMMON_ERROR_LOCATION_AT(kFileConstant, "Branch", 252));
  return *data_.GetBranch();
}

// Returns the member itself, so the reference follows later assignments to this object and ends
// with it. Copy the pointer to keep the tree alive.
const std::shared_ptr<Construction::Unit>& PlainObject::Root() const {
  if (data_.GetRoot() == nullptr)
    ThrowMissing(Common::Texts::kLyxObjectWithoutRoot, COMMON_ERROR_LOCATION_AT(kFileConstant, "Root", 259));
  return data_.GetRoot();
}

ErrorHandler& PlainObject::Handler() const {
  if (data_.GetHandler() == nullptr)
    ThrowMissing(Common::Texts::kLyxObjectWithoutHandler, COMMON_ERROR_LOCATION_AT(kFileConstant, "Handler", 266));
  return *data_.GetHandler();
}

// Both parts are checked before the pointer is made, root first.
std::shared_ptr<Construction::Unit> PlainObject::ShareBranch() const {
  std::shared_ptr<Construction::Unit> root = Root();
  Construction::Unit& branch = Branch();
  // The result has a reference count separate from the root's; RootHolder adds one share of the
  // root for the whole group of copies. When the last copy goes, that share is given up and the
  // branch is left to its tree. If making the count fails, shared_ptr calls the deleter, which
  // again only gives up the share.
  return std::shared_ptr<Construction::Unit>(&branch, Util::RootHolder(std::move(root)));
}

BaseObject::BaseObject(const PlainObjectData& data) noexcept : PlainObject(data) {}

// The PlainObject base cannot be copied, so the copy is built from the other object's data and
// views the same units.
BaseObject::BaseObject(const BaseObject& other) noexcept : PlainObject(other.GetData()) {}

BaseObject& BaseObject::operator=(const BaseObject& other) noexcept {
  if (this == &other) return *this;
  // Root, branch, factory, handler and getter are all replaced, including this object's own
  // handler. The temporary takes its share of the new tree before the old one is released, so
  // assigning from an object that views the same tree keeps that tree alive.
  MutableData() = PlainObjectData(other.GetData(), nullptr);
  return *this;
}

std::unique_ptr<Construction::Unit> BaseObject::Copy() const {
  // Fetched first so that an object lacking both parts reports the factory; as arguments of one
  // call the order would be open.
  const Construction::UnitFactory& factory = Factory();
  return Util::Copy(Branch(), factory);
}

// The getter is a plain function pointer set through SetDefaultValueGetter; its result is passed
// on unchecked, null included.
const Construction::Unit* BaseObject::DefaultValue() const {
  const PlainObjectData::DefaultValueGetter getter = GetData().GetDefaultValueGetter();
  if (getter == nullptr) {
    ThrowMissing(Common::Texts::kLyxObjectWithoutDefaultValue,
                 COMMON_ERROR_LOCATION_AT(kFileConstant, "DefaultValue", 330));
  }
  return getter();
}

std::unique_ptr<Construction::Unit> BaseObject::CopyWithoutNil() const {
  const Construction::UnitFactory& factory = Factory();
  return Util::CopyWithoutTrait(Branch(), "Nil", factory);
}

// The lookup throws for a unit that is not a composite, while an absent property just ends the
// call. The mark sits on the property's value unit, so the property and its value stay in place.
void UnmarkNil(Construction::Unit& composite, const StaticName& name) {
  Construction::Property* property = Util::FindProperty(composite, name);
  if (property == nullptr) return;
  Construction::Unit& value = property->GetValue();
  if (Util::HasTrait(value, "Nil")) Util::RemoveTrait(value, "Nil");
}

Common::Error MakeBadCastError(const char* source_type, const char* target_type) noexcept {
  // The widening below allocates before MakeFilledError is entered, outside that function's own
  // handler, so this noexcept function needs one too.
  try {
    // Byte by byte, as run-time type names are plain ASCII.
    const auto widen = [](const char* name) {
      Common::String text;
      // The cast stops sign extension where char is signed: byte 0xE9 becomes 0x00E9 and not
      // 0xFFE9. A null name is read as "", so the loop ends at once.
      for (const char* c = name ? name : ""; *c != '\0'; ++c) text.push_back(static_cast<unsigned char>(*c));
      return text;
    };
    // The order matters: the source type fills "{0}" and the target type "{1}" of the pattern.
    return MakeFilledError(kErrorConversion, Common::Texts::kLyxObjectBadCast, {widen(source_type), widen(target_type)},
                           COMMON_ERROR_LOCATION_AT(kFileConstant, "MakeBadCastError", 151));
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

}  // namespace Lyx
