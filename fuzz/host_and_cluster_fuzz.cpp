// Fuzzes the readers of this machine's and the cluster's outside bytes; the first byte picks
// the mode. Even: netlink datagrams through the walk of the link and address dumps, whose
// record must equal an independent walk of the same bytes, with nothing read past a datagram.
// Odd: a cluster object and a target through the ownership check, whose answer must equal a
// plain scan of the resources.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/host_and_cluster_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (HostAndClusterFuzz::PropertiesHold(data, size, why)) return 0;
  std::fprintf(stderr, "host and cluster: %s\n", why.c_str());
  std::abort();
}
