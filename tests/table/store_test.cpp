// The row store against a naive model of all 65,536 rows: flags, data moving with its rows on
// insertion and deletion (with the owner's numbering kept or not), the remap, hidden positions,
// and the invariants of the ranges read back from the debug dump; then the limits, discarding,
// growth of rows and the dump text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "table/tblint.h"

namespace {

struct Entry {
  int first, last;
  bool data;
  unsigned flags;
};

// The ranges as the dump lists them (the gap line left out).
std::vector<Entry> Entries(TblRowStore* s) {
  static char buf[1 << 20];
  EXPECT_TRUE(TblStoreDumpText(s, buf, sizeof buf));
  std::vector<Entry> out;
  for (char* line = strtok(buf, "\n"); line; line = strtok(nullptr, "\n")) {
    if (!strcmp(line, "GAP")) continue;
    int a, b;
    unsigned seg, off, f;
    EXPECT_EQ(sscanf(line, "Min %d Max %d hMem %x:%x F %x", &a, &b, &seg, &off, &f), 5) << line;
    out.push_back({a, b, seg || off, f});
  }
  return out;
}

void CheckInvariants(TblRowStore* s) {
  std::vector<Entry> e = Entries(s);
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front().first, -32768);
  EXPECT_EQ(e.back().last, 32767);
  for (size_t i = 0; i < e.size(); i++) {
    EXPECT_LE(e[i].first, e[i].last);
    if (i) {
      EXPECT_EQ(e[i].first, e[i - 1].last + 1) << "hole or overlap at entry " << i;
    }
    if (e[i].flags & ROW_Fetched) {
      EXPECT_EQ(e[i].first, e[i].last) << "a fetched row shares its entry";
      EXPECT_TRUE(e[i].data);
    } else {
      EXPECT_FALSE(e[i].data);
    }
    if (i && !(e[i].flags & ROW_Fetched) && !(e[i - 1].flags & ROW_Fetched)) {
      EXPECT_NE(e[i].flags, e[i - 1].flags) << "unmerged neighbours at entry " << i;
    }
  }
}

// The naive model: every row's flags and the id written into its data.
struct Model {
  std::vector<unsigned> flags = std::vector<unsigned>(65536, 0);
  std::vector<unsigned> ids = std::vector<unsigned>(65536, 0);
  unsigned& F(int r) { return flags[r + 32768]; }
  unsigned& I(int r) { return ids[r + 32768]; }
  void Insert(int row, unsigned f, unsigned id) {
    int end = row < 0 ? -1 : 32767;
    for (int r = end; r > row; r--) F(r) = F(r - 1), I(r) = I(r - 1);
    F(row) = f | ROW_Fetched, I(row) = id;
  }
  void Delete(int row) {
    int end = row < 0 ? -1 : 32767;
    for (int r = row; r < end; r++) F(r) = F(r + 1), I(r) = I(r + 1);
  }
};

unsigned ReadId(TblRowStore* s, int row) {
  BYTE* d;
  if (!TblLockRowData(s, row, &d)) return 0;
  unsigned id;
  memcpy(&id, d, 4);
  TblUnlockRowData(s, row);
  return id;
}

void WriteId(TblRowStore* s, int row, unsigned id) {
  BYTE* d;
  ASSERT_TRUE(TblLockRowData(s, row, &d));
  memcpy(d, &id, 4);
  TblUnlockRowData(s, row);
}

void Compare(TblRowStore* s, Model& m, int from, int to) {
  for (int r = from; r <= to; r++) {
    WORD f;
    ASSERT_TRUE(TblStoreGetRowFlags(s, r, &f));
    ASSERT_EQ(f, m.F(r)) << "flags of row " << r;
    if (f & ROW_Fetched) {
      ASSERT_EQ(ReadId(s, r), m.I(r)) << "data of row " << r;
    }
  }
}

