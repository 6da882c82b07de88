// The local host name, and the test whether a host text names this machine: the resolver's
// addresses against the loopback addresses and the addresses of the machine's own links, read
// from the kernel over a routing netlink socket.
#include "enterprise/migration/commands/common/local_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/common/safe_close.h"
#include "core/file/name_encoding.h"
#include "enterprise/migration/commands/common/impl/local_host_impl.h"
#include "platform/linux_support.h"

namespace MigrationManagement {
namespace LocalHostImpl {
namespace {

// These are Linux's own numbers for AF_INET, AF_INET6, AF_NETLINK and AF_PACKET. The family field
// of the resolver's addresses and the family byte of the kernel's messages are compared with them
// directly, so they have to keep the platform's values.
constexpr uint16_t kFamilyIpv4 = 2;
constexpr uint16_t kFamilyIpv6 = 10;
constexpr int kDomainNetlink = 16;
constexpr uint8_t kFamilyPacket = 17;

constexpr uint16_t kMessageError = 2;
constexpr uint16_t kMessageDone = 3;
constexpr uint16_t kMessageNewLink = 16;
constexpr uint16_t kMessageGetLink = 18;
constexpr uint16_t kMessageNewAddress = 20;
constexpr uint16_t kMessageGetAddress = 22;

// Offsets follow the kernel's fixed layouts: a 16-byte message header, then 16 bytes of link data
// (attributes from 32) or 8 bytes of address data (attributes from 24). Each attribute opens with
// a 2-byte length, which counts its own 4-byte header, and a 2-byte type.
constexpr std::size_t kMessageHeaderSize = 16;
constexpr std::size_t kLinkAttributesStart = 32;
constexpr std::size_t kAddressAttributesStart = 24;
constexpr std::size_t kAttributeHeaderSize = 4;
constexpr uint16_t kLinkAttributeHardwareAddress = 1;
constexpr uint16_t kLinkAttributeName = 3;
constexpr uint16_t kAddressAttributeAddress = 1;

constexpr std::size_t kReceiveBufferSize = 4096;

// The read helpers copy through memcpy because the bytes come from a plain byte buffer with no
// alignment promise. Values stay in host byte order, which is what netlink uses for its headers.
uint16_t ReadU16(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

uint32_t ReadU32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

int32_t ReadI32(const uint8_t* at) {
  int32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void WriteU16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, sizeof value); }

// A Linux socket address starts with its 2-byte family, so this works for any family stored in the
// buffer.
uint16_t FamilyOf(const uint8_t (&address)[kAddressBufferSize]) { return ReadU16(address); }

// Netlink pads messages and attributes to 4 bytes: 5 becomes 8, and 8 stays 8.
std::size_t RoundUp4(std::size_t length) { return (length + 3) & ~static_cast<std::size_t>(3); }

// The 20 bytes are the 16-byte header and a family byte padded to 4. Bytes 12 to 15, the sender's
// port ID, stay 0. Link and address requests carry the same family byte; narrowing to one IP
// family happens in HandleAddress, on the replies.
std::array<uint8_t, 20> DumpRequest(uint16_t type, uint32_t sequence) {
  std::array<uint8_t, 20> request{};
  const uint32_t length = 20;
  const uint16_t flags = 0x0101;  // request, root
  std::memcpy(request.data(), &length, 4);
  std::memcpy(request.data() + 4, &type, 2);
  std::memcpy(request.data() + 6, &flags, 2);
  std::memcpy(request.data() + 8, &sequence, 4);
  request[16] = kFamilyPacket;
  return request;
}

// Calls `visit(type, payload)` for every well-formed attribute from `start` on; a length below
// the header or past the message ends the walk.
template <typename Visit>
void WalkAttributes(std::span<const uint8_t> message, std::size_t start, Visit visit) {
  std::size_t offset = start;
  // The first test guards the subtraction. Padding can carry the offset past the end: an attribute
  // of length 7 at offset 32 of a 39-byte message moves it to 40, and 39 - 40 would wrap to a huge
  // unsigned value.
  while (offset < message.size() && message.size() - offset >= kAttributeHeaderSize) {
    const std::size_t length = ReadU16(message.data() + offset);
    const uint16_t type = ReadU16(message.data() + offset + 2);
    if (length < kAttributeHeaderSize || length > message.size() - offset) return;
    visit(type, message.subspan(offset + kAttributeHeaderSize, length - kAttributeHeaderSize));
    // The stored length leaves out the padding, while the next attribute starts on a 4-byte
    // boundary.
    offset += RoundUp4(length);
  }
}

// Owns one descriptor, with -1 meaning closed. Copying is deleted because two owners would close
// the same descriptor, and the number may belong to another file by the second time.
class Socket {
 public:
  Socket() = default;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  virtual ~Socket() { Socket::Close(); }

