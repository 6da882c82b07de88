// The caller's source location that every data-management request carries unchanged.
//
//   post_office.Report(CORE_ENTRY_POINT(), view, reader, handler);
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/common/error_location.h"

namespace Core {

// A value; copies share the byte block. Services keep their own copy of what they need.
struct EntryPoint {
  EntryPoint() = default;
  EntryPoint(uint64_t location_id, std::string source_file, uint32_t source_line)
      : id(location_id), file(std::move(source_file)), line(source_line) {}

  // The same kind of id as an error location's: the file's constant plus the line.
  uint64_t id = 0;
  std::string file;
  uint32_t line = 0;
  // Empty, and the value 0, in every entry point the module makes.
  std::shared_ptr<const std::vector<uint8_t>> data;
  uint64_t value = 0;
};

}  // namespace Core

// The entry point of the line where it stands.
#define CORE_ENTRY_POINT()                                                                               \
  (::Core::EntryPoint(                                                                                   \
      std::integral_constant<uint64_t, ::Common::Detail::SourceFileConstant(__FILE__)>::value + __LINE__, \
      __FILE__, __LINE__))
