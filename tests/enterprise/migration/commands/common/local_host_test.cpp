// The local host name against the kernel's node name; host texts resolving to this machine;
// the dump requests, the walk of netlink datagrams and the address tests on literal bytes.
#include "enterprise/migration/commands/common/local_host.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "enterprise/common/strings/utf8.h"
#include "enterprise/migration/commands/common/impl/local_host_impl.h"
#include "platform/linux_support_control.h"

namespace {

using namespace MigrationManagement::LocalHostImpl;
using Bytes = std::vector<uint8_t>;

// uname() reports the same node name that gethostname() does, so both sides come from one kernel
// value and the test holds on a machine of any name.
TEST(LocalHostName, IsTheKernelsNodeName) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(ConvertToUtf8(MigrationManagement::GetLocalHostName()), std::string(names.nodename));
}

// The device type of a link as /sys gives it; -1 when unknown.
int LinkDeviceType(const std::string& name) {
  std::ifstream file("/sys/class/net/" + name + "/type");
  int type = -1;
  // A file that opens but holds no number leaves 0 in `type`, since a failed extraction stores
  // zero, so -1 is returned outright instead of `type`.
  if (!(file >> type)) return -1;
  return type;
}

// Bit 0 must be set and bits 3 and 12 clear. Ethernet's 1 passes, and 801 (0x321) leaves 1 and
// passes. Loopback's 772 (0x304) leaves 0 and fails, and 0x1009 keeps all three bits and fails.
bool IsKeptDeviceType(int type) { return type >= 0 && (type & 0x1009) == 1; }

// The start-up counter and the NetBIOS names are shared by the whole process, so each test begins
// with a zero count and an empty name table.
class LocalHostAddress : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformStandin::ResetNetDHCPInitCalls();
    PlatformStandin::SetNetbiosNames({});
  }
  // Names set by a test are taken away again, so that tests outside this fixture cannot resolve
  // them.
  void TearDown() override { PlatformStandin::SetNetbiosNames({}); }
};

// The start-up count shows which path ran. Listing the links costs one start-up of its own, as
// KernelListsOnlyEthernetAndWirelessLinks checks, so a total of 1 leaves room for the resolution
// alone.
TEST_F(LocalHostAddress, LocalhostIsLoopbackWithoutAskingTheKernel) {
  EXPECT_TRUE(MigrationManagement::IsLocalHostAddress(u"localhost"));
  // One start-up for the resolution; opening a socket would be a second.
  EXPECT_EQ(PlatformStandin::NetDHCPInitCalls(), 1);
}

TEST_F(LocalHostAddress, TextsWithoutAResolutionToThisMachine) {
  struct Case {
    const char16_t* host;
    int init_calls;
  };
  const Case cases[] = {
      {u"", 0},
      // A unit narrowing to NUL would name a shorter host than the one given.
      {u"localhost\u0100.example", 0},
      {u"127.0.1.1", -1},
      {u"no-such-host-anywhere.invalid", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.host));
    // SetUp runs once for the whole table, so the count has to be cleared before each case or it
    // would add up over the rows.
    PlatformStandin::ResetNetDHCPInitCalls();
    EXPECT_FALSE(MigrationManagement::IsLocalHostAddress(c.host));
    if (c.init_calls >= 0) {
      EXPECT_EQ(PlatformStandin::NetDHCPInitCalls(), c.init_calls);
    }
  }
}

TEST_F(LocalHostAddress, UnitsAreNarrowedToTheirLowByte) {
  // U+016C narrows to 0x6C, "l"; a UTF-8 form would not resolve.
  EXPECT_TRUE(MigrationManagement::IsLocalHostAddress(u"\u016Cocalhost"));
}

