// msgpack-c++'s pack and unpack, in a library of their own.
#include "bench/peer_libraries/unit_tree_peers.h"

namespace Bench::MsgpackPeer {
namespace {

// msgpack references no input bytes from the object it reads: like a unit, it owns its texts.
bool CopyEverything(msgpack::type::object_type, std::size_t, void*) { return false; }

}  // namespace

void Pack(const msgpack::object& object, msgpack::sbuffer& buffer) { msgpack::pack(buffer, object); }

size_t PackToNewBuffer(const msgpack::object& object) {
  msgpack::sbuffer buffer;
  msgpack::pack(buffer, object);
  return buffer.size();
}

int UnpackAndFree(const char* bytes, size_t size) {
  msgpack::object_handle handle = msgpack::unpack(bytes, size, CopyEverything);
  return static_cast<int>(handle.get().type);
}

}  // namespace Bench::MsgpackPeer
