// What the data-class round trips share: a class's row, made from a filled object, and the rows
// of the command and replication classes, made beside their filled objects.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/unit.h"
#include "fuzz/data_object_rows.h"
#include "tests/enterprise/generated/round_trip.h"

namespace RoundTripTest {

// A data class's row: a filled object and its getters' answers as text.
struct ObjectRow {
  const char* name;
  std::function<std::shared_ptr<Lyx::Construction::Unit>()> filled_unit;
  std::function<std::string(const std::shared_ptr<Lyx::Construction::Unit>&)> answers;
};

template <typename T>
ObjectRow MakeObjectRow(const char* name, T (*fill)()) {
  return {name, [fill] { return std::shared_ptr<Lyx::Construction::Unit>(fill().Copy()); },
          [](const std::shared_ptr<Lyx::Construction::Unit>& root) { return DataObjectRows::ViewAnswers<T>(root); }};
}

// A new object of a class without setters.
template <typename T>
T Fresh() {
  return T(Factory());
}

// The rows of the records, results and requests of backups, validation, staging and shell.
std::vector<ObjectRow> CommandObjectRows();
// The rows of the replication and virtual machine classes.
std::vector<ObjectRow> ReplicationObjectRows();

}  // namespace RoundTripTest
