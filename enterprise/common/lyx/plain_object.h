// The plain-object base of every data object: where its composite unit lies in a shared tree,
// the factory and error handler it works with, and the "Nil" rule of unset fields.
//
//   Lyx::BaseObject object(Lyx::PlainObjectData(factory.CreateComposite(), factory));
//   std::unique_ptr<Lyx::Construction::Unit> copy = object.Copy();
//
// Objects and their trees are not safe for concurrent use; the shares of a root are counted
// atomically, so objects viewing one tree may be destroyed on different threads.
#pragma once
#include <memory>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/error_handler.h"
#include "enterprise/common/lyx/forward.h"

namespace Serialization {

// Marks data objects for the serializers; no data, no operations.
class CategoryHolder {};

}  // namespace Serialization

namespace Lyx {

class BaseObject;

// The process-wide handler stored in place of a null one: every operation throws a
// Common::Error. Stateless, never destroyed, usable from any thread.
ErrorHandler& GetDefaultErrorHandler() noexcept;

// Where one data object's composite lies. The handler is never null.
class PlainObjectData {
 public:
  // The default unit of an object's class, read-only.
  using DefaultValueGetter = const Construction::Unit* (*)();

  // Empty root, no branch, no factory, the default handler.
  PlainObjectData() noexcept;
  // Takes `root` over as the shared root, branch = root. When the share cannot be made the
  // unit is deleted and the failure passed on. A null `root` gives an empty root and branch.
  PlainObjectData(std::unique_ptr<Construction::Unit> root, const Construction::UnitFactory& factory,
                  ErrorHandler* handler = nullptr);
  // `other`'s root, branch, factory and getter with `handler`, or `other`'s when it is null.
  PlainObjectData(const PlainObjectData& other, ErrorHandler* handler) noexcept;
  // Branch = root.
  PlainObjectData(std::shared_ptr<Construction::Unit> root, const Construction::UnitFactory& factory,
                  ErrorHandler* handler = nullptr) noexcept;
  // `branch` lies inside `root`'s tree.
  PlainObjectData(std::shared_ptr<Construction::Unit> root, Construction::Unit* branch,
                  const Construction::UnitFactory& factory, ErrorHandler* handler = nullptr) noexcept;
  // A deep copy of `source` made with `factory` becomes the root and branch.
  PlainObjectData(const View::Unit& source, const Construction::UnitFactory& factory, ErrorHandler* handler = nullptr);
  // A deep copy of `object`'s branch made with its factory, keeping its handler. Throws as
  // its Factory and Branch do.
  explicit PlainObjectData(const BaseObject& object);

  PlainObjectData(const PlainObjectData&) = default;
  PlainObjectData(PlainObjectData&&) noexcept = default;
  PlainObjectData& operator=(const PlainObjectData&) = default;
  PlainObjectData& operator=(PlainObjectData&&) noexcept = default;
  ~PlainObjectData() = default;

  const std::shared_ptr<Construction::Unit>& GetRoot() const noexcept { return root_; }
  Construction::Unit* GetBranch() const noexcept { return branch_; }
  const Construction::UnitFactory* GetFactory() const noexcept { return factory_; }
  ErrorHandler* GetHandler() const noexcept { return handler_; }
  DefaultValueGetter GetDefaultValueGetter() const noexcept { return default_value_getter_; }
  void SetDefaultValueGetter(DefaultValueGetter getter) noexcept { default_value_getter_ = getter; }

 private:
  std::shared_ptr<Construction::Unit> root_;
  Construction::Unit* branch_ = nullptr;
  const Construction::UnitFactory* factory_ = nullptr;
  ErrorHandler* handler_;
  DefaultValueGetter default_value_getter_ = nullptr;
};

// Holds one PlainObjectData and hands its parts out. The getters of an empty part throw a
// plain Common::Error 0xfa0001.
class PlainObject : private ::Lyx::Detail::NonCopyable {
 public:
  const Construction::UnitFactory& Factory() const;
  Construction::Unit& Branch() const;
  const std::shared_ptr<Construction::Unit>& Root() const;
  ErrorHandler& Handler() const;
  bool HasBranch() const noexcept { return data_.GetBranch() != nullptr; }
  const PlainObjectData& GetData() const noexcept { return data_; }
  // A pointer to the branch that keeps the whole tree alive, past every object that views it.
  std::shared_ptr<Construction::Unit> ShareBranch() const;
  void SetDefaultValueGetter(PlainObjectData::DefaultValueGetter getter) noexcept {
    data_.SetDefaultValueGetter(getter);
  }

 protected:
  PlainObject() noexcept = default;
  explicit PlainObject(const PlainObjectData& data) noexcept;
  ~PlainObject() = default;
  PlainObjectData& MutableData() noexcept { return data_; }

 private:
  PlainObjectData data_;
};

// The base of every data object. Copies and assignment share the units; Copy makes a deep copy.
class BaseObject : public PlainObject, public ::Serialization::CategoryHolder {
 public:
  BaseObject() noexcept = default;
  // Shares `data`'s root; a null handler becomes the default one.
  explicit BaseObject(const PlainObjectData& data) noexcept;
  BaseObject(const BaseObject& other) noexcept;
  BaseObject& operator=(const BaseObject& other) noexcept;
  virtual ~BaseObject() = default;

  // A deep copy of the branch, traits included. Throws as Factory and Branch do.
  virtual std::unique_ptr<Construction::Unit> Copy() const;
  // The default unit of the object's class, from the stored getter; without one throws a
  // plain Common::Error 0xfa0001.
  virtual const Construction::Unit* DefaultValue() const;

  // A deep copy of the branch without the properties, at any depth, whose unit is marked
  // "Nil". The object's own units keep their marks.
  std::unique_ptr<Construction::Unit> CopyWithoutNil() const;
};

namespace Util {

// The deleter of ShareBranch's pointer: holds one share of the root and deletes nothing.
class RootHolder {
 public:
  explicit RootHolder(std::shared_ptr<Construction::Unit> root) noexcept : root_(std::move(root)) {}
  // Releases the share; the branch unit itself is never deleted here.
  void operator()(Construction::Unit*) noexcept { root_.reset(); }

 private:
  std::shared_ptr<Construction::Unit> root_;
};

}  // namespace Util

// Removes every "Nil" trait of the property `name` of `composite`; a missing property changes
// nothing. A unit that is not a composite throws the type mismatch as Common::Error.
void UnmarkNil(Construction::Unit& composite, const StaticName& name);

// 0xfa0018: an object of class `source_type` cannot be viewed as one of `target_type`. Null
// names read as empty texts. Returns, never throws.
Common::Error MakeBadCastError(const char* source_type, const char* target_type) noexcept;

}  // namespace Lyx