TEST(TableStore, RandomOperationsMatchTheModel) {
  TblRowStore* s = TblStoreCreate(0, 6400, FALSE, 8, FALSE);
  ASSERT_TRUE(s);
  Model m;
  std::mt19937 rng(7);
  unsigned nextId = 1;
  const WORD kFlagSet[] = {
      0, ROW_Selected, ROW_Edited, ROW_Hidden, ROW_Selected | ROW_Hidden, ROW_New, ROW_MarkDeleted};
  auto rowIn = [&](bool split) {
    return split ? -32750 + (int)(rng() % 300) : (int)(rng() % 1500);
  };
  for (int step = 0; step < 6000; step++) {
    SCOPED_TRACE(step);
    bool split = rng() % 5 == 0;
    int row = rowIn(split);
    switch (rng() % 6) {
      case 0:
      case 1: {  // flags, with or without data
        WORD f = kFlagSet[rng() % 7] | (rng() % 2 ? ROW_Fetched : 0);
        bool gained = (f & ROW_Fetched) && !(m.F(row) & ROW_Fetched);
        ASSERT_TRUE(TblStoreSetRowFlags(s, row, f));
        m.F(row) = f;
        if (gained) {
          WriteId(s, row, nextId);
          m.I(row) = nextId++;
        }
        break;
      }
      case 2:
      case 3:
        ASSERT_TRUE(TblStoreInsertRow(s, row, ROW_New));
        m.Insert(row, ROW_New, nextId);
        WriteId(s, row, nextId++);
        break;
      default:
        ASSERT_TRUE(TblStoreDeleteRow(s, row, FALSE));
        m.Delete(row);
        break;
    }
    if (step % 500 == 0) {
      CheckInvariants(s);
      Compare(s, m, -32750, -32400);
      Compare(s, m, 0, 1700);
    }
  }
  CheckInvariants(s);
  Compare(s, m, -32767, 32767);  // -32768 is the temporary row
  // Positions leave the hidden rows out, in each set separately.
  for (int set : {0, -32750}) {
    int pos = set, hidden = 0;
    for (int r = set; r < set + 1500; r++) {
      if (m.F(r) & ROW_Hidden) {
        hidden++;
        continue;
      }
      ASSERT_EQ(TblRowToPos(s, r), r - hidden) << r;
      ASSERT_EQ(TblPosToRow(s, pos), r) << pos;
      pos++;
    }
  }
  // The search walks the flags.
  int r = TBL_MinRow, count = 0;
  while (TblStoreNextRow(s, &r, ROW_Selected, ROW_Hidden)) {
    ASSERT_TRUE((m.F(r) & ROW_Selected) && !(m.F(r) & ROW_Hidden)) << r;
    count++;
  }
  int expected = 0;
  for (int k = -32767; k <= 32767; k++)
    expected += (m.F(k) & ROW_Selected) && !(m.F(k) & ROW_Hidden);
  EXPECT_EQ(count, expected);
  TblStoreDestroy(s);
}

TEST(TableStore, RemapKeepsTheOwnersNumbering) {
  TblRowStore* s = TblStoreCreate(0, 0, FALSE, 2, FALSE);
  ASSERT_TRUE(s);
  // Deleting row 10 twice with the numbering kept gives one pair (10, 2).
  ASSERT_TRUE(TblStoreDeleteRow(s, 10, TRUE));
  ASSERT_TRUE(TblStoreDeleteRow(s, 10, TRUE));
  struct Case {
    int owner;
    bool deleted;
    int row;
  };
  const Case kCases[] = {{9, false, 9},   {10, true, 9},   {11, true, 9},
                         {12, false, 10}, {40, false, 38}, {-32750, false, -32750}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.owner);
    EXPECT_EQ(TblIsFetchRowDiscarded(s, c.owner), c.deleted);
    if (!c.deleted) {
      EXPECT_EQ(TblRowFromFetch(s, c.owner), c.row);
      EXPECT_EQ(TblRowToFetch(s, c.row), c.owner);
    }
  }
  // A deletion below an earlier one lowers the later pair; split rows count on their own.
  ASSERT_TRUE(TblStoreDeleteRow(s, 5, TRUE));
  ASSERT_TRUE(TblStoreDeleteRow(s, -32749, TRUE));
  EXPECT_TRUE(TblIsFetchRowDiscarded(s, 5));
  EXPECT_EQ(TblRowFromFetch(s, 12), 9);
  EXPECT_EQ(TblRowToFetch(s, 9), 12);
  EXPECT_EQ(TblRowToFetch(s, -32750), -32750);
  EXPECT_EQ(TblRowToFetch(s, -32749), -32748);
  // The special numbers pass unchanged.
  for (int sp : {TBL_MaxRow, TBL_MinRow, TBL_TempRow}) EXPECT_EQ(TblRowToFetch(s, sp), sp);
  TblStoreDestroy(s);
}

