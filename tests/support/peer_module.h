// An addon module loaded beside the test program's own module code, as the host loads one:
// its addons are taken and visited by the stand-in loaders while the PeerModule lives.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/addon.h"

namespace TestSupport {

class PeerModule {
 public:
  // dlopen of `path` with every symbol bound now, then its LoadAddons. Throws
  // std::runtime_error with the reason when either fails.
  explicit PeerModule(const std::string& path);
  // Removes the addons from the loaders' list, deletes them, then unloads the module.
  ~PeerModule();
  PeerModule(const PeerModule&) = delete;
  PeerModule& operator=(const PeerModule&) = delete;

  // The interface `type_name` of the first addon that answers it, or null.
  void* Find(const char* type_name) const;

 private:
  void* handle_ = nullptr;
  std::vector<std::unique_ptr<Core::Addon>> addons_;
};

}  // namespace TestSupport
