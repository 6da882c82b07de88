// The process-wide table of component descriptions, by component id.
//
//   Runtime::ComponentInfoRegistry::Instance().Register(description);  // from a static initialiser
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "core/common/unix/mutex.h"
#include "enterprise/common/runtime/component_info.h"

namespace Runtime {

// Does not own the descriptions, which must outlive it (they are static objects). Any thread,
// also during static initialisation.
class ComponentInfoRegistry {
 public:
  // The one registry, made on first call (also from a static initialiser) and destroyed at exit.
  static ComponentInfoRegistry& Instance();

  // Files `info` under its component id; an entry already under that id is replaced.
  void Register(const Core::ComponentInfo& info);
  // The description filed under `id`, or null. For tests: nothing in the module looks one up.
  const Core::ComponentInfo* Find(uint32_t id) const;
  // The ids filed, in ascending order. For tests.
  std::vector<uint32_t> Ids() const;

  ComponentInfoRegistry(const ComponentInfoRegistry&) = delete;
  ComponentInfoRegistry& operator=(const ComponentInfoRegistry&) = delete;

 private:
  ComponentInfoRegistry() = default;
  ~ComponentInfoRegistry() = default;

  mutable Common::Mutex mutex_;
  std::map<uint32_t, const Core::ComponentInfo*> entries_;
};

}  // namespace Runtime
