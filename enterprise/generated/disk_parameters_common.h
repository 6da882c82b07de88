// The disk-level backup options: their writer and type record. Nothing of them is read in
// this module.
#pragma once
#include <cstdint>
#include <tuple>

#include "enterprise/serialize/field_table.h"

namespace Vesk::Dto {

struct DiskBackupOptions {
  bool ExcludeQPV = false;
  bool ExcludePagefiles = false;
  bool CheckFileTimeStamp = false;
  uint32_t ChunkBlockSize = 0;
  bool ResetFreeBlocksList = false;
};

// Writes the five fields in member order into the open object; serializer errors pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const DiskBackupOptions& value);

}  // namespace Vesk::Dto

// "Is" = "Vesk::Dto::DiskBackupOptions"; read-only, any thread.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::DiskBackupOptions>();

template <>
struct Serialization::Table<Vesk::Dto::DiskBackupOptions> {
  using T = Vesk::Dto::DiskBackupOptions;
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields =
      std::make_tuple(Field("ExcludeQPV", &T::ExcludeQPV), Field("ExcludePagefiles", &T::ExcludePagefiles),
                      Field("CheckFileTimeStamp", &T::CheckFileTimeStamp), Field("ChunkBlockSize", &T::ChunkBlockSize),
                      Field("ResetFreeBlocksList", &T::ResetFreeBlocksList));
};
