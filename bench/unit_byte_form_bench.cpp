// The unit byte form written and read back, against msgpack's pack and unpack of the same tree
// (msgpack unpacks with copies of its strings) and against copying the same number of bytes.
// "lyx" writes the tree built in code, unit by unit; "lyx_read_tree" the same tree read from its
// byte form, which lies in one arena as msgpack's object (unpacked) lies in one zone.
#include <cstring>
#include <vector>

#include "bench/bench_registry.h"
#include "bench/peer_libraries/unit_tree_peers.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"

namespace {

void CopyBytes(benchmark::State& state, size_t size) {
  std::vector<uint8_t> from(size, 0x5a);
  std::vector<uint8_t> to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void Write(benchmark::State& state, const Lyx::Construction::Unit& unit, const Bench::Trees& trees) {
  for (auto _ : state) {
    Lyx::ByteArray bytes;
    Lyx::Util::UnitToBinary(unit, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * trees.byte_form.size()));
}

[[maybe_unused]] const bool kWrite = Bench::RegisterCase(
    "ByteFormWrite",
    {
        {"lyx", [](benchmark::State& state, const Bench::Trees& trees) { Write(state, *trees.unit, trees); }},
        {"lyx_read_tree",
         [](benchmark::State& state, const Bench::Trees& trees) { Write(state, *trees.read_unit, trees); }},
        {"msgpack",
         [](benchmark::State& state, const Bench::Trees& trees) {
           for (auto _ : state) benchmark::DoNotOptimize(Bench::MsgpackPeer::PackToNewBuffer(trees.message.get()));
           state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * trees.message_bytes.size()));
         }},
        {"memcpy",
         [](benchmark::State& state, const Bench::Trees& trees) { CopyBytes(state, trees.byte_form.size()); }},
    });

[[maybe_unused]] const bool kRead = Bench::RegisterCase(
    "ByteFormRead",
    {
        {"lyx",
         [](benchmark::State& state, const Bench::Trees& trees) {
           const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
           for (auto _ : state) {
             std::unique_ptr<Lyx::Construction::Unit> unit = Lyx::Util::UnitFromBinary(trees.byte_form, factory);
             benchmark::DoNotOptimize(unit.get());
           }
           state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * trees.byte_form.size()));
         }},
        {"msgpack",
         [](benchmark::State& state, const Bench::Trees& trees) {
           for (auto _ : state) {
             benchmark::DoNotOptimize(
                 Bench::MsgpackPeer::UnpackAndFree(trees.message_bytes.data(), trees.message_bytes.size()));
           }
           state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * trees.message_bytes.size()));
         }},
        {"memcpy",
         [](benchmark::State& state, const Bench::Trees& trees) { CopyBytes(state, trees.byte_form.size()); }},
    });

}  // namespace
