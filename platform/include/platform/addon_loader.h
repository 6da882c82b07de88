// The host's addon loader and the provider that makes loaders, as the module sees them.
#pragma once
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "platform/api.h"

namespace Core {

// Loads addon modules on the host's behalf. Any thread may use a loader it holds.
class PLATFORM_API AddonsLoader {
 public:
  AddonsLoader() = default;
  AddonsLoader(const AddonsLoader&) = delete;
  AddonsLoader& operator=(const AddonsLoader&) = delete;

  // Loads the module named `module_name`; the failure is returned.
  virtual Common::Error LoadModule(const std::string& module_name) = 0;
  // Releases what the loader has loaded.
  virtual void UnloadModules() = 0;
  virtual ~AddonsLoader() = default;
};

// Makes addon loaders. The host keeps the provider alive until the module is unloaded.
class PLATFORM_API AddonLoaderProvider : private Common::NonCopyable {
 public:
  AddonLoaderProvider() = default;
  virtual ~AddonLoaderProvider() = default;

  // A new loader for the two texts (passed as the caller has them); may be empty, and may
  // throw Common::Error.
  virtual std::shared_ptr<AddonsLoader> CreateLoader(const std::string& name, const std::string& selection) = 0;
};

}  // namespace Core
