// Removing the unit at a path, and putting a copy of a unit at a path.
#include "enterprise/common/lyx/unit_placement.h"

#include <utility>
#include <vector>

#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/detail/pattern_error.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/lyx/unit_path_text.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util {
namespace {

using ::Lyx::Detail::RequireComposite;

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x625589e4fce619caull;

// What RemoveUnitAtPath deletes: the property `name` of `parent`, whose value is `removed`
// (null when the parent has no such property).
struct Removal {
  Construction::CompositeValue* parent = nullptr;
  StaticName name;
  const Construction::Unit* removed = nullptr;
};

// Finds what RemoveUnitAtPath deletes, with all of its errors, and changes nothing.
Removal LocateRemoval(Construction::Unit* root, std::u16string_view path) {
  Removal removal;
  if (root == nullptr || FindUnitByPath(path, root) == nullptr) return removal;
  Common::String parent_path(path);
  StaticName name = SplitLastPathComponent(parent_path);
  // The empty name comes only from the empty path: the root is never removed.
  if (name.GetView().empty()) return removal;
  Construction::Unit& parent = CheckBranchValidity(FindUnitByPath(parent_path, root), parent_path);
  removal.parent = &RequireComposite(parent);
  Construction::Property* property = FindProperty(*removal.parent, name);
  removal.removed = property != nullptr ? &property->GetValue() : nullptr;
  removal.name = std::move(name);
  return removal;
}

// The error of a unit on the way that is not a composite; a plain Common::Error.
Common::Error MakeNonCompositeError(std::u16string_view path, const StaticName& next) {
  const Common::String detail = Common::SubstitutePlaceholders(Common::String(u"Path {0} contains non composite unit '{1}'"),
                                                               {Common::String(path), Common::MakeU16String(next.GetText())});
  const Common::String text = ::Lyx::Detail::FillLocalizedPattern(Common::Texts::kLyxPathPlacementFailed, {detail});
  return Common::Error(kErrorMissingOrInvalid, text.c_str(), COMMON_ERROR_LOCATION_AT(kFileConstant, "OnProperty", __LINE__));
}

// Follows the walk of a placement over the tree as the removal will leave it, changing
// nothing: it finds the deepest composite that exists on the way (the anchor) and the names
// of the composites to be made below it. The last name stays pending.
class PlacementPlanner final : public PathWalker {
 public:
  PlacementPlanner(Construction::Unit* root, const Construction::Unit* removed, std::u16string_view path)
      : anchor_(root), removed_(removed), path_(path) {}

  void OnProperty(const StaticName& name) override {
    // An empty pending name (the first, or an empty component) just gives way to the next.
    if (!pending_.GetView().empty()) Enter(name);
    pending_ = name;
  }
  void OnEmptyPath() override {}

  // Null when there is no root.
  Construction::Unit* Anchor() const { return anchor_; }
  const std::vector<StaticName>& Missing() const { return missing_; }
  const StaticName& Last() const { return pending_; }

 private:
  // Steps into the pending name; `next` is the component after it, for the error.
  void Enter(const StaticName& next) {
    if (anchor_ == nullptr || !missing_.empty()) {
      missing_.push_back(pending_);
      return;
    }
    Construction::Property* property = FindProperty(*anchor_, pending_);
    if (property == nullptr || &property->GetValue() == removed_) {
      missing_.push_back(pending_);
      return;
    }
    Construction::Unit& value = property->GetValue();
    if (::Lyx::Detail::AsComposite(value) == nullptr) throw MakeNonCompositeError(path_, next);
    anchor_ = &value;
  }

  Construction::Unit* anchor_;
  const Construction::Unit* removed_;
  std::u16string_view path_;
  std::vector<StaticName> missing_;
  StaticName pending_;
};

}  // namespace

void RemoveUnitAtPath(Construction::Unit* root, std::u16string_view path) {
  const Removal removal = LocateRemoval(root, path);
  if (removal.removed != nullptr) removal.parent->Remove(removal.name);
}

std::shared_ptr<Construction::Unit> PutUnitInLocation(std::shared_ptr<Construction::Unit> root, const View::Unit& source,
                                                      std::u16string_view path, const Construction::UnitFactory& factory) {
  if (path.empty()) return std::shared_ptr<Construction::Unit>(Copy(source, factory));

  // Check: the removal's lookup, then the walk over the tree as the removal leaves it.
  const Removal removal = LocateRemoval(root.get(), path);
  PlacementPlanner planner(root.get(), removal.removed, path);
  WalkPath(path, planner);
  Construction::CompositeValue* target = planner.Anchor() != nullptr ? &RequireComposite(*planner.Anchor()) : nullptr;

  // Build the new branch apart from the tree: the copy first, since `source` may be a unit
  // that the change replaces.
  std::unique_ptr<Construction::Property> branch = factory.CreateProperty(planner.Last(), Copy(source, factory));
  const std::vector<StaticName>& missing = planner.Missing();
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
    std::unique_ptr<Construction::Unit> composite = factory.CreateComposite();
    RequireComposite(*composite).Set(std::move(branch));
    branch = factory.CreateProperty(*name, std::move(composite));
  }
  if (root == nullptr) {
    root = factory.CreateComposite();
    target = &RequireComposite(*root);
  }

  // Change: set the branch, then delete the removed unit unless the branch replaced it.
  const StaticName branch_name = branch->GetName();
  target->Set(std::move(branch));
  if (removal.removed != nullptr && !(removal.parent == target && removal.name == branch_name)) {
    removal.parent->Remove(removal.name);
  }
  return root;
}

}  // namespace Lyx::Util