TEST(TableStore, RandomKeptDeletionsMatchTheOwnersNumbers) {
  // The owner's numbers of the main rows as a list: a deletion with the numbering kept takes a
  // number out, the others keep theirs.
  TblRowStore* s = TblStoreCreate(0, 100, FALSE, 2, FALSE);
  std::vector<int> owner(3000);
  for (int i = 0; i < 3000; i++) owner[i] = i;
  std::vector<bool> gone(3000, false);
  std::mt19937 rng(11);
  for (int step = 0; step < 400; step++) {
    int d = (int)(rng() % owner.size());
    ASSERT_TRUE(TblStoreDeleteRow(s, d, TRUE));
    gone[owner[d]] = true;
    owner.erase(owner.begin() + d);
  }
  for (size_t r = 0; r < owner.size(); r++) {
    ASSERT_EQ(TblRowToFetch(s, (int)r), owner[r]) << r;
    ASSERT_EQ(TblRowFromFetch(s, owner[r]), (int)r) << owner[r];
  }
  for (int n = 0; n < 3000; n++) ASSERT_EQ(TblIsFetchRowDiscarded(s, n) != 0, gone[n]) << n;
  TblStoreDestroy(s);
}

TEST(TableStore, LimitsAndCreation) {
  struct Case {
    const char* name;
    int wanted;
    int limit;
  };
  const Case kCases[] = {{"default", 0, 100}, {"asked", 250, 250}, {"capped", 7000, 6400}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TblRowStore* s = TblStoreCreate(0, c.wanted, FALSE, 0, TRUE);
    ASSERT_TRUE(s);
    EXPECT_EQ(TblStoreRowLimit(s), c.limit);
    EXPECT_EQ(TblStoreRowSize(s), 1u);  // no columns: one byte per row
    TblStoreDestroy(s);
  }
  EXPECT_EQ(TblStoreCreate(0, -1, FALSE, 2, TRUE), nullptr);
}

TEST(TableStore, DiscardKeepsDirtyRowsAndTheProtectedRow) {
  TblRowStore* s = TblStoreCreate(0, 50, FALSE, 4, TRUE);
  ASSERT_TRUE(s);
  // Two rows in memory: a third of them rounds to 0, nothing can go.
  ASSERT_TRUE(TblStoreSetRowFlags(s, 0, ROW_Fetched));
  ASSERT_TRUE(TblStoreSetRowFlags(s, 1, ROW_Fetched));
  EXPECT_EQ(TblStoreDiscard(s, 0, 25), 0);
  for (int r = 2; r < 50; r++)
    ASSERT_TRUE(TblStoreSetRowFlags(
        s, r, r % 10 == 0 ? (WORD)(ROW_Fetched | ROW_Edited) : (WORD)ROW_Fetched));
  EXPECT_EQ(TblStoreRowsInMemory(s), 50);
  EXPECT_EQ(TblStoreDiscardableRows(s), 46);
  // The limit is reached: fetching row 100 discards rows far from it (from the start).
  ASSERT_TRUE(TblStoreSetRowFlags(s, 100, ROW_Fetched));
  EXPECT_LE(TblStoreRowsInMemory(s), 50);
  WORD f;
  for (int r = 10; r < 50; r += 10) {
    TblStoreGetRowFlags(s, r, &f);
    EXPECT_TRUE(f & ROW_Fetched) << "dirty row " << r << " was discarded";
  }
  TblStoreGetRowFlags(s, 1, &f);
  EXPECT_FALSE(f & ROW_Fetched) << "the walk starts at the far end";
  TblStoreGetRowFlags(s, 49, &f);
  EXPECT_TRUE(f & ROW_Fetched);
  CheckInvariants(s);
  // A store whose rows may not be discarded refuses at the limit.
  TblRowStore* t = TblStoreCreate(0, 3, FALSE, 4, FALSE);
  for (int r = 0; r < 3; r++) ASSERT_TRUE(TblStoreSetRowFlags(t, r, ROW_Fetched));
  EXPECT_FALSE(TblStoreSetRowFlags(t, 3, ROW_Fetched));
  TblStoreGetRowFlags(t, 3, &f);
  EXPECT_EQ(f, 0) << "a refused fetch leaves the row as it was";
  TblStoreDestroy(t);
  TblStoreDestroy(s);
}

