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

void BindRecord(sqlite3_stmt* statement, const Record& record) {
  sqlite3_bind_blob(statement, 1, record.id.data(), static_cast<int>(record.id.size()), SQLITE_STATIC);
  sqlite3_bind_text(statement, 2, record.name.data(), static_cast<int>(record.name.size()), SQLITE_STATIC);
  sqlite3_bind_text(statement, 3, record.path.data(), static_cast<int>(record.path.size()), SQLITE_STATIC);
  sqlite3_bind_text(statement, 4, record.owner.data(), static_cast<int>(record.owner.size()), SQLITE_STATIC);
  sqlite3_bind_int64(statement, 5, static_cast<sqlite3_int64>(record.size));
  sqlite3_bind_int64(statement, 6, record.count);
  sqlite3_bind_int64(statement, 7, record.group);
  sqlite3_bind_int64(statement, 8, record.modified);
}

}  // namespace

struct Table::Statements {
  sqlite3* db = nullptr;
  sqlite3_stmt* select_all = nullptr;
  sqlite3_stmt* select_group = nullptr;
  sqlite3_stmt* select_key = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* delete_group = nullptr;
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
  s.insert =
      Prepare(s.db, (std::string("INSERT INTO objects (") + kColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)").c_str());
  Insert(records);
  s.select_all = Prepare(s.db, (std::string("SELECT ") + kColumns + " FROM objects").c_str());
  s.select_group = Prepare(s.db, (std::string("SELECT ") + kColumns + " FROM objects WHERE grp = ?").c_str());
  s.select_key = Prepare(s.db, (std::string("SELECT ") + kColumns + " FROM objects WHERE id = ?").c_str());
  s.upsert = Prepare(s.db, (std::string("INSERT INTO objects (") + kColumns +
                            ") VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET name = excluded.name, "
                            "path = excluded.path, owner = excluded.owner, size = excluded.size, "
                            "count = excluded.count, grp = excluded.grp, modified = excluded.modified")
                               .c_str());
  s.delete_group = Prepare(s.db, "DELETE FROM objects WHERE grp = ?");
}

Table::~Table() {
  Statements& s = *statements_;
  for (sqlite3_stmt* statement : {s.select_all, s.select_group, s.select_key, s.insert, s.upsert, s.delete_group}) {
    sqlite3_finalize(statement);
  }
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

void Table::Upsert(const Record& record) const {
  // Outside a transaction the statement is one of its own.
  BindRecord(statements_->upsert, record);
  Check(sqlite3_step(statements_->upsert), statements_->db, "upsert");
  sqlite3_reset(statements_->upsert);
}

size_t Table::DeleteGroup(uint32_t group) const {
  sqlite3_bind_int64(statements_->delete_group, 1, group);
  Check(sqlite3_step(statements_->delete_group), statements_->db, "delete");
  sqlite3_reset(statements_->delete_group);
  return static_cast<size_t>(sqlite3_changes(statements_->db));
}

void Table::Insert(const std::vector<Record>& records) const {
  sqlite3* db = statements_->db;
  sqlite3_stmt* insert = statements_->insert;
  Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  for (const Record& record : records) {
    BindRecord(insert, record);
    Check(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
  }
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}

}  // namespace Bench::ZudPeer