// The names are unknown to the ordinary resolver, so any answer must come from the NetBIOS table.
// A broadcast address, a text that is no address and an unlisted name all end as a plain false.
TEST_F(LocalHostAddress, NetbiosAnswersWhatTheResolverCannot) {
  PlatformStandin::SetNetbiosNames({{"nbonly-here", "127.0.0.1"},
                                    {"nbonly-broadcast", "255.255.255.255"},
                                    {"nbonly-garbage", "not an address"}});
  EXPECT_TRUE(MigrationManagement::IsLocalHostAddress(u"nbonly-here"));
  EXPECT_FALSE(MigrationManagement::IsLocalHostAddress(u"nbonly-broadcast"));
  EXPECT_FALSE(MigrationManagement::IsLocalHostAddress(u"nbonly-garbage"));
  EXPECT_FALSE(MigrationManagement::IsLocalHostAddress(u"nbonly-unknown"));

  // The yes or no above hides the form of the address, so the resolver is also called directly and
  // its one result compared byte by byte.
  HostAddressList addresses;
  ASSERT_TRUE(ResolveHostAddresses(addresses, "nbonly-here"));
  ASSERT_EQ(addresses.size(), 1u);
  // Laid out as a sockaddr_in: family 2 in little-endian order, port 0, the address in network
  // order from byte 4, then eight bytes of padding that must be zero because all 16 are compared.
  const uint8_t expected[16] = {2, 0, 0, 0, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(addresses.front().length, 16u);
  EXPECT_EQ(std::memcmp(addresses.front().address, expected, 16), 0);
}

// This machine's IPv4 addresses on Ethernet or wireless links.
std::vector<std::string> OwnLinkIpv4Addresses() {
  std::vector<std::string> found;
  ifaddrs* list = nullptr;
  // A failure looks the same as a machine without such links: callers get an empty list and skip
  // or loop over nothing.
  if (getifaddrs(&list) != 0) return found;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // getifaddrs() may list an entry without an address, so the pointer is tested before its
    // family is read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!IsKeptDeviceType(LinkDeviceType(entry->ifa_name))) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
    found.push_back(text);
  }
  // The names and addresses belong to the list, so it is freed after the texts have been copied
  // out.
  freeifaddrs(list);
  return found;
}

TEST_F(LocalHostAddress, OwnLinkAddressIsThisMachine) {
  const std::vector<std::string> own = OwnLinkIpv4Addresses();
  if (own.empty()) GTEST_SKIP() << "no IPv4 address on an Ethernet or wireless link";
  for (const std::string& text : own) {
    SCOPED_TRACE(text);
    // The text holds digits and dots, so widening it character by character gives the same address
    // in UTF-16.
    EXPECT_TRUE(MigrationManagement::IsLocalHostAddress(Common::String(text.begin(), text.end())));
  }
}

TEST_F(LocalHostAddress, KernelListsOnlyEthernetAndWirelessLinks) {
  // Family 0 sets no filter, so IPv4 and IPv6 addresses are both collected. A sandbox may refuse
  // the socket, which skips the test instead of failing it.
  std::vector<LocalInterface> links;
  if (!LoadLocalInterfaces(links, 0)) GTEST_SKIP() << "no routing netlink socket here";
  EXPECT_EQ(PlatformStandin::NetDHCPInitCalls(), 1);
  std::set<int32_t> expected;
  if (struct if_nameindex* names = if_nameindex()) {
    // The array ends with an entry whose index is 0; real links are numbered from 1.
    for (const struct if_nameindex* name = names; name->if_index != 0; ++name) {
      if (IsKeptDeviceType(LinkDeviceType(name->if_name))) expected.insert(static_cast<int32_t>(name->if_index));
    }
    if_freenameindex(names);
  }
  std::set<int32_t> listed;
  for (const LocalInterface& link : links) {
    // insert() reports false in `second` when the index is already there, which catches a link
    // listed twice before the set could hide it.
    EXPECT_TRUE(listed.insert(link.index).second) << "link " << link.index << " twice";
    EXPECT_TRUE(IsKeptDeviceType(LinkDeviceType(link.name))) << link.name;
  }
  // Comparing whole sets catches a lost link as well as an extra one. A link that appears or goes
  // away between the two listings also makes them differ.
  EXPECT_EQ(listed, expected);
  for (const std::string& text : OwnLinkIpv4Addresses()) {
    SCOPED_TRACE(text);
    in_addr value{};
    ASSERT_EQ(inet_pton(AF_INET, text.c_str(), &value), 1);
    bool found = false;
    for (const LocalInterface& link : links) {
      for (const LocalInterfaceAddress& address : link.addresses) {
        // The IPv4 address follows two bytes of family and two of port. The length test keeps out
        // IPv6 entries, where offset 4 holds the flow information. Both sides are in network
        // order, so the bytes compare directly.
        found = found || (address.length == 16 && std::memcmp(address.address + 4, &value, 4) == 0);
      }
    }
    EXPECT_TRUE(found);
  }
}

