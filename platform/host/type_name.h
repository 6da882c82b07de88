// Type-information names as a person reads them.
#pragma once
#include <string>

namespace Host {

// The demangled form of a class's type-information name
// ("N3Vum6Addons16IsolatedBusinessIN4Vesk6Backup13BackupCommandEEE" gives
// "Vum::Addons::IsolatedBusiness<Vesk::Backup::BackupCommand>"); any other name unchanged.
std::string ReadableTypeName(const std::string& name);

}  // namespace Host
