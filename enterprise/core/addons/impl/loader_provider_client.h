// The module-wide holder of the host's addon-loader provider.
//
//   AddonLoaderProviderClient::Set(context.provider);  // when the host initialises an addon
//   std::shared_ptr<Core::AddonsLoader> loader = AddonLoaderProviderClient::Get().CreateLoader("", "");
#pragma once

namespace Core {
class AddonLoaderProvider;
}  // namespace Core

// Reads and writes are serialised by one recursive lock; any thread may call.
class AddonLoaderProviderClient {
 public:
  AddonLoaderProviderClient() = delete;

  // Stores `provider` (not owned; null included). Replacing a different provider already set
  // is reported through the safe assertion and goes on.
  static void Set(Core::AddonLoaderProvider* provider);
  // The stored provider. Without one, reports it through the safe assertion and returns a
  // provider whose loaders fail every LoadModule with 0x00C10001.
  static Core::AddonLoaderProvider& Get();
};
