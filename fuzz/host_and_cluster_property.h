// The properties the host-and-cluster fuzz target checks, shared with the test that replays
// its inputs. The first byte picks the mode:
// - even: netlink datagrams through the walk of the link and address dumps; every link and
//   address recorded is what an independent walk of the same bytes finds (each address one
//   attribute of a whole message of a kept link, once), and nothing is read past a datagram;
// - odd: the cluster mode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "enterprise/migration/commands/common/impl/local_host_impl.h"
#include "fuzz/cluster_check_property.h"

namespace HostAndClusterFuzz {

namespace Host = MigrationManagement::LocalHostImpl;

// ---- Netlink mode ----------------------------------------------------------------------------
//
// After the mode byte the input is a run of datagrams, each a 16-bit little-endian length and
// that many bytes (cut at the end of the input and at the 4096 bytes a receive gives). The
// datagrams feed the link dump until it ends, then the address dump, as one listing does.

struct ReferenceAddress {
  uint8_t family = 0;
  uint8_t prefix_length = 0;
  std::vector<uint8_t> bytes;  // 4 or 16
};

struct ReferenceLink {
  int32_t index = 0;
  std::vector<uint8_t> hardware;
  bool hardware_set = false;
  std::string name;
  std::vector<ReferenceAddress> addresses;
};

enum class ReferenceOutcome { kBothDumpsEnded, kRefused, kInputEnded };

// The dumps as a plain reading of the message and attribute layout gives them.
class ReferenceListing {
 public:
  ReferenceOutcome outcome = ReferenceOutcome::kInputEnded;
  std::vector<ReferenceLink> links;

  // False once the listing is over.
  bool TakeDatagram(const uint8_t* bytes, size_t size) {
    size_t at = 0;
    while (at + 16 <= size) {
      uint32_t length = 0;
      for (int i = 3; i >= 0; --i) length = length * 256 + bytes[at + i];
      if (length < 16 || at + length > size) return true;
      const uint16_t type = static_cast<uint16_t>(bytes[at + 4] | bytes[at + 5] << 8);
      if (type == 3) {
        ++dumps_ended_;
        if (dumps_ended_ == 2) {
          outcome = ReferenceOutcome::kBothDumpsEnded;
          return false;
        }
        return true;  // the rest of this datagram is not read
      }
      if (type == 2) {
        outcome = ReferenceOutcome::kRefused;
        return false;
      }
      if (type == 16 && length >= 32) TakeLink(bytes + at, length);
      if (type == 20 && length >= 24) TakeAddress(bytes + at, length);
      at += (length + 3) / 4 * 4;
    }
    return true;
  }

 private:
  static uint16_t U16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
  static int32_t I32(const uint8_t* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
  }

  // Every attribute of a message from `first` on, as (type, payload offset, payload length).
  struct Attribute {
    uint16_t type;
    size_t offset;
    size_t length;
  };
  static std::vector<Attribute> Attributes(const uint8_t* message, size_t length, size_t first) {
    std::vector<Attribute> found;
    size_t at = first;
    while (at + 4 <= length) {
      const size_t attribute_length = U16(message + at);
      if (attribute_length < 4 || at + attribute_length > length) break;
      found.push_back({U16(message + at + 2), at + 4, attribute_length - 4});
      at += (attribute_length + 3) / 4 * 4;
    }
    return found;
  }

  void TakeLink(const uint8_t* message, size_t length) {
    const uint16_t device_type = U16(message + 18);
    if ((device_type & 0x1009) != 1) return;
    const int32_t index = I32(message + 20);
    if (!indexes_.emplace(index, links.size()).second) return;
    ReferenceLink link;
    link.index = index;
    for (const Attribute& attribute : Attributes(message, length, 32)) {
      const uint8_t* payload = message + attribute.offset;
      if (attribute.type == 1 && attribute.length <= 8) {
        link.hardware.assign(payload, payload + attribute.length);
        link.hardware_set = true;
      }
      if (attribute.type == 3) {
        const void* nul = std::memchr(payload, 0, attribute.length);
        if (nul == nullptr) continue;
        const size_t name_length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - payload);
        if (name_length + 1 <= 16) link.name.assign(reinterpret_cast<const char*>(payload), name_length);
      }
    }
    links.push_back(link);
    seen_.emplace_back();
  }

  void TakeAddress(const uint8_t* message, size_t length) {
    const auto link = indexes_.find(I32(message + 20));
    if (link == indexes_.end()) return;
    const uint8_t family = message[16];
    for (const Attribute& attribute : Attributes(message, length, 24)) {
      if (attribute.type != 1) continue;
      if (!((family == 2 && attribute.length == 4) || (family == 10 && attribute.length == 16))) continue;
      ReferenceAddress address;
      address.family = family;
      address.prefix_length = message[17];
      address.bytes.assign(message + attribute.offset, message + attribute.offset + attribute.length);
      std::vector<uint8_t> key = address.bytes;
      key.insert(key.begin(), family);
      if (!seen_[link->second].insert(key).second) continue;
      links[link->second].addresses.push_back(address);
    }
  }

  int dumps_ended_ = 0;
  std::map<int32_t, size_t> indexes_;
  std::vector<std::set<std::vector<uint8_t>>> seen_;
};

