// The peer of the data-management benchmarks, SQLite with an in-memory database, behind a plain
// interface in its own translation unit; every statement is prepared once.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Bench::ZudPeer {

// One object as a row: the key, three texts (UTF-8), three numbers and a time stamp.
struct Record {
  std::array<uint8_t, 16> id{};
  std::string name;
  std::string path;
  std::string owner;
  uint64_t size = 0;
  uint32_t count = 0;
  uint32_t group = 0;
  int64_t modified = 0;
};

// What a query stepped through: its rows and a sum over every column read, so that nothing
// read is thrown away.
struct Rows {
  size_t rows = 0;
  uint64_t sum = 0;
};

// A table of the record's columns, the key primary, no other index.
class Table {
 public:
  explicit Table(const std::vector<Record>& records);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // SELECT of every row, every column read.
  Rows SelectAll() const;
  // SELECT ... WHERE grp = ?, every column read.
  Rows SelectGroup(uint32_t group) const;
  // SELECT ... WHERE id = ?, every column read.
  Rows SelectKey(const std::array<uint8_t, 16>& id) const;

  // INSERT ... ON CONFLICT (id) DO UPDATE of every column, its own transaction.
  void Upsert(const Record& record) const;
  // DELETE ... WHERE grp = ?; returns the rows deleted.
  size_t DeleteGroup(uint32_t group) const;
  // Inserts the records in one transaction.
  void Insert(const std::vector<Record>& records) const;

 private:
  struct Statements;
  std::unique_ptr<Statements> statements_;
};

}  // namespace Bench::ZudPeer
