// The file-level backup options: their writer and type record. Nothing of them is read in
// this module.
#pragma once
#include <cstdint>
#include <tuple>

#include "enterprise/serialize/field_table.h"

namespace Vesk::Dto {

// No fields of its own.
struct FileBackupOptions {};

// Writes nothing; returns the serializer.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const FileBackupOptions& value);

}  // namespace Vesk::Dto

// "Is" = "Vesk::Dto::FileBackupOptions"; read-only, any thread.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::FileBackupOptions>();

template <>
struct Serialization::Table<Vesk::Dto::FileBackupOptions> {
  static constexpr uint64_t kModule = 1;
  static constexpr std::tuple<> kFields{};
};
