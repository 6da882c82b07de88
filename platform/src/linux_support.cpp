// Stand-in Linux support library: a network start-up that counts its calls and a NetBIOS
// resolver that answers from a table the test sets.
#include "platform/linux_support.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/linux_support_control.h"

namespace {

std::atomic<int> g_init_calls{0};

std::mutex g_names_lock;
std::map<std::string, std::string>& Names() {
  static std::map<std::string, std::string> names;
  return names;
}

}  // namespace

namespace LinuxEx {

int NetDHCPInit(bool, bool) {
  g_init_calls.fetch_add(1);
  return 0;
}

bool ResolveNetbiosName(const char* name, char* address, std::size_t address_size) {
  if (name == nullptr || address == nullptr) return false;
  std::lock_guard<std::mutex> hold(g_names_lock);
  const auto found = Names().find(name);
  if (found == Names().end() || found->second.size() >= address_size) return false;
  std::memcpy(address, found->second.c_str(), found->second.size() + 1);
  return true;
}

}  // namespace LinuxEx

namespace PlatformStandin {

int NetDHCPInitCalls() { return g_init_calls.load(); }

void ResetNetDHCPInitCalls() { g_init_calls.store(0); }

void SetNetbiosNames(std::map<std::string, std::string> names) {
  std::lock_guard<std::mutex> hold(g_names_lock);
  Names() = std::move(names);
}

}  // namespace PlatformStandin
