// Controls of the operational context and addon loader stand-ins, for the host program and
// tests. Not part of what a real host gives the module.
#pragma once
#include <cstddef>
#include <exception>
#include <string>
#include <utility>

namespace Core {
class Addon;
class AddonLoaderProvider;
class OperationalContext;
}  // namespace Core

namespace PlatformStandin {

// When false, GetOperationalContext answers false as in a process without a context (default
// true). Any thread.
void SetOperationalContextPresent(bool present);
// The built-in context: it answers every Query at once with code 1 and an empty map, keeps
// nothing and has no string values.
Core::OperationalContext* StandinOperationalContext();
// Makes GetOperationalContext hand out `context` (not owned; it must outlive its use); null
// goes back to the built-in one. Any thread.
void SetOperationalContext(Core::OperationalContext* context);
// How many times GetOperationalContext was called since the process started.
size_t OperationalContextCalls();

// The stand-in provider: every CreateLoader makes a new loader, whose LoadModule succeeds and
// records the name, and whose VisitAddons walks the loaded addons below. The provider lives
// until the process exits.
Core::AddonLoaderProvider& StandinAddonLoaderProvider();
// Makes CreateLoader rethrow `failure` (empty: stop failing). Any thread.
void SetAddonLoaderFailure(std::exception_ptr failure);
// Makes CreateLoader return an empty pointer while true. Any thread.
void SetAddonLoaderEmpty(bool empty);
// The two texts of the last CreateLoader call, and how many calls there were.
std::pair<std::string, std::string> LastAddonLoaderTexts();
size_t AddonLoaderRequests();
// The addons that every stand-in loader's VisitAddons walks, in the order added: the host adds
// the addons it holds and removes each before deleting it. Borrowed; null is ignored. Any
// thread.
void AddLoadedAddon(Core::Addon* addon);
void RemoveLoadedAddon(Core::Addon* addon);
// Loaders of the stand-in provider alive now.
size_t LiveAddonLoaders();

}  // namespace PlatformStandin
