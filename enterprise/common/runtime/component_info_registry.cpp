// The process-wide table of component descriptions.
#include "enterprise/common/runtime/component_info_registry.h"

#include "core/common/unix/lazy_semaphore_mutex.h"
#include "core/common/unix/scoped_lock.h"

namespace Runtime {
namespace {

// Serialises the registry's creation; usable before any initialiser has run.
constinit Common::LazySemaphoreMutex g_instance_lock;

}  // namespace

ComponentInfoRegistry& ComponentInfoRegistry::Instance() {
  Common::ScopedLock guard(g_instance_lock);
  static ComponentInfoRegistry registry;
  return registry;
}

void ComponentInfoRegistry::Register(const Core::ComponentInfo& info) {
  Common::ScopedLock guard(mutex_);
  entries_[info.GetComponentId()] = &info;
}

const Core::ComponentInfo* ComponentInfoRegistry::Find(uint32_t id) const {
  Common::ScopedLock guard(mutex_);
  const auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : found->second;
}

std::vector<uint32_t> ComponentInfoRegistry::Ids() const {
  Common::ScopedLock guard(mutex_);
  std::vector<uint32_t> ids;
  ids.reserve(entries_.size());
  for (const auto& entry : entries_) ids.push_back(entry.first);
  return ids;
}

}  // namespace Runtime
