// The host's addon loader and the provider that makes loaders, as the module sees them.
#pragma once
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "platform/api.h"

namespace Core {

class Addon;

// Told of addons one at a time by whoever walks them; the walker borrows it for the walk.
template <typename T>
class AddonHandler {
 public:
  virtual void Handle(T& addon) = 0;
  virtual ~AddonHandler() = default;
};

// Loads addon modules on the host's behalf. Any thread may use a loader it holds.
class PLATFORM_API AddonsLoader {
 public:
  AddonsLoader() = default;
  AddonsLoader(const AddonsLoader&) = delete;
  AddonsLoader& operator=(const AddonsLoader&) = delete;

  // Loads the module named `module_name`; the failure is returned.
  virtual Common::Error LoadModule(const std::string& module_name) = 0;
  // Calls `handler` once for every addon loaded in the process, on the calling thread, in the
  // host's order; what the handler throws passes to the caller and ends the walk.
  virtual void VisitAddons(AddonHandler<Addon>& handler) = 0;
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
