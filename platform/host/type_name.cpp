#include "platform/host/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Host {

std::string ReadableTypeName(const std::string& name) {
  // Class names begin with a nested name or a source-name length; a plain word such as "i"
  // would otherwise read as a builtin type.
  if (name.empty() || (name[0] != 'N' && (name[0] < '1' || name[0] > '9'))) return name;
  int status = 0;
  const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                        std::free);
  if (status != 0 || demangled == nullptr) return name;
  return demangled.get();
}

}  // namespace Host