TEST(TableStore, GrowRowsGrowsTheTemporaryRowToo) {
  TblRowStore* s = TblStoreCreate(0, 100, FALSE, 4, FALSE);
  ASSERT_TRUE(TblStoreSetRowFlags(s, 3, ROW_Fetched | ROW_Edited));
  WriteId(s, 3, 0x11223344);
  ASSERT_TRUE(TblStoreGrowRows(s, 2));
  EXPECT_EQ(TblStoreRowSize(s), 6u);
  EXPECT_GE(TblRowDataSize(s, 3), 6u);
  EXPECT_EQ(ReadId(s, 3), 0x11223344u);
  EXPECT_GE(TblRowDataSize(s, TBL_TempRow), 6u);
  BYTE* d;
  ASSERT_TRUE(TblLockRowData(s, 3, &d));
  EXPECT_EQ(d[4] | d[5], 0) << "the new cell is zero";
  TblUnlockRowData(s, 3);
  TblStoreDestroy(s);
  // In a store whose rows may be discarded, clean rows are discarded instead of grown.
  s = TblStoreCreate(0, 100, FALSE, 4, TRUE);
  ASSERT_TRUE(TblStoreSetRowFlags(s, 3, ROW_Fetched));
  ASSERT_TRUE(TblStoreGrowRows(s, 2));
  WORD f;
  TblStoreGetRowFlags(s, 3, &f);
  EXPECT_FALSE(f & ROW_Fetched);
  TblStoreDestroy(s);
}

TEST(TableStore, InsertBeforeALongRangeCostsFewEntries) {
  TblRowStore* s = TblStoreCreate(0, 100, FALSE, 2, FALSE);
  ASSERT_TRUE(TblStoreSetRowFlags(s, 1500, ROW_Fetched));
  size_t before = Entries(s).size();
  ASSERT_TRUE(TblStoreInsertRow(s, 100, 0));
  EXPECT_LE(Entries(s).size(), before + 2);
  WORD f;
  TblStoreGetRowFlags(s, 1501, &f);
  EXPECT_TRUE(f & ROW_Fetched) << "the fetched row moved up by one";
  // Inserting a split row never moves main rows.
  ASSERT_TRUE(TblStoreInsertRow(s, -32750, 0));
  TblStoreGetRowFlags(s, 1501, &f);
  EXPECT_TRUE(f & ROW_Fetched);
  CheckInvariants(s);
  TblStoreDestroy(s);
}

TEST(TableStore, DumpTextMarksTheGap) {
  TblRowStore* s = TblStoreCreate(0, 100, FALSE, 2, FALSE);
  char buf[3000];
  ASSERT_TRUE(TblStoreDumpText(s, buf, sizeof buf));
  EXPECT_STREQ(buf, "Min -32768 Max 32767 hMem 0000:0000 F 0\nGAP\n");
  ASSERT_TRUE(TblStoreSetRowFlags(s, 5, ROW_Selected));
  ASSERT_TRUE(TblStoreDumpText(s, buf, sizeof buf));
  std::string t = buf;
  EXPECT_NE(t.find("Min    5 Max    5 hMem 0000:0000 F 2\n"), std::string::npos) << t;
  EXPECT_NE(t.find("GAP\n"), std::string::npos);
  // A small buffer cannot hold every entry.
  char small[100];
  EXPECT_FALSE(TblStoreDumpText(s, small, sizeof small));
  TblStoreDestroy(s);
}

}  // namespace
