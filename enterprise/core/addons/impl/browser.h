// A shared handle on an addon loader that the host's addon-loader provider makes.
//
//   Core::AddonsBrowser browser = Core::AddonsBrowser::Create("");
//   if (browser.GetLoader()) browser.GetLoader()->LoadModule(name);
//   browser.VisitAddons(filter);  // every loaded addon
#pragma once
#include <memory>
#include <string>

namespace Core {

class Addon;
class AddonsLoader;
template <typename T>
class AddonHandler;

// Copies share the loader; the loader goes with the last handle. Used by one thread at a time.
class AddonsBrowser {
 public:
  // An empty handle.
  AddonsBrowser() = default;

  // A handle initialised with "" and `selection`.
  static AddonsBrowser Create(const std::string& selection);

  // Replaces the loader with one that the process's provider makes for the two texts. When the
  // provider throws a Common::Error, traces 0xC10004 (the cause as its reason) at level 4 and
  // keeps the handle as it was; other exceptions pass through.
  void Initialize(const std::string& name, const std::string& selection);

  // Has the loader call `handler` for every loaded addon, on this thread; nothing without a
  // loader. What the loader or the handler throws passes through.
  void VisitAddons(AddonHandler<Addon>& handler) const;

  // The loader, or null.
  const std::shared_ptr<AddonsLoader>& GetLoader() const noexcept { return loader_; }

 private:
  std::shared_ptr<AddonsLoader> loader_;
};

}  // namespace Core