// Both requests are a 16-byte netlink header and four more bytes, 20 in all as the first field
// says. They differ in the type at byte 4 (18 for links, 22 for addresses) and the sequence number
// at byte 8 (1 and 2).
TEST(LocalHostRequests, AreTheTwentyByteDumpRequests) {
  const std::array<uint8_t, 20> links = {20, 0, 0, 0, 18, 0, 0x01, 0x01, 1, 0, 0, 0, 0, 0, 0, 0, 17, 0, 0, 0};
  const std::array<uint8_t, 20> addresses = {20, 0, 0, 0, 22, 0, 0x01, 0x01, 2, 0, 0, 0, 0, 0, 0, 0, 17, 0, 0, 0};
  EXPECT_EQ(LinkDumpRequest(), links);
  EXPECT_EQ(AddressDumpRequest(), addresses);
}

// An Ethernet link, index 2, hardware address 52:54:00:12:34:56, name "eth0": 56 bytes.
const Bytes kEthernetLink = {
    56, 0, 0, 0, 16, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0,                  // header, new link
    0, 0, 1, 0, 2, 0, 0, 0, 0x43, 0x10, 0, 0, 0, 0, 0, 0,              // device type 1, index 2
    10, 0, 1, 0, 0x52, 0x54, 0x00, 0x12, 0x34, 0x56, 0, 0,             // hardware address
    9, 0, 3, 0, 'e', 't', 'h', '0', 0, 0, 0, 0};                       // name
// 192.0.2.9/24 on index 2: 32 bytes.
const Bytes kIpv4Address = {
    32, 0, 0, 0, 20, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0,                  // header, new address
    2, 24, 0, 0, 2, 0, 0, 0,                                           // IPv4, /24, index 2
    8, 0, 1, 0, 192, 0, 2, 9};
// fd00::2/64 on index 2: 44 bytes.
const Bytes kIpv6Address = {
    44, 0, 0, 0, 20, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0,
    10, 64, 0, 0, 2, 0, 0, 0,
    20, 0, 1, 0, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
// Closes a dump: message type 3 with a four-byte body. Joined behind other messages, it is what
// turns the verdict into kStop.
const Bytes kDone = {20, 0, 0, 0, 3, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The kernel's refusal: error -95, then the request's header.
const Bytes kRefused = {36, 0, 0, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0xa1, 0xff, 0xff, 0xff,
                        20, 0, 0, 0, 18, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};

// Adds no padding. That works because messages start at multiples of 4 and the constants above are
// 56, 32, 44, 20 and 36 bytes long; a message of odd length needs its fill bytes added by hand.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// Feeds literal datagrams through WalkDatagram into an InterfaceDumpReader, without a socket. The
// results gather in `links_`, which tests inspect between walks.
class LocalHostDatagrams : public ::testing::Test {
 protected:
  // One reader over `links_` for the whole test: what the reader has seen spans datagrams.
  DatagramVerdict Walk(const Bytes& datagram) {
    // A joined datagram may have spare capacity behind its last byte. This copy is sized to the
    // datagram, so a memory checker can notice a read past the end.
    const std::vector<uint8_t> exact(datagram.begin(), datagram.end());
    return WalkDatagram(std::span<const uint8_t>(exact.data(), exact.size()),
                        [this](std::span<const uint8_t> message) { return reader_.HandleMessage(message); });
  }
  // Replaces the reader, so it must be called before the first datagram of a test; what the former
  // reader had seen is not carried over.
  void SetFilter(uint16_t family) { reader_ = InterfaceDumpReader(links_, family); }

  // Declared before `reader_`, because members are initialised in this order and the reader is
  // built on this list.
  std::vector<LocalInterface> links_;
  InterfaceDumpReader reader_{links_, 0};
};

TEST_F(LocalHostDatagrams, LinkFieldsAreRecorded) {
  EXPECT_EQ(Walk(Join({kEthernetLink, kDone})), DatagramVerdict::kStop);
  ASSERT_EQ(links_.size(), 1u);
  EXPECT_EQ(links_[0].index, 2);
  EXPECT_STREQ(links_[0].name, "eth0");
  // The address has six bytes, but eight are compared, so the two behind it must be zero.
  const uint8_t hardware[8] = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56, 0, 0};
  EXPECT_EQ(links_[0].hardware_address_length, 6u);
  EXPECT_EQ(std::memcmp(links_[0].hardware_address, hardware, 8), 0);
  EXPECT_TRUE(links_[0].addresses.empty());
}

TEST_F(LocalHostDatagrams, OnlyEthernetAndWirelessDeviceTypesAreKept) {
  struct Case {
    uint8_t low;
    uint8_t high;
    bool kept;
  };
  // The device type is low + 256 * high: 1, 801 (0x321), 772 (0x304), 512 (0x200) and 4105
  // (0x1009). The last has bit 0 set like the first two, but is refused for bits 3 and 12.
  const Case cases[] = {{1, 0, true}, {0x21, 0x03, true}, {0x04, 0x03, false}, {0, 0x02, false}, {0x09, 0x10, false}};
  int32_t index = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.low + 256 * c.high);
    links_.clear();
    // List and reader are renewed together, so a row cannot be affected by links from the row
    // before.
    reader_ = InterfaceDumpReader(links_, 0);
    Bytes link = kEthernetLink;
    // The link body starts at byte 16 behind the header; the device type is at 18 and 19, low byte
    // first, and the index starts at 20.
    link[18] = c.low;
    link[19] = c.high;
    link[20] = static_cast<uint8_t>(++index);
    // A refused device type is no error. Without an end message the walk asks for more data
    // whether the link was kept or not.
    EXPECT_EQ(Walk(link), DatagramVerdict::kReceiveMore);
    EXPECT_EQ(links_.size(), c.kept ? 1u : 0u);
  }
}

