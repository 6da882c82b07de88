// The parts of the local host test that callers do not use: address records, the resolver
// walk, the address tests, the netlink requests and the walk of received netlink datagrams.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <span>
#include <vector>

namespace MigrationManagement::LocalHostImpl {

constexpr uint32_t kAddressBufferSize = 112;
// The longest resolver address kept.
constexpr uint32_t kMaxResolvedAddressLength = 110;

// One resolved socket address as the resolver gave it; `length` 0 is no address. Bytes past
// `length` are not significant.
struct HostAddress {
  uint8_t address[kAddressBufferSize] = {};
  uint32_t length = 0;
};

// One address of a local link, as a socket address with the port 0.
struct LocalInterfaceAddress {
  uint8_t address[kAddressBufferSize] = {};
  uint32_t length = 0;
  uint8_t prefix_length = 0;
};

// One network link the kernel reported.
struct LocalInterface {
  std::vector<LocalInterfaceAddress> addresses;  // in the order they arrived
  uint8_t hardware_address[8] = {};
  uint32_t hardware_address_length = 0;
  int32_t index = 0;
  char name[16] = {};  // NUL-terminated, empty when the kernel gave none
};

using HostAddressList = std::list<HostAddress>;

// Clears `addresses` and fills it from the resolver, or from the NetBIOS resolver when the
// system resolver knows no such host; true when at least one address was found. An empty
// `host` answers false without resolving.
bool ResolveHostAddresses(HostAddressList& addresses, const char* host);

// True when any of `addresses` is a loopback address, or equals, whatever its port, an address
// of a kept local link. False when the kernel's lists cannot be read.
bool MatchesLocalInterfaceAddress(const HostAddressList& addresses);

// Only 127.0.0.1, ::1 and ::ffff:127.0.0.1 are loopback; a length below 16 never is.
bool IsLoopbackAddress(const uint8_t (&address)[kAddressBufferSize], uint32_t length);
bool IsLoopbackAddress(const HostAddress& address);

// Same family, port and address (IPv6 flow information and scope ignored); other families
// need equal lengths and bytes. A zero length equals only a zero length.
bool AddressesEqual(const uint8_t (&first)[kAddressBufferSize], uint32_t first_length,
                    const uint8_t (&second)[kAddressBufferSize], uint32_t second_length);
bool AddressesEqual(const HostAddress& first, const LocalInterfaceAddress& second);
bool AddressesEqual(const LocalInterfaceAddress& first, const LocalInterfaceAddress& second);

// Clears `links` and fills it with the Ethernet and wireless links and their addresses of the
// given family (0 for all); true when both kernel dumps were received whole.
bool LoadLocalInterfaces(std::vector<LocalInterface>& links, uint16_t family_filter);

// A close-on-exec socket, or -1 with errno set.
int OpenSocket(int domain, int type, int protocol);

// The two dump requests, as they go out.
std::array<uint8_t, 20> LinkDumpRequest();
std::array<uint8_t, 20> AddressDumpRequest();

// What one netlink message tells the receiver.
enum class MessageVerdict {
  kGoOn,  // receive further messages
  kStop,  // the dump has ended
  kFail,  // the kernel refused the dump
};

// What one datagram tells the receiver.
enum class DatagramVerdict {
  kReceiveMore,
  kStop,
  kFail,
};

// Handles one whole message (exactly its declared length).
using MessageHandler = std::function<MessageVerdict(std::span<const uint8_t> message)>;

// Walks the messages of one received datagram (exactly the received bytes), handing each
// whole message to `handle`. A malformed message length ends the walk of the datagram.
DatagramVerdict WalkDatagram(std::span<const uint8_t> datagram, const MessageHandler& handle);

// Records into a caller's list what the messages of the link and address dumps say: kept
// links once per interface index, in the order they came, and their addresses of the filtered
// family (0 for all) once each. The list is borrowed for the reader's life and is changed only
// through it.
class InterfaceDumpReader {
 public:
  InterfaceDumpReader(std::vector<LocalInterface>& links, uint16_t family_filter);

  // One whole message (exactly its declared length).
  MessageVerdict HandleMessage(std::span<const uint8_t> message);

 private:
  using AddressKey = std::array<uint8_t, 18>;  // family, then the address bytes

  MessageVerdict HandleLink(std::span<const uint8_t> message);
  MessageVerdict HandleAddress(std::span<const uint8_t> message);

  std::vector<LocalInterface>* links_;
  uint16_t family_filter_;
  std::map<int32_t, std::size_t> link_by_index_;     // position in the list
  std::vector<std::set<AddressKey>> link_addresses_;  // beside each link of the list
};

}  // namespace MigrationManagement::LocalHostImpl
