// The source of one kind of option record: its type name and its default record.
#pragma once
#include "core/common/string.h"
#include "enterprise/common/configuration/option_records.h"

namespace Configuration {

class OptionProvider {
 public:
  OptionProvider() = default;
  OptionProvider(const OptionProvider&) = delete;
  OptionProvider& operator=(const OptionProvider&) = delete;
  virtual ~OptionProvider() = default;

  // The option record's type name.
  virtual Common::String GetTypeName() const = 0;
  // A new default record; throws Common::Error.
  virtual Option CreateDefaultOption() const = 0;
};

}  // namespace Configuration
