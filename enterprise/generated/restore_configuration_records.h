// The FTP connection and disk restore configurations as the restore options nest them: the
// disk restore record and the two field tables, written under module 57.
#pragma once
#include <cstdint>
#include <tuple>

#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/serialize/field_table.h"

namespace ConfigurationManagement {

struct DiskRestoreConfiguration {
  bool EnableResizeFromTapes = false;
  bool operator==(const DiskRestoreConfiguration&) const = default;
};

}  // namespace ConfigurationManagement

template <>
struct Serialization::Table<ConfigurationManagement::FtpConnectionConfiguration> {
  using T = ConfigurationManagement::FtpConnectionConfiguration;
  static constexpr uint64_t kModule = 57;
  static constexpr auto kFields =
      std::make_tuple(Field("ConnectionMode", &T::ConnectionMode), Field("ServerCommandPort", &T::ServerCommandPort));
};

template <>
struct Serialization::Table<ConfigurationManagement::DiskRestoreConfiguration> {
  using T = ConfigurationManagement::DiskRestoreConfiguration;
  static constexpr uint64_t kModule = 57;
  static constexpr auto kFields = std::make_tuple(Field("EnableResizeFromTapes", &T::EnableResizeFromTapes));
};