inline std::string Hex(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// True when the recorded links are those of the reference, field by field.
inline bool SameListing(const std::vector<Host::LocalInterface>& links, const ReferenceListing& reference,
                        std::string& why) {
  if (links.size() != reference.links.size()) {
    why = std::to_string(links.size()) + " links recorded, " + std::to_string(reference.links.size()) + " expected";
    return false;
  }
  for (size_t i = 0; i < links.size(); ++i) {
    const Host::LocalInterface& link = links[i];
    const ReferenceLink& expected = reference.links[i];
    const std::string which = "link " + std::to_string(i) + " (index " + std::to_string(expected.index) + ")";
    if (link.index != expected.index) {
      why = which + " has index " + std::to_string(link.index);
      return false;
    }
    if (link.name[15] != 0 || std::string(link.name) != expected.name) {
      why = which + " is named '" + std::string(link.name, strnlen(link.name, 16)) + "', not '" + expected.name + "'";
      return false;
    }
    const std::vector<uint8_t> hardware(link.hardware_address, link.hardware_address + link.hardware_address_length);
    if (link.hardware_address_length > 8 || hardware != expected.hardware) {
      why = which + " has hardware address " + Hex(hardware.data(), hardware.size());
      return false;
    }
    if (link.addresses.size() != expected.addresses.size()) {
      why = which + " has " + std::to_string(link.addresses.size()) + " addresses, " +
            std::to_string(expected.addresses.size()) + " expected";
      return false;
    }
    for (size_t j = 0; j < link.addresses.size(); ++j) {
      const Host::LocalInterfaceAddress& address = link.addresses[j];
      const ReferenceAddress& want = expected.addresses[j];
      uint8_t buffer[Host::kAddressBufferSize] = {};
      buffer[0] = want.family;
      const size_t at = want.family == 2 ? 4 : 8;
      std::memcpy(buffer + at, want.bytes.data(), want.bytes.size());
      const uint32_t length = want.family == 2 ? 16 : 28;
      if (address.length != length || address.prefix_length != want.prefix_length ||
          std::memcmp(address.address, buffer, sizeof buffer) != 0) {
        why = which + " address " + std::to_string(j) + " is " + Hex(address.address, address.length) + " /" +
              std::to_string(address.prefix_length) + ", expected " + Hex(buffer, length) + " /" +
              std::to_string(want.prefix_length);
        return false;
      }
    }
  }
  return true;
}

inline bool NetlinkWalkAgrees(const uint8_t* data, size_t size, std::string& why) {
  std::vector<Host::LocalInterface> links;
  Host::InterfaceDumpReader reader(links, 0);
  ReferenceListing reference;
  int dumps_ended = 0;
  bool refused = false;
  bool walking = true;
  bool reference_walking = true;
  size_t at = 0;
  while (at + 2 <= size && walking) {
    size_t length = static_cast<size_t>(data[at] | data[at + 1] << 8);
    at += 2;
    if (length > size - at) length = size - at;
    const size_t received = length > 4096 ? 4096 : length;
    // A buffer of exactly the received bytes, so that a read past them is caught.
    std::unique_ptr<uint8_t[]> datagram(new uint8_t[received > 0 ? received : 1]);
    if (received > 0) std::memcpy(datagram.get(), data + at, received);
    at += length;
    if (received == 0) continue;  // a receive of nothing is no datagram here
    switch (Host::WalkDatagram(std::span<const uint8_t>(datagram.get(), received),
                               [&reader](std::span<const uint8_t> message) { return reader.HandleMessage(message); })) {
      case Host::DatagramVerdict::kReceiveMore: break;
      case Host::DatagramVerdict::kStop: walking = ++dumps_ended < 2; break;
      case Host::DatagramVerdict::kFail:
        refused = true;
        walking = false;
        break;
    }
    if (reference_walking) reference_walking = reference.TakeDatagram(datagram.get(), received);
  }
  const bool ended = dumps_ended == 2;
  if (ended != (reference.outcome == ReferenceOutcome::kBothDumpsEnded) ||
      refused != (reference.outcome == ReferenceOutcome::kRefused)) {
    why = "the walk " + std::string(ended ? "ended both dumps" : refused ? "was refused" : "went on") +
          ", the reference disagrees";
    return false;
  }
  return SameListing(links, reference, why);
}

// ---- Cluster mode ----------------------------------------------------------------------------
//
// After the mode byte: one byte n, n bytes of the target's local ID, then the cluster object in
// its unit byte form (fuzz/cluster_check_property.h). Only Common::Error leaves the check, and
// its answer, or its failure, is that of a plain scan of the cluster's resources.
inline bool ClusterCheckAgrees(const uint8_t* data, size_t size, std::string& why) {
  return ClusterCheckFuzz::CheckAgreesWithScan(data, size, why);
}

// ---- Both ------------------------------------------------------------------------------------

inline bool PropertiesHold(const uint8_t* data, size_t size, std::string& why) {
  if (size == 0) return true;
  if ((data[0] & 1) == 0) return NetlinkWalkAgrees(data + 1, size - 1, why);
  return ClusterCheckAgrees(data + 1, size - 1, why);
}

}  // namespace HostAndClusterFuzz
