// The rows of a query against a database file, read by SQLite itself ("|" between columns,
// "NULL" for a null): what the SQL tests check the run time's writes and reads against.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

inline std::vector<std::string> SqliteRows(const std::string& path, const char* sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return {"(cannot open " + path + ")"};
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(st); i++) {
        const unsigned char* t = sqlite3_column_text(st, i);
        row += std::string(i ? "|" : "") + (t ? (const char*)t : "NULL");
      }
      rows.push_back(row);
    }
  } else {
    rows.push_back(std::string("(") + sqlite3_errmsg(db) + ")");
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}