  // May be called repeatedly: resetting the descriptor to -1 turns the destructor's later call
  // into a no-op after LoadLocalInterfaces has closed the socket itself.
  virtual void Close() {
    if (descriptor_ == -1) return;
    Common::SafeClose(descriptor_);
    descriptor_ = -1;
  }

 protected:
  int descriptor_ = -1;
};

// Splits transport from meaning: this class sends requests and loops over datagrams, while the
// derived class judges each message through HandleMessage and thereby decides when the loop ends.
class NetlinkSocket : public Socket {
 public:
  // Opens the routing netlink socket and binds it to a kernel-chosen port, no groups; the
  // socket stays closed when either fails.
  NetlinkSocket() {
    descriptor_ = OpenSocket(kDomainNetlink, SOCK_DGRAM, 0);
    if (descriptor_ == -1) return;
    sockaddr_nl local{};  // port ID and groups 0
    local.nl_family = kDomainNetlink;
    if (bind(descriptor_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) Close();
  }

  bool IsOpen() const { return descriptor_ != -1; }

  // True when the whole request went out.
  bool Send(const std::array<uint8_t, 20>& request) {
    if (!IsOpen()) return false;
    ssize_t sent;
    do {
      // A signal that arrives before anything is sent gives EINTR, so the same request is tried
      // again instead of failing the whole lookup.
      sent = send(descriptor_, request.data(), request.size(), 0);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(request.size());
  }

  // Receives datagrams until a message ends the dump or the kernel sends nothing; false when a
  // receive fails or the kernel refused the dump.
  bool ReceiveReplies() {
    if (!IsOpen()) return false;
    uint8_t buffer[kReceiveBufferSize];
    for (;;) {
      const ssize_t received = recv(descriptor_, buffer, sizeof buffer, 0);
      if (received < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (received == 0) return true;
      const std::size_t length = std::min(static_cast<std::size_t>(received), sizeof buffer);
      switch (WalkDatagram(std::span<const uint8_t>(buffer, length),
                           [this](std::span<const uint8_t> message) { return HandleMessage(message); })) {
        // This break leaves only the switch; the loop then receives the next datagram, since one
        // dump can span several.
        case DatagramVerdict::kReceiveMore: break;
        // The socket stays open here, so the next request can go out on it.
        case DatagramVerdict::kStop: return true;
        case DatagramVerdict::kFail: return false;
      }
    }
  }

 protected:
  virtual MessageVerdict HandleMessage(std::span<const uint8_t> message) = 0;
};

class NetlinkInterfaceList final : public NetlinkSocket {
 public:
  NetlinkInterfaceList(std::vector<LocalInterface>& links, uint16_t family_filter)
      : reader_(links, family_filter) {}
  ~NetlinkInterfaceList() override { Close(); }

 private:
  MessageVerdict HandleMessage(std::span<const uint8_t> message) override {
    return reader_.HandleMessage(message);
  }

  // One reader serves both dumps, because the address messages name their link only by index and
  // the table of indexes is built from the link messages.
  InterfaceDumpReader reader_;  // over the caller's list and family filter
};

}  // namespace

bool IsLoopbackAddress(const uint8_t (&address)[kAddressBufferSize], uint32_t length) {
  if (length < 16) return false;
  static constexpr uint8_t kIpv4Loopback[4] = {127, 0, 0, 1};
  static constexpr uint8_t kIpv6Loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static constexpr uint8_t kMappedLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
  switch (FamilyOf(address)) {
    case kFamilyIpv4: return std::memcmp(address + 4, kIpv4Loopback, 4) == 0;
    case kFamilyIpv6:
      return std::memcmp(address + 8, kIpv6Loopback, 16) == 0 || std::memcmp(address + 8, kMappedLoopback, 16) == 0;
    default: return false;
  }
}

bool IsLoopbackAddress(const HostAddress& address) { return IsLoopbackAddress(address.address, address.length); }

bool AddressesEqual(const uint8_t (&first)[kAddressBufferSize], uint32_t first_length,
                    const uint8_t (&second)[kAddressBufferSize], uint32_t second_length) {
  // Two empty addresses are equal, but an empty one never equals a filled one; their bytes are not
  // looked at.
  if (first_length == 0 || second_length == 0) return first_length == 0 && second_length == 0;
  const uint16_t family = FamilyOf(first);
  if (family != FamilyOf(second)) return false;
  switch (family) {
    case kFamilyIpv4: return std::memcmp(first + 2, second + 2, 6) == 0;  // port and address
    case kFamilyIpv6:
      // Flow information (bytes 4 to 7) and the scope ID after the address are left out, so a
      // link-local address matches whatever link it is scoped to. The port does count, for IPv4
      // too, so callers that want a pure address match must level the ports first.
      return std::memcmp(first + 2, second + 2, 2) == 0 && std::memcmp(first + 8, second + 8, 16) == 0;
    default:
      return first_length == second_length &&
             std::memcmp(first, second, std::min<uint32_t>(first_length, kAddressBufferSize)) == 0;
  }
}

bool AddressesEqual(const HostAddress& first, const LocalInterfaceAddress& second) {
  return AddressesEqual(first.address, first.length, second.address, second.length);
}

bool AddressesEqual(const LocalInterfaceAddress& first, const LocalInterfaceAddress& second) {
  return AddressesEqual(first.address, first.length, second.address, second.length);
}

// Returns -1 when the socket cannot be made. Close-on-exec keeps the descriptor from leaking into
// programs this process starts.
int OpenSocket(int domain, int type, int protocol) {
  LinuxEx::NetDHCPInit(true, true);
  const int descriptor = socket(domain, type, protocol);
  if (descriptor != -1) fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  return descriptor;
}

std::array<uint8_t, 20> LinkDumpRequest() { return DumpRequest(kMessageGetLink, 1); }

std::array<uint8_t, 20> AddressDumpRequest() { return DumpRequest(kMessageGetAddress, 2); }

DatagramVerdict WalkDatagram(std::span<const uint8_t> datagram, const MessageHandler& handle) {
  std::size_t offset = 0;
  // The subtraction cannot wrap because the step at the loop's end never moves the offset past the
  // datagram's size.
  while (datagram.size() - offset >= kMessageHeaderSize) {
    const uint32_t length = ReadU32(datagram.data() + offset);
    // A length that cannot be right makes the rest of this datagram unreadable, as the next
    // message's start is unknown. The rest is dropped, and receiving goes on.
    if (length < kMessageHeaderSize || length > datagram.size() - offset) return DatagramVerdict::kReceiveMore;
    switch (handle(datagram.subspan(offset, length))) {
      case MessageVerdict::kGoOn: break;
      case MessageVerdict::kStop: return DatagramVerdict::kStop;
      case MessageVerdict::kFail: return DatagramVerdict::kFail;
    }
    // The last message may lack its padding. With 37 bytes left and a length of 37, rounding gives
    // 40, and the cap holds the step at 37, leaving 0 and ending the loop.
    offset += std::min(RoundUp4(length), datagram.size() - offset);
  }
  return DatagramVerdict::kReceiveMore;
}

// The caller's list is borrowed, not copied, so it must outlive the reader. Nothing else may
// reorder or shorten it meanwhile, since links are found again by their position.
InterfaceDumpReader::InterfaceDumpReader(std::vector<LocalInterface>& links, uint16_t family_filter)
    : links_(&links), family_filter_(family_filter) {}

MessageVerdict InterfaceDumpReader::HandleMessage(std::span<const uint8_t> message) {
  if (message.size() < kMessageHeaderSize) return MessageVerdict::kGoOn;
  // The message type follows the 4-byte length in the header. Unknown types are passed over so
  // that they cannot end a dump.
  switch (ReadU16(message.data() + 4)) {
    case kMessageDone: return MessageVerdict::kStop;
    // A refused dump gets no end-of-dump message after the error.
    case kMessageError: return MessageVerdict::kFail;
    case kMessageNewLink: return HandleLink(message);
    case kMessageNewAddress: return HandleAddress(message);
    default: return MessageVerdict::kGoOn;
  }
}

MessageVerdict InterfaceDumpReader::HandleLink(std::span<const uint8_t> message) {
  // A message too short for its fixed part says nothing.
  if (message.size() < kLinkAttributesStart) return MessageVerdict::kGoOn;
  const uint16_t device_type = ReadU16(message.data() + 18);
  // The mask accepts Ethernet (1) and Wi-Fi (801 = 0x321, which leaves 1). The loopback device
  // (772 = 0x304) leaves 0 and is dropped, so its addresses never enter the list and need the
  // separate IsLoopbackAddress test.
  if ((device_type & 0x1009) != 1) return MessageVerdict::kGoOn;  // Ethernet and wireless links
  const int32_t index = ReadI32(message.data() + 20);
  // The first message for an index wins; a repeat would add a second entry for the same link.
  if (link_by_index_.count(index) != 0) return MessageVerdict::kGoOn;
  LocalInterface link;
  link.index = index;
  WalkAttributes(message, kLinkAttributesStart, [&link](uint16_t type, std::span<const uint8_t> payload) {
    if (type == kLinkAttributeHardwareAddress) {
      // An address too long for the field is ignored whole rather than cut.
      if (payload.size() > sizeof link.hardware_address) return;
      std::memcpy(link.hardware_address, payload.data(), payload.size());
      link.hardware_address_length = static_cast<uint32_t>(payload.size());
    } else if (type == kLinkAttributeName) {
      const auto end = std::find(payload.begin(), payload.end(), uint8_t{0});
      if (end == payload.end()) return;
      // The terminator is counted and copied, so "eth0" takes 5 bytes. A name without a
      // terminator, or too long with it, leaves the field as it was.
      const std::size_t with_nul = static_cast<std::size_t>(end - payload.begin()) + 1;
      if (with_nul > sizeof link.name) return;
      std::memcpy(link.name, payload.data(), with_nul);
    }
  });
  // Taken before the push, the list's size is the new link's position. The address sets grow in
  // the same step, so one position serves both containers.
  link_by_index_.emplace(index, links_->size());
  links_->push_back(std::move(link));
  link_addresses_.emplace_back();
  return MessageVerdict::kGoOn;
}

MessageVerdict InterfaceDumpReader::HandleAddress(std::span<const uint8_t> message) {
  if (message.size() < kAddressAttributesStart) return MessageVerdict::kGoOn;
  const uint8_t family = message[16];
  const uint8_t prefix_length = message[17];
  const auto found = link_by_index_.find(ReadI32(message.data() + 20));
  // Addresses of links that HandleLink left out, or has not seen yet, are dropped here. That is
  // why the link dump has to be complete before the address dump.
  if (found == link_by_index_.end()) return MessageVerdict::kGoOn;
  if (family_filter_ != 0 && family != family_filter_) return MessageVerdict::kGoOn;
  LocalInterface& link = (*links_)[found->second];
  std::set<AddressKey>& known = link_addresses_[found->second];
  WalkAttributes(message, kAddressAttributesStart, [&](uint16_t type, std::span<const uint8_t> payload) {
    if (type != kAddressAttributeAddress) return;
    LocalInterfaceAddress address;
    // The key is zeroed first, so the bytes an IPv4 address does not fill compare equal. The
    // family in byte 0 keeps the two kinds apart.
    AddressKey key{};
    key[0] = family;
    if (family == kFamilyIpv4 && payload.size() == 4) {
      // The result is laid out like a socket address, 16 bytes for IPv4 and 28 for IPv6, so
      // AddressesEqual can compare it with the resolver's output. A payload whose size does not
      // fit its family is skipped.
      std::memcpy(address.address + 4, payload.data(), 4);
      address.length = 16;
    } else if (family == kFamilyIpv6 && payload.size() == 16) {
      std::memcpy(address.address + 8, payload.data(), 16);
      address.length = 28;
    } else {
      return;
    }
    std::copy(payload.begin(), payload.end(), key.begin() + 2);
    // Equal addresses of one family are equal bytes here: the port is always 0.
    if (!known.insert(key).second) return;
    WriteU16(address.address, family);
    address.prefix_length = prefix_length;
    link.addresses.push_back(address);
  });
  return MessageVerdict::kGoOn;
}

// A filter of 0 takes both IP families. On false the list may still hold what arrived before the
// failure, so callers must go by the result and not by the contents.
bool LoadLocalInterfaces(std::vector<LocalInterface>& links, uint16_t family_filter) {
  links.clear();
  NetlinkInterfaceList list(links, family_filter);
  if (!list.IsOpen()) return false;
  // The order is binding: each dump is read to its end before the next request, because replies
  // are told apart by type alone and a leftover end message would finish the second dump early.
  // The first failure skips the remaining steps.
  const bool received = list.Send(LinkDumpRequest()) && list.ReceiveReplies() && list.Send(AddressDumpRequest()) &&
                        list.ReceiveReplies();
  list.Close();
  return received;
}

bool ResolveHostAddresses(HostAddressList& addresses, const char* host) {
  addresses.clear();
  if (host == nullptr || host[0] == 0) return false;
  LinuxEx::NetDHCPInit(true, true);
  addrinfo* results = nullptr;
  // Once this call succeeds, its answer is final, even if no address is usable; the NetBIOS lookup
  // is tried only when it fails. Without hints the same address can come back once per socket
  // type, and these repeats are kept.
  if (getaddrinfo(host, nullptr, nullptr, &results) == 0) {
    for (const addrinfo* result = results; result != nullptr; result = result->ai_next) {
      // The length is checked before the copy into the fixed-size buffer; an oversized entry is
      // skipped and the others still count.
      if (result->ai_addr == nullptr || result->ai_addrlen > kMaxResolvedAddressLength) continue;
      HostAddress address;
      std::memcpy(address.address, result->ai_addr, result->ai_addrlen);
      address.length = result->ai_addrlen;
      addresses.push_back(address);
    }
    freeaddrinfo(results);
    return !addresses.empty();
  }
  char text[64] = {};
  if (!LinuxEx::ResolveNetbiosName(host, text, sizeof text)) return false;
  text[sizeof text - 1] = 0;
  const in_addr_t value = inet_addr(text);
  if (value == INADDR_NONE) return false;
  HostAddress address;
  WriteU16(address.address, kFamilyIpv4);
  std::memcpy(address.address + 4, &value, 4);
  address.length = 16;
  addresses.push_back(address);
  return true;
}

bool MatchesLocalInterfaceAddress(const HostAddressList& addresses) {
  // Loopback is tested first, so a name such as localhost is usually answered without asking the
  // kernel for its links.
  for (const HostAddress& address : addresses) {
    if (IsLoopbackAddress(address)) return true;
  }
  std::vector<LocalInterface> links;
  if (!LoadLocalInterfaces(links, 0)) return false;
  // Local addresses carry port 0 and AddressesEqual compares ports, so the ports are cleared in
  // copies, leaving the caller's list untouched. Other families are left alone, as their bytes 2
  // and 3 need not be a port.
  std::vector<HostAddress> portless(addresses.begin(), addresses.end());
  for (HostAddress& address : portless) {
    const uint16_t family = FamilyOf(address.address);
    if (address.length != 0 && (family == kFamilyIpv4 || family == kFamilyIpv6)) WriteU16(address.address + 2, 0);
  }
  for (const LocalInterface& link : links) {
    for (const LocalInterfaceAddress& local : link.addresses) {
      for (const HostAddress& address : portless) {
        if (AddressesEqual(address, local)) return true;
      }
    }
  }
  return false;
}

}  // namespace LocalHostImpl

Common::String GetLocalHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name) != 0) return Common::String();
  name[sizeof name - 1] = 0;  // a name cut short need not end in NUL
  return ConvertLocalToUnicode(name);
}

bool IsLocalHostAddress(const Common::String& host) {
  std::string narrowed;
  narrowed.reserve(host.size());
  // Only the low byte survives: U+00E9 becomes 0xE9, while U+0100 becomes 0 and is refused by the
  // next test.
  for (const char16_t unit : host) narrowed.push_back(static_cast<char>(unit & 0xff));
  // A unit that narrows to NUL would cut the text short: the host tested would not be the one
  // named.
  if (narrowed.find('\0') != std::string::npos) return false;
  LocalHostImpl::HostAddressList addresses;
  if (!LocalHostImpl::ResolveHostAddresses(addresses, narrowed.c_str())) return false;
  return LocalHostImpl::MatchesLocalInterfaceAddress(addresses);
}

}  // namespace MigrationManagement
