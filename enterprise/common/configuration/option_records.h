// The data objects under the module's configuration records: a record of options, a list of
// options under "Values" and a filter of texts under "IncludeDomains" and "IncludeClasses".
//
//   Configuration::Filter filter(Lyx::GetDefaultUnitFactory());
//   filter.WriteIncludeClasses({u"Vesk::Dto::BackupPlan"});
//   std::vector<Common::String> classes = filter.ReadIncludeClasses();
//
// Records are not safe for concurrent use; DefaultValue may be called from any thread.
#pragma once
#include <vector>

#include "core/common/string.h"
#include "enterprise/common/lyx/error_handler.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/unit_builder_ref.h"

namespace Configuration {

// A record of options: "Is" = "Configuration::Option" and no field. Records of derived classes
// run MakeTypeDescription first, so they carry this "Is" as well as their own.
class Option : public Lyx::BaseObject {
 public:
  // No root, branch or factory; the default handler.
  Option() noexcept;
  // Shares `data`'s root and takes its branch, factory and handler; the unit is not examined.
  explicit Option(const Lyx::PlainObjectData& data) noexcept;
  // A new record made with `factory` (which must outlive it); a null handler is the default one.
  explicit Option(const Lyx::Construction::UnitFactory& factory, Lyx::ErrorHandler* handler = nullptr);
  Option(const Option& other) noexcept = default;
  Option& operator=(const Option& other) noexcept = default;
  ~Option() override = default;

  // The class's default unit, made on first use with the default unit factory; never null.
  const Lyx::Construction::Unit* DefaultValue() const override;

  // Writes the declaration into the open composite of `handle` and returns the handle.
  static Lyx::Util::UnitBuilderRef MakeTypeDescription(Lyx::Util::UnitBuilderRef handle);
  // The same, under the name declared records call on their base.
  static Lyx::Util::UnitBuilderRef BuildSchema(Lyx::Util::UnitBuilderRef handle) { return MakeTypeDescription(handle); }
};

// A list of options under "Values" (unset: an empty array marked "Nil").
class OptionSet : public Lyx::BaseObject {
 public:
  OptionSet() noexcept;
  explicit OptionSet(const Lyx::PlainObjectData& data) noexcept;
  explicit OptionSet(const Lyx::Construction::UnitFactory& factory, Lyx::ErrorHandler* handler = nullptr);
  OptionSet(const OptionSet& other) noexcept = default;
  OptionSet& operator=(const OptionSet& other) noexcept = default;
  ~OptionSet() override = default;

  const Lyx::Construction::Unit* DefaultValue() const override;
  static Lyx::Util::UnitBuilderRef MakeTypeDescription(Lyx::Util::UnitBuilderRef handle);

  // Replaces "Values" with an array of the options' units, keeping the old unit's traits that
  // the new one lacks by name, other than "IsEmpty" and "ptr_mark". The "Nil" mark is removed
  // first, also when the write then fails; a failure of the write is thrown and "Values" keeps
  // its old unit. Throws 0xfa0001 for a record without branch or factory.
  void WriteValues(const std::vector<Option>& values);
};

// Lists of texts under "IncludeDomains" and "IncludeClasses" (unset: empty arrays marked "Nil").
class Filter : public Lyx::BaseObject {
 public:
  Filter() noexcept;
  explicit Filter(const Lyx::PlainObjectData& data) noexcept;
  explicit Filter(const Lyx::Construction::UnitFactory& factory, Lyx::ErrorHandler* handler = nullptr);
  Filter(const Filter& other) noexcept = default;
  Filter& operator=(const Filter& other) noexcept = default;
  ~Filter() override = default;

  const Lyx::Construction::Unit* DefaultValue() const override;
  static Lyx::Util::UnitBuilderRef MakeTypeDescription(Lyx::Util::UnitBuilderRef handle);

  // The "IncludeClasses" texts, after removing its "Nil" mark. A missing property goes to the
  // handler's PropertyNotFound, an unreadable one to its PropertyProcessingError; when the
  // handler returns, the result is empty. Throws 0xfa0001 for a missing part of the record.
  std::vector<Common::String> ReadIncludeClasses() const;
  // Replaces "IncludeClasses" as WriteValues replaces "Values".
  void WriteIncludeClasses(const std::vector<Common::String>& classes);
};

}  // namespace Configuration
