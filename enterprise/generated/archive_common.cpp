// The archive description, its settings and clean-up rules, with the type records of the
// archive unit.
#include "enterprise/generated/archive_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

// Keeps the type records of the archive unit as constants built once at load, and hands three of
// them out by reference through GetMetaInfo. Writing an archive starts at the ArchiveInfo
// operator, which goes through that type's field table; the settings inside it and their clean-up
// filter have operators of the same form. The constants are built from top to bottom, so
// kUnitConstants exists before the first record and is destroyed after the last. Code that runs
// during another file's static initialization cannot count on the records being built yet.
const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kSortingOptionsRecord = Serialization::MakeTypeRecord("ArchiveManagement::SortingOptions");
const Serialization::MetaInfo kPagingOptionsRecord = Serialization::MakeTypeRecord("ArchiveManagement::PagingOptions");
const Serialization::MetaInfo kArchiveFilterRecord = Serialization::MakeTypeRecord("ArchiveManagement::ArchiveFilter");
const Serialization::MetaInfo kSliceFilterRecord = Serialization::MakeTypeRecord("ArchiveManagement::SliceFilter");
const Serialization::MetaInfo kDeleteSliceFilterRecord =
    Serialization::MakeTypeRecord("ArchiveManagement::DeleteSliceFilter");
const Serialization::MetaInfo kBackupSetTraitsRecord = Serialization::MakeTypeRecord("ArchiveManagement::BackupSetTraits");
// Distinct from kDeleteSliceFilterRecord: the names differ only in the final 2, and GetMetaInfo
// for DeleteSliceFilter has to return the one without it.
const Serialization::MetaInfo kDeleteSliceFilter2Record =
    Serialization::MakeTypeRecord("ArchiveManagement::DeleteSliceFilter2");
const Serialization::MetaInfo kApplicationInfoRecord = Serialization::MakeTypeRecord("ArchiveManagement::ApplicationInfo");
const Serialization::MetaInfo kSliceItemCountersRecord =
    Serialization::MakeTypeRecord("ArchiveManagement::SliceItemCounters");
const Serialization::MetaInfo kSliceInfoRecord = Serialization::MakeTypeRecord("ArchiveManagement::SliceInfo");
const Serialization::MetaInfo kArchiveSettingsRecord = Serialization::MakeTypeRecord("ArchiveManagement::ArchiveSettings");
const Serialization::MetaInfo kArchiveInfoRecord = Serialization::MakeTypeRecord("ArchiveManagement::ArchiveInfo");
const Serialization::MetaInfo kGetSlicesInfoOptionsRecord =
    Serialization::MakeTypeRecord("ArchiveManagement::GetSlicesInfoOptions");
const Serialization::MetaInfo kConsolidateOptionsRecord =
    Serialization::MakeTypeRecord("ArchiveManagement::ConsolidateOptions");
const Serialization::MetaInfo kArchiveSecurityRecord = Serialization::MakeTypeRecord("ArchiveManagement::ArchiveSecurity");

// The media fields marked searchable; the writers here do not look them up.
const Serialization::FieldMetaInfoMap kSearchableTraits({
    {"MediaIDs", {{"Searchable", Serialization::kNilValue, ""}}},
    {"SliceMediaIDs", {{"Searchable", Serialization::kNilValue, ""}}},
});

}  // namespace

// The header's declaration of this specialization must be visible wherever GetMetaInfo is used for
// the type; a use that implicitly instantiates the primary template first makes the program
// ill-formed.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ArchiveManagement::ArchiveInfo>() {
  return kArchiveInfoRecord;
}

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ArchiveManagement::ArchiveSettings>() {
  return kArchiveSettingsRecord;
}

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ArchiveManagement::DeleteSliceFilter>() {
  return kDeleteSliceFilterRecord;
}

// The text comes from the rows of EnumTable in the header, so a new algorithm needs a row there to
// be written by name.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ArchiveEncryptionAlgorithm& value) {
  Serialization::WriteEnum(serializer, value);
  return serializer;
}

namespace ArchiveManagement {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const DeleteSliceFilter& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

// Output order follows the kFields tuple, not the order of the struct's members: moving an entry
// there moves it in the written object.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ArchiveSettings& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

// "Settings" is the twelfth of 26 fields, so the whole settings object goes out after
// "SlicesNumber" and before the remaining fourteen fields.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ArchiveInfo& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

}  // namespace ArchiveManagement
