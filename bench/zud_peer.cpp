#include "bench/zud_peer.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace Bench::ZudPeer {
namespace {

void Check(int code, sqlite3* db, const char* what) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  Check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr), db, sql);
  return statement;
}

constexpr const char* kColumns = "id, name, path, owner, size, count, grp, modified";

// Steps the statement to its end, reading every column of every row.
Rows StepAll(sqlite3* db, sqlite3_stmt* statement) {
  Rows rows;
  int code = SQLITE_OK;
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* id = static_cast<const uint8_t*>(sqlite3_column_blob(statement, 0));
    rows.sum += static_cast<uint64_t>(sqlite3_column_bytes(statement, 0)) + (id != nullptr ? id[0] : 0);
    for (int text = 1; text <= 3; ++text) {
      const unsigned char* value = sqlite3_column_text(statement, text);
      rows.sum += static_cast<uint64_t>(sqlite3_column_bytes(statement, text)) + (value != nullptr ? value[0] : 0);
    }
    for (int number = 4; number <= 7; ++number) {
      rows.sum += static_cast<uint64_t>(sqlite3_column_int64(statement, number));
    }
    ++rows.rows;
  }
  Check(code, db, "step");
  sqlite3_reset(statement);
  return rows;
}

}  // namespace

struct Table::Statements {
  sqlite3* db = nullptr;
  sqlite3_stmt* select_all = nullptr;
  sqlite3_stmt* select_group = nullptr;
  sqlite3_stmt* select_key = nullptr;
};

Table::Table(const std::vector<Record>& records) : statements_(std::make_unique<Statements>()) {
  Statements& s = *statements_;
  // At its best: no allocation statistics (their global mutex), no mutex on the connection.
  static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)configured;
  Check(sqlite3_open_v2(":memory:", &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
        s.db, "open");
  Check(sqlite3_exec(s.db,
                     "CREATE TABLE objects (id BLOB PRIMARY KEY, name TEXT, path TEXT, owner TEXT, size INTEGER, "
                     "count INTEGER, grp INTEGER, modified INTEGER) WITHOUT ROWID",
                     nullptr, nullptr, nullptr),
        s.db, "create");
  sqlite3_stmt* insert =
      Prepare(s.db, (std::string("INSERT INTO objects (") + kColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)").c_str());
  Check(sqlite3_exec(s.db, "BEGIN", nullptr, nullptr, nullptr), s.db, "begin");
  for (const Record& record : records) {
    sqlite3_bind_blob(insert, 1, record.id.data(), static_cast<int>(record.id.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, record.name.data(), static_cast<int>(record.name.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, record.path.data(), static_cast<int>(record.path.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, record.owner.data(), static_cast<int>(record.owner.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert, 5, static_cast<sqlite3_int64>(record.size));
    sqlite3_bind_int64(insert, 6, record.count);
    sqlite3_bind_int64(insert, 7, record.group);
    sqlite3_bind_int64(insert, 8, record.modified);
    Check(sqlite3_step(insert), s.db, "insert");
    sqlite3_reset(insert);
  }
  Check(sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr), s.db, "commit");
  sqlite3_finalize(insert);
  s.select_all = Prepare(s.db, (std::string("SELECT ") + kColumns + " FROM objects").c_str());
  s.select_group = Prepare(s.db, (std::string("SELECT ") + kColumns + " FROM objects WHERE grp = ?").c_str());
  s.select_key = Prepare(s.db, (std::string("SELECT ") + kColumns + " FROM objects WHERE id = ?").c_str());
}

Table::~Table() {
  Statements& s = *statements_;
  for (sqlite3_stmt* statement : {s.select_all, s.select_group, s.select_key}) sqlite3_finalize(statement);
  sqlite3_close(s.db);
}

Rows Table::SelectAll() const { return StepAll(statements_->db, statements_->select_all); }

Rows Table::SelectGroup(uint32_t group) const {
  sqlite3_bind_int64(statements_->select_group, 1, group);
  return StepAll(statements_->db, statements_->select_group);
}

Rows Table::SelectKey(const std::array<uint8_t, 16>& id) const {
  sqlite3_bind_blob(statements_->select_key, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
  return StepAll(statements_->db, statements_->select_key);
}

}  // namespace Bench::ZudPeer
