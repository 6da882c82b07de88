// The trees the benchmarks run on, the same data in each model: in-memory units, nlohmann::json
// and msgpack objects.
//
// A plan-like tree: a composite with class traits, an id, a name, a schedule and an array of
// item composites (paths, sizes, times, ids, weights, nested options); every unit carries one
// or two traits. In JSON and msgpack a trait is a key "@name" of the unit's object (a value
// with traits becomes an object holding it under "value").
#pragma once
#include <cstddef>
#include <memory>
#include <msgpack.hpp>
#include <nlohmann/json.hpp>

#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Bench {

struct Trees {
  std::unique_ptr<Lyx::Construction::Unit> unit;
  // A second, separately built unit equal to `unit`.
  std::unique_ptr<Lyx::Construction::Unit> unit_twin;
  // `unit` read back from `byte_form` twice: trees whose blocks lie in order in an arena of
  // their own, as msgpack's object lies in its zone.
  std::unique_ptr<Lyx::Construction::Unit> read_unit;
  std::unique_ptr<Lyx::Construction::Unit> read_unit_twin;
  size_t unit_count = 0;  // trait values included
  Lyx::ByteArray byte_form;
  nlohmann::json json;
  nlohmann::json json_twin;
  msgpack::object_handle message;
  msgpack::sbuffer message_bytes;
  // Heap bytes per unit of the in-memory trees the cases make: a unit read from `byte_form`,
  // a copy of `json` and the object unpacked from `message_bytes`.
  double unit_bytes_per_unit = 0;
  double json_bytes_per_unit = 0;
  double message_bytes_per_unit = 0;
};

// About 2,000 units.
const Trees& PlanTree();
// About 200,000 units.
const Trees& LargeTree();

}  // namespace Bench