// The first message for an index wins, and nothing of the second is merged into it: the name stays
// "eth0".
TEST_F(LocalHostDatagrams, RepeatedLinkIndexIsSkipped) {
  Bytes again = kEthernetLink;
  again[48] = 'X';  // the name "Xth0"
  Walk(Join({kEthernetLink, again}));
  ASSERT_EQ(links_.size(), 1u);
  EXPECT_STREQ(links_[0].name, "eth0");
}

TEST_F(LocalHostDatagrams, AddressesLandAtTheirSocketAddressOffsets) {
  // The link comes in a datagram of its own, and the addresses that follow still find it by index
  // 2. The order matters, since an address whose link is not yet known is skipped.
  Walk(kEthernetLink);
  EXPECT_EQ(Walk(Join({kIpv4Address, kIpv6Address, kIpv4Address, kDone})), DatagramVerdict::kStop);
  ASSERT_EQ(links_.size(), 1u);
  ASSERT_EQ(links_[0].addresses.size(), 2u);  // the repeated one once

  // The array's remaining bytes are zero, so comparing 112 bytes also proves that port, padding
  // and the space past the 16 used bytes are clear.
  uint8_t ipv4[112] = {2, 0, 0, 0, 192, 0, 2, 9};
  EXPECT_EQ(links_[0].addresses[0].length, 16u);
  EXPECT_EQ(links_[0].addresses[0].prefix_length, 24);
  EXPECT_EQ(std::memcmp(links_[0].addresses[0].address, ipv4, 112), 0);

  // The IPv6 address begins at byte 8, behind family, port and flow information, and ends at 24.
  // The four scope bytes up to length 28 stay zero, even for a link on index 2.
  uint8_t ipv6[112] = {10, 0, 0, 0, 0, 0, 0, 0, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  EXPECT_EQ(links_[0].addresses[1].length, 28u);
  EXPECT_EQ(links_[0].addresses[1].prefix_length, 64);
  EXPECT_EQ(std::memcmp(links_[0].addresses[1].address, ipv6, 112), 0);
}

TEST_F(LocalHostDatagrams, FamilyFilterKeepsOneFamily) {
  // 10 is AF_INET6 on Linux. The filter acts on addresses: the link is still recorded, and the
  // IPv4 address is dropped.
  SetFilter(10);
  Walk(Join({kEthernetLink, kIpv4Address, kIpv6Address}));
  ASSERT_EQ(links_.size(), 1u);
  ASSERT_EQ(links_[0].addresses.size(), 1u);
  EXPECT_EQ(links_[0].addresses[0].length, 28u);
}

// Each message spoils one thing in a good address. They share a datagram with the kept link on
// index 2, so a missing link cannot be why the others are skipped; just `other_index` points
// elsewhere.
TEST_F(LocalHostDatagrams, AddressesWithoutAKeptLinkOrOfAnOddFormAreSkipped) {
  Bytes other_index = kIpv4Address;
  other_index[20] = 3;
  Bytes ipv4_long = kIpv6Address;  // IPv4 with a 16-byte address
  // Changing the family byte alone leaves the attribute's length as it was, so family and address
  // size disagree: 16 bytes for IPv4 here, 4 bytes for IPv6 below.
  ipv4_long[16] = 2;
  Bytes ipv6_short = kIpv4Address;  // IPv6 with a 4-byte address
  ipv6_short[16] = 10;
  Bytes other_family = kIpv4Address;
  other_family[16] = 17;
  Bytes other_attribute = kIpv4Address;
  // Byte 26 is the attribute's type, after 16 bytes of header, 8 of address body and 2 of
  // attribute length. The address is read from type 1, so type 2 leaves the message without one.
  other_attribute[26] = 2;
  // The body stops after four bytes, just before the link index at byte 20, so there is nothing to
  // match with a link.
  const Bytes short_address = {20, 0, 0, 0, 20, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 24, 0, 0};
  Walk(Join({kEthernetLink, other_index, ipv4_long, ipv6_short, other_family, other_attribute, short_address}));
  ASSERT_EQ(links_.size(), 1u);
  EXPECT_TRUE(links_[0].addresses.empty());
}

// A bad attribute costs its own field and not the link: each row still records one link, with
// length 0 or an empty name for what was refused.
TEST_F(LocalHostDatagrams, OddLinkAttributesAreSkipped) {
  struct Case {
    const char* what;
    Bytes attributes;
    uint32_t hardware_length;
    const char* name;
  };
  // An attribute's length counts its four-byte header. A hardware address may have 8 bytes (length
  // 12) and is dropped whole at 9 (length 13), not cut. A name may have 16 bytes with its NUL
  // (length 20) and is dropped at 17 (length 21). Length 3 is shorter than the header, so the walk
  // ends there and the good name behind it is not reached.
  const Case cases[] = {
      {"nine-byte hardware address", {13, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, 0, ""},
      {"eight-byte hardware address", {12, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 8, ""},
      {"name without NUL", {8, 0, 3, 0, 'e', 't', 'h', '0'}, 0, ""},
      {"name of 16 bytes with its NUL",
       {20, 0, 3, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 0},
       0,
       "abcdefghijklmno"},
      {"name of 17 bytes with its NUL",
       {21, 0, 3, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 0, 0, 0, 0},
       0,
       ""},
      {"name ending before its attribute", {12, 0, 3, 0, 'l', 'o', 0, 'x', 'y', 'z', 0, 0}, 0, "lo"},
      {"attribute length 3 ends the walk", {3, 0, 3, 0, 9, 0, 3, 0, 'e', 't', 'h', '0', 0, 0, 0, 0}, 0, ""},
      {"attribute past the message", {9, 0, 3, 0, 'e', 't', 'h', '0'}, 0, ""},
      {"attribute header cut short", {9, 0}, 0, ""},
  };
  int32_t index = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    links_.clear();
    reader_ = InterfaceDumpReader(links_, 0);
    // The first 32 bytes are the header and the link body; the two attributes of the constant are
    // left off so that the row's own take their place.
    Bytes link(kEthernetLink.begin(), kEthernetLink.begin() + 32);
    link[20] = static_cast<uint8_t>(++index);
    link.insert(link.end(), c.attributes.begin(), c.attributes.end());
    // The declared length must match the new size. One byte is enough, as the longest row makes 32
    // + 24 = 56 bytes.
    link[0] = static_cast<uint8_t>(link.size());
    Walk(link);
    ASSERT_EQ(links_.size(), 1u);
    EXPECT_EQ(links_[0].hardware_address_length, c.hardware_length);
    EXPECT_STREQ(links_[0].name, c.name);
  }
}

// Broken lengths end the walk quietly: the verdict remains kReceiveMore, not kFail, and links read
// before the break are kept.
TEST_F(LocalHostDatagrams, MalformedMessageLengthsEndTheDatagram) {
  struct Case {
    const char* what;
    Bytes datagram;
    size_t links;
  };
  Bytes length_15 = kEthernetLink;
  length_15[0] = 15;
  Bytes past_end = kEthernetLink;
  past_end[0] = 60;
  Bytes link_3 = kEthernetLink;
  // A different index, so that a second link is counted and not skipped as a repeat.
  link_3[20] = 3;
  const Bytes short_link = {20, 0, 0, 0, 16, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  Bytes odd_length = kEthernetLink;  // 57 bytes declared: the next message starts at 60
  odd_length[0] = 57;
  odd_length.insert(odd_length.end(), {0, 0, 0, 0});
  // A length of 15 is below the 16-byte header, so the good link behind it is not reached. The
  // 20-byte link has a sound length but too small a body: it alone is skipped and the next is
  // read, giving 1. A length of 57 rounds up to 60, where the next link starts, giving 2.
  const Case cases[] = {
      {"length 15", Join({length_15, link_3}), 0},
      {"length past the end", past_end, 0},
      {"datagram under 16 bytes", Bytes(kEthernetLink.begin(), kEthernetLink.begin() + 15), 0},
      {"20-byte new link", Join({short_link, link_3}), 1},
      {"length rounded up to 4", Join({odd_length, link_3}), 2},
      {"tail under 16 bytes", Join({kEthernetLink, Bytes{56, 0, 0, 0, 16, 0}}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    links_.clear();
    reader_ = InterfaceDumpReader(links_, 0);
    EXPECT_EQ(Walk(c.datagram), DatagramVerdict::kReceiveMore);
    EXPECT_EQ(links_.size(), c.links);
  }
}

// One reader takes all three datagrams. Links behind an end or an error message are not read, so
// the count stays at 1. A message of another type is passed over, and link 3 then brings the count
// to 2, even though the reader has already seen an end.
TEST_F(LocalHostDatagrams, EndAndErrorMessagesEndTheDump) {
  Bytes link_3 = kEthernetLink;
  link_3[20] = 3;
  EXPECT_EQ(Walk(Join({kEthernetLink, kDone, link_3})), DatagramVerdict::kStop);
  EXPECT_EQ(links_.size(), 1u);
  EXPECT_EQ(Walk(Join({kRefused, link_3})), DatagramVerdict::kFail);
  EXPECT_EQ(links_.size(), 1u);
  const Bytes other_type = {20, 0, 0, 0, 24, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Walk(Join({other_type, link_3})), DatagramVerdict::kReceiveMore);
  EXPECT_EQ(links_.size(), 2u);
}

struct AddressCase {
  const char* what;
  Bytes bytes;
  uint32_t length;
};

// `bytes` must fit the address buffer, as nothing checks it here. The length is given separately
// so that a case can declare fewer bytes than it stores. An empty vector may have a null data(),
// which memcpy must not get even for zero bytes.
HostAddress MakeHostAddress(const Bytes& bytes, uint32_t length) {
  HostAddress address;
  if (!bytes.empty()) std::memcpy(address.address, bytes.data(), bytes.size());
  address.length = length;
  return address;
}

LocalInterfaceAddress MakeLocalAddress(const Bytes& bytes, uint32_t length) {
  LocalInterfaceAddress address;
  if (!bytes.empty()) std::memcpy(address.address, bytes.data(), bytes.size());
  address.length = length;
  return address;
}

TEST(LocalHostAddressTests, Loopback) {
  struct Case {
    const char* what;
    Bytes bytes;
    uint32_t length;
    bool loopback;
  };
  const Case cases[] = {
      {"127.0.0.1", {2, 0, 0, 0, 127, 0, 0, 1}, 16, true},
      {"127.0.0.1 with a port", {2, 0, 0x1f, 0x90, 127, 0, 0, 1}, 16, true},
      {"127.0.1.1", {2, 0, 0, 0, 127, 0, 1, 1}, 16, false},
      {"127.0.0.1 of length 15", {2, 0, 0, 0, 127, 0, 0, 1}, 15, false},
      {"::1", {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 28, true},
      {"::ffff:127.0.0.1", {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1}, 28, true},
      {"::ffff:127.0.0.2", {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 2}, 28, false},
      {"::2", {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 28, false},
      {"family 1 with loopback bytes", {1, 0, 0, 0, 127, 0, 0, 1}, 16, false},
      {"no address", {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsLoopbackAddress(MakeHostAddress(c.bytes, c.length)), c.loopback);
  }
}

TEST(LocalHostAddressTests, Equality) {
  struct Case {
    const char* what;
    Bytes first;
    uint32_t first_length;
    Bytes second;
    uint32_t second_length;
    bool equal;
  };
  const Bytes ipv4 = {2, 0, 0, 0, 192, 0, 2, 9};
  const Bytes ipv6 = {10, 0, 0, 0, 0, 0, 0, 0, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  // For IPv4 and IPv6 the family, port and address decide. The length (16 against 20), padding,
  // flow information and scope do not. Two addresses of length 0 are equal whatever their bytes
  // hold. Another family needs equal lengths and equal bytes within that length, so a difference
  // at byte 5 of a 4-byte address goes unnoticed.
  const Case cases[] = {
      {"same IPv4", ipv4, 16, ipv4, 16, true},
      {"IPv4 with garbage past the address", {2, 0, 0, 0, 192, 0, 2, 9, 1, 2, 3}, 16, ipv4, 16, true},
      {"IPv4 of different lengths", ipv4, 16, ipv4, 20, true},
      {"IPv4, other port", {2, 0, 0, 1, 192, 0, 2, 9}, 16, ipv4, 16, false},
      {"IPv4, other address", {2, 0, 0, 0, 192, 0, 2, 8}, 16, ipv4, 16, false},
      {"same IPv6", ipv6, 28, ipv6, 28, true},
      {"IPv6, other flow and scope",
       {10, 0, 0, 0, 9, 9, 9, 9, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5, 0, 0, 0},
       28,
       ipv6,
       28,
       true},
      {"IPv6, other port",
       {10, 0, 1, 0, 0, 0, 0, 0, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
       28,
       ipv6,
       28,
       false},
      {"IPv6, other address",
       {10, 0, 0, 0, 0, 0, 0, 0, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
       28,
       ipv6,
       28,
       false},
      {"other families", ipv4, 16, {10, 0, 0, 0, 192, 0, 2, 9}, 16, false},
      {"both empty", ipv4, 0, ipv6, 0, true},
      {"one empty", ipv4, 0, ipv4, 16, false},
      {"family 1, same bytes", {1, 0, '/', 'a'}, 4, {1, 0, '/', 'a'}, 4, true},
      {"family 1, other lengths", {1, 0, '/', 'a'}, 4, {1, 0, '/', 'a'}, 3, false},
      {"family 1, other bytes", {1, 0, '/', 'a'}, 4, {1, 0, '/', 'b'}, 4, false},
      {"family 1, differing past the length", {1, 0, '/', 'a', 'x'}, 4, {1, 0, '/', 'a', 'y'}, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AddressesEqual(MakeHostAddress(c.first, c.first_length), MakeLocalAddress(c.second, c.second_length)),
              c.equal);
    // The same pair with its sides swapped, both as interface addresses this time: the answer must
    // not depend on the order or on which address type comes first.
    EXPECT_EQ(AddressesEqual(MakeLocalAddress(c.second, c.second_length), MakeLocalAddress(c.first, c.first_length)),
              c.equal);
  }
}

TEST_F(LocalHostAddress, ResolvedPortsNeverMatter) {
  // AddressesEqual tells ports apart, and interface addresses are recorded with port 0, so the
  // match has to leave the resolved port out. Here it is 8080, on a loopback address that needs no
  // link on this machine.
  HostAddressList loopback = {MakeHostAddress({2, 0, 0x1f, 0x90, 127, 0, 0, 1}, 16)};
  EXPECT_TRUE(MatchesLocalInterfaceAddress(loopback));
  HostAddressList none;
  EXPECT_FALSE(MatchesLocalInterfaceAddress(none));

  const std::vector<std::string> own = OwnLinkIpv4Addresses();
  if (own.empty()) GTEST_SKIP() << "no IPv4 address on an Ethernet or wireless link";
  HostAddress address = MakeHostAddress({2, 0, 0x20, 0xfb}, 16);  // port 8443
  ASSERT_EQ(inet_pton(AF_INET, own.front().c_str(), address.address + 4), 1);
  HostAddressList with_port = {address};
  EXPECT_TRUE(MatchesLocalInterfaceAddress(with_port));
  address.address[7] ^= 0xff;
  HostAddressList other = {address};
  EXPECT_FALSE(MatchesLocalInterfaceAddress(other));
}

}  // namespace
