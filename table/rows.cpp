// Rows as the owner and the views see them: numbering (main rows from 0, split rows from
// -32750, the owner's numbering through the remap table), fetching from the owner at once or
// through the deferred queue, the open row count that grows as rows arrive, ranges, insertion
// and deletion with the focus kept on its row, flags, selection, searching, the context row and
// the reset. Main rows end at TBL_LastMainRow: the numbers above it are the special ones.
#include <algorithm>
#include <vector>

#include "table/tblint.h"

namespace {

constexpr WORD ROW_Queued = 0x4000;  // fetched and empty, waiting in the deferred queue

// Row numbers come in two kinds: the store's, without holes, and the owner's, which may skip
// deleted rows. If owner row 5 was deleted with its numbering kept, store row 5 answers to owner
// row 6, and ToOwner(5) gives 6.
int ToOwner(TblInstance* p, int row) { return TblRowToFetch(p->lpRowStore, row); }
// A discarded owner number has no store row: in the example above, owner 5 comes back as store row
// 4, its neighbour. That is why callers test TblIsFetchRowDiscarded before converting.
int FromOwner(TblInstance* p, int owner) { return TblRowFromFetch(p->lpRowStore, owner); }
// Yields 0 when the store is absent or does not find the row, so such a row reads as unfetched and
// unflagged.
WORD RowFlags(TblInstance* p, int row) {
  WORD f = 0;
  TblStoreGetRowFlags(p->lpRowStore, row, &f);
  return f;
}
// The split rows fill nSplitRows consecutive numbers: with three of them, -32750 to -32748. With
// none, no number passes.
bool InSplitRows(TblInstance* p, int row) {
  return row >= TBL_MinSplitRow && row < TBL_MinSplitRow + p->nSplitRows;
}

// The deferred-fetch queue: a near list in the program's local heap. Head {count, first,
// last}; nodes {value, next, previous}; 6 bytes each.
struct ListHead {
  WORD count;
  HLOCAL first, last;
};
struct ListNode {
  WORD value;
  HLOCAL next, prev;
};
static_assert(sizeof(ListHead) == 6 && sizeof(ListNode) == 6, "list records are 6 bytes");

HLOCAL ListCreate() { return LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ListHead)); }
// Allocates the node before touching the head, so a failed allocation leaves the list as it was.
// The blocks are LMEM_FIXED and carry no lock count, hence the locks without unlocks.
BOOL ListAppend(HLOCAL head, WORD value) {
  HLOCAL n = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ListNode));
  if (!n) return FALSE;
  ListHead* h = (ListHead*)LocalLock(head);
  ListNode* node = (ListNode*)LocalLock(n);
  node->value = value;
  node->prev = h->last;
  if (h->last)
    ((ListNode*)LocalLock(h->last))->next = n;
  else
    h->first = n;
  h->last = n;
  h->count++;
  return TRUE;
}
void ListFree(HLOCAL head, BOOL freeHead) {
  if (!head) return;
  ListHead* h = (ListHead*)LocalLock(head);
  for (HLOCAL n = h->first; n;) {
    // The link is read before its node is freed; afterwards it would be gone.
    HLOCAL next = ((ListNode*)LocalLock(n))->next;
    LocalFree(n);
    n = next;
  }
  // Matters when freeHead is FALSE: the head survives as an empty list that ListAppend can use
  // again.
  h->first = h->last = 0;
  h->count = 0;
  if (freeHead) LocalFree(head);
}

// Closes the open count with the rows fetched so far.
void CloseCount(HWND table) {
  TblInstance* p = TblInst(table);
  // A second call returns here, so the provisional range is replaced once per open count. With no
  // row fetched, nLastFetched is -1 and the range becomes empty.
  if (!(p->wFlags2 & F2_CountOpen)) return;
  p->wFlags2 &= (WORD)~F2_CountOpen;
  TblSetRowRange(table, 0, p->nLastFetched);
  TblCallUpdateHook(table, 13);
}

// The previous row before row (same set) that is not hidden, or 0.
int PrevVisible(HWND table, int row) {
  TblInstance* p = TblInst(table);
  int r = row;
  while (TblStorePrevRow(p->lpRowStore, &r, 0, ROW_Hidden)) {
    // The sign of the starting row picks the set to stay in. From main row 4 with row 3 hidden the
    // answer is 2; from the first split row the search leaves the set and the answer is 0.
    if (row >= 0 ? r >= p->nFirstRow : InSplitRows(p, r)) return r;
    break;
  }
  return 0;
}

}  // namespace

// Takes a store number. The temporary row belongs to neither set and passes; an empty main range,
// with nLastRow at -1, admits no main row.
BOOL TblInRange(TblInstance* p, int row) {
  if (row == TBL_TempRow) return TRUE;
  if (row >= 0) return row >= p->nFirstRow && row <= p->nLastRow;
  return InSplitRows(p, row);
}

// Clearing the handle matters twice: a run message still in the message queue finds nothing to do,
// and the next TblQueueFetch creates a new list and posts its own message.
void TblFreeFetchQueue(TblInstance* p) {
  ListFree(p->hFetchQueue, TRUE);
  p->hFetchQueue = 0;
}

// Stores the focus twice, as the current row and as the remembered row of its set. TblSwitchPane
// reads the remembered one to return to where the other pane was left. The hook is given the
// previous row.
void TblSetFocusRow(HWND table, int row) {
  TblInstance* p = TblInst(table);
  int old = p->nFocusRow;
  p->nFocusRow = (short)row;
  if (row < 0)
    p->nSplitFocusRow = (short)row;
  else
    p->nMainFocusRow = (short)row;
  TblCallUpdateHook(table, 12, old);
  TblNotifyId(table, -1, TBN_FocusRow);
}

// ---------------------------------------------------------------------------------------------
// Fetching

int TblFetchRow(HWND table, int r) {
  TblInstance* p = TblInst(table);
  if (!p || !p->lpRowStore) return TBL_NoMoreRows;
  if (TblIsFetchRowDiscarded(p->lpRowStore, r)) return TBL_RowDeleted;
  int row = FromOwner(p, r);
  if (row > TBL_LastMainRow && row != TBL_MaxRow) {  // the end of the numbering
    CloseCount(table);
    return TBL_NoMoreRows;
  }
  // Passes noFetch as TRUE because TblFetchUpTo itself calls this function; fetching from here
  // would recurse. It also lets a row past the provisional end become the context row.
  if (!TblSetContextRow(table, r, TRUE)) return TBL_NoMoreRows;
  p = TblInst(table);
  WORD before = RowFlags(p, row);
  if (before & ROW_Fetched) return TBL_RowFetched;
  if (!TblChangeRowFlags(p->lpRowStore, row, ROW_Fetched, TRUE)) return TBL_NoMoreRows;
  p->wFlags2 |= F2_Fetching;
  int answer = TBL_RowFetched;
  HWND parent = GetParent(table);
  auto start = TblHook<TBLFETCHSTARTHOOK>(p, TBL_HookFetchStart);
  // A true answer from the start hook defers the fetch: the row stays fetched but empty, carries
  // the queue mark, and counts as delivered, so the open count goes on growing past it.
  if (start && start()) {
    TblChangeRowFlags(p->lpRowStore, row, ROW_Queued, TRUE);
    answer = TblQueueFetch(table, r) ? TBL_RowFetched : TBL_NoMoreRows;
  } else if (auto fetch = TblHook<TBLFETCHHOOK>(p, TBL_HookFetchRow)) {
    answer = fetch(TblControlId(table), table, r);
  } else if (parent) {
    answer = (int)SendMessage(parent, WM_USER, (WPARAM)TblControlId(table), MAKELONG(table, r));
  }
  // The owner's code has just run and may have destroyed the table or its store, so both are
  // looked up again before any use.
  if (!(p = TblInst(table)) || !p->lpRowStore) return TBL_NoMoreRows;
  p->wFlags2 &= (WORD)~F2_Fetching;
  // Restoring the old flags drops ROW_Fetched, and with it the store frees the block allocated
  // above.
  if (answer != TBL_RowFetched) TblStoreSetRowFlags(p->lpRowStore, row, before);
  if (answer == TBL_RowDeleted) {
    // The numbering is kept, so the owner's later rows retain their numbers: if it reports row 5
    // deleted, store row 5 next asks for owner row 6.
    TblDeleteRow(table, r, TRUE, TRUE, TRUE);
    return TBL_RowDeleted;
  }
  if (p->wFlags2 & F2_CountOpen) {
    if (answer == TBL_RowFetched) {
      // nLastFetched holds an owner number and must be raised before TblExtendOpenRange, which
      // computes the new end from it.
      if (r > p->nLastFetched) p->nLastFetched = (short)r;
      TblExtendOpenRange(table);
    } else {
      CloseCount(table);
    }
  }
  return answer == TBL_RowFetched ? TBL_RowFetched : TBL_NoMoreRows;
}

// One message serves the whole list: it is posted when the list is created, and later rows are
// only appended. FALSE means out of local memory, which TblFetchRow reports as no more rows.
BOOL TblQueueFetch(HWND table, int r) {
  TblInstance* p = TblInst(table);
  if (!p->hFetchQueue) {
    if (!(p->hFetchQueue = ListCreate())) return FALSE;
    PostMessage(table, TBL_RunFetchQueue, 0, 0);
  }
  return ListAppend(p->hFetchQueue, (WORD)r);
}

void TblRunFetchQueue(HWND table) {
  TblInstance* p = TblInst(table);
  if (!p || !p->hFetchQueue) return;
  auto start = TblHook<TBLFETCHSTARTHOOK>(p, TBL_HookFetchStart);
  // The start hook still asks for a delay, so the queue stays whole and another message is posted
  // to try again.
  if (start && start()) {
    PostMessage(table, TBL_RunFetchQueue, 0, 0);
    return;
  }
  HLOCAL queue = p->hFetchQueue;
  // The list is detached before any row is handled, so a fetch deferred again during this run
  // starts a new queue with its own message.
  p->hFetchQueue = 0;
  // The queued numbers in the order they were asked for. A number names its row only while the
  // row still carries the queue mark (rows may have moved meanwhile); the marked rows that moved
  // are fetched after them.
  std::vector<int> rows;
  for (HLOCAL n = ((ListHead*)LocalLock(queue))->first; n; n = ((ListNode*)LocalLock(n))->next)
    rows.push_back((short)((ListNode*)LocalLock(n))->value);
  ListFree(queue, TRUE);
  // This scan also picks up rows already listed. The second occurrence does no harm, because the
  // loop below has cleared the mark by then and skips it.
  for (int r = TBL_MinRow; TblStoreNextRow(p->lpRowStore, &r, ROW_Queued, 0);)
    rows.push_back(ToOwner(p, r));
  for (int owner : rows) {
    if (!(p = TblInst(table)) || !p->lpRowStore) return;
    int row = FromOwner(p, owner);
    WORD f = RowFlags(p, row);
    if (!(f & ROW_Queued)) continue;
    // Both flags go together: without ROW_Queued the row is not handled twice, and without
    // ROW_Fetched the next TblFetchRow asks the owner instead of returning early with the empty
    // row.
    if (!TblStoreSetRowFlags(p->lpRowStore, row, (WORD)(f & ~(ROW_Fetched | ROW_Queued)))) break;
    if (!SendMessage(table, TBL_PaintRows, 0, MAKELONG(owner, owner))) break;
  }
}

// Fetches in order from the row after the last fetched one up to target, a store number. FALSE
// means the data ended first or the target row itself turned out to be deleted.
BOOL TblFetchUpTo(HWND table, int target) {
  TblInstance* p = TblInst(table);
  target = std::min(target, (int)TBL_LastMainRow);
  int r = FromOwner(p, p->nLastFetched) + 1;
  if (p->nLastFetched >= 0 && r - 1 >= target) return TRUE;
  if (p->nLastFetched < 0) r = 0;
  while (r <= target) {
    int answer = TblFetchRow(table, ToOwner(TblInst(table), r));
    if (answer == TBL_NoMoreRows) return FALSE;
    if (answer == TBL_RowDeleted) {
      if (r == target) return FALSE;
      // The following row has slid into r, so r stays and the target shrinks. With target 5 and
      // owner row 3 deleted, store rows 3 and 4 then ask for owner rows 4 and 5: owner rows 0 to 5
      // are still all asked for.
      target--;
      continue;
    }
    r++;
  }
  return TRUE;
}

// Moves the provisional end of an open count ahead of the view. L, R, T, V and A are the last
// fetched row, the range's end, the top row, the end of the pane and the read-ahead. They are
// positions, which leave out hidden rows, so the result is turned back into a row before it is
// set.
void TblExtendOpenRange(HWND table) {
  TblInstance* p = TblInst(table);
  TblRowStore* s = p->lpRowStore;
  int L = TblRowToPos(s, FromOwner(p, p->nLastFetched));
  int R = TblRowToPos(s, p->nLastRow);
  int T = p->nTopRow;
  int V = T + TblViewPaneRows(table, 0);
  p = TblInst(table);
  int A = p->nFetchAhead, end;
  // Far down the table the end grows in proportion to the top row: with T 60, V 70, A 12 and R 80,
  // 90 is past R and 20 beyond V, so the end becomes 90. Near the top, with T 0, V 10 and R 11,
  // the next case gives 10 + 12 = 22.
  if (T + T / 2 > R && A <= T + T / 2 - V)
    end = T + T / 2;
  else if (A > R - V)
    end = V + A;
  else if (R < L)
    end = L + A;
  else
    return;
  // Limited twice, since skipping hidden rows can carry a valid position past the last main row.
  end = std::min(TblPosToRow(s, std::min(end, (int)TBL_LastMainRow)), (int)TBL_LastMainRow);
  TblSetRowRange(table, ToOwner(p, p->nFirstRow), ToOwner(p, end));
}

// Opens the count and fetches from row 0 until the data ends or more than a pane of rows is in.
// With 10 pane rows, ahead is 12: the first pass ends at row 11, and as 11 is below 12 a second
// runs to row 23.
void TblFillWindow(HWND table) {
  TblInstance* p = TblInst(table);
  p->wFlags2 |= F2_CountOpen;
  // -1 makes TblFetchUpTo begin at row 0.
  p->nLastFetched = -1;
  int ahead = TblViewPaneRows(table, 0) + 2;
  p = TblInst(table);
  p->nFetchAhead = (WORD)ahead;
  p->wFlags2 |= F2_NoUpdate11;
  TblSetRowRange(table, 0, ahead - 1);
  int target = ahead - 1;
  while (TblFetchUpTo(table, target)) {
    p = TblInst(table);
    if (!(p->wFlags2 & F2_CountOpen) || p->nLastFetched - p->nFirstRow >= p->nFetchAhead) break;
    target += ahead;
  }
  if ((p = TblInst(table))) {
    p->wFlags2 &= (WORD)~F2_NoUpdate11;
    TblCallUpdateHook(table, 11);
  }
}

// Settles an open count before answering. A count hook that returns 0 or more gives the end at
// once; otherwise the remaining rows are fetched one by one until the owner has no more, which can
// take long on a large table.
int TblGetLastRow(HWND table) {
  TblInstance* p = TblInst(table);
  if (p->wFlags2 & F2_CountOpen) {
    auto count = TblHook<TBLROWCOUNTHOOK>(p, TBL_HookRowCount);
    LONG n = count ? count(table) : -1;
    p = TblInst(table);
    if (n >= 0) {
      p->wFlags2 &= (WORD)~F2_CountOpen;
      n = std::min<LONG>(n, TBL_MainRowLimit);
      // The hook counts in the owner's numbering and TblSetRowRange converts it. A count of 100
      // gives owner row 99, which is store row 98 if one number has been discarded; a count of 0
      // gives the empty range.
      TblSetRowRange(table, ToOwner(p, p->nFirstRow), (int)n - 1);
      TblCallUpdateHook(table, 13);
    } else {
      TblFetchUpTo(table, TBL_LastMainRow);
      if ((p = TblInst(table)) && (p->wFlags2 & F2_CountOpen) && p->nLastFetched >= TBL_LastMainRow)
        CloseCount(table);  // the numbering ends here as at the end of data
    }
    p = TblInst(table);
  }
  return p->nLastRow;
}

// Takes owner numbers and stores store numbers; the sign of first chooses the split or the main
// range. If the running edit cannot be ended, nothing changes.
BOOL TblSetRowRange(HWND table, int first, int last) {
  if (!TblEndEdit(table)) return FALSE;
  TblInstance* p = TblInst(table);
  if (first < 0) {
    first = std::max(first, (int)TBL_MinSplitRow);
    last = std::max(last, TBL_MinSplitRow - 1);
    first = FromOwner(p, first), last = FromOwner(p, last);
    if (first >= p->nSplitFirst || p->nSplitFirst == 0) p->nSplitFirst = (short)first;
    p->nSplitLast = (short)last;
  } else {
    first = std::max(first, 0);
    last = std::min(std::max(last, -1), (int)TBL_LastMainRow);
    first = FromOwner(p, first);
    // -1 stands for an empty range, not for a row, so it must bypass the remap table.
    if (last >= 0) last = FromOwner(p, last);
    // The first row only moves forward here, so the callers that pass 0 leave it where it is.
    if (first > p->nFirstRow) p->nFirstRow = (short)first;
    p->nLastRow = (short)last;
  }
  TblCallUpdateHook(table, 11);
  // A top row past the new range, without a focus row in it: the range's last row comes into
  // view.
  p = TblInst(table);
  if (p->lpRowStore && !p->hdcPaint && p->nLastRow >= p->nFirstRow &&
      p->nTopRow > TblRowToPos(p->lpRowStore, p->nLastRow) && !TblInRange(p, p->nFocusRow))
    TblScrollIntoView(table, p->nLastRow, 0, TBL_AutoScroll);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Insertion and deletion

int TblInsertRow(HWND table, int r) {
  TblInstance* p = TblInst(table);
  if (!p->lpRowStore || TblIsFetchRowDiscarded(p->lpRowStore, r)) return TBL_Error;
  int b = FromOwner(p, r);
  if (b >= 0 && b > p->nLastRow) {
    // Whether r lies past the end can only be told once the count is settled. Appending skips this
    // and adds after the provisional last row.
    if ((p->wFlags2 & F2_CountOpen) && r != TBL_MaxRow) TblGetLastRow(table);
    p = TblInst(table);
    if (b > p->nLastRow) b = p->nLastRow + 1;
  } else if (b < 0 && !InSplitRows(p, b)) {
    // A negative number outside the split rows means the end of that set: with three split rows,
    // -32747.
    b = TBL_MinSplitRow + p->nSplitRows;
  }
  if (b > TBL_LastMainRow || (b < 0 && b >= -1)) return TBL_Error;  // no number left
  int focus = -1;
  bool keepFocus = false;
  // Only a focus at or after the new row in the same set is affected. It is hidden before the
  // numbers shift and shown again under its new one.
  if (r != TBL_MaxRow && r != TBL_MinRow && (p->nFocusRow >= 0) == (b >= 0) && p->nFocusRow >= b) {
    if (!TblEndEdit(table)) return TBL_Error;
    TblShowFocus(table, 0, 0);
    p = TblInst(table);
    focus = p->nFocusRow;
    keepFocus = true;
  }
  if (!TblStoreInsertRow(p->lpRowStore, b, ROW_New)) return TBL_Error;
  if (b < 0) {
    p->nSplitRows++;
    p->nSplitLast++;
  } else if (!(p->wFlags2 & F2_CountOpen)) {
    p->nLastRow++;
  }
  int owner = ToOwner(p, b);
  TblPrepareRow(table, owner);
  if (r == TBL_MaxRow || r == TBL_MinRow) {
    p = TblInst(table);
    if (p->wRowHeaderFlags & TBL_RowHdr_Visible) TblPaintRowHeaders(table, owner, owner, TRUE);
  } else {
    // The rows after the new one have moved, so painting runs to the end of the set; an appended
    // row moved none, and only its header needs painting.
    TblPaintRows(table, owner, b < 0 ? -1 : TBL_MaxRow);
  }
  TblSetRadioDefaults(table, owner);
  if (keepFocus) {
    p = TblInst(table);
    int firstOfSet = focus < 0 ? TBL_MinSplitRow : p->nFirstRow;
    // Inserting at 3 with the focus on 5 gives 6, the same row. A focus on the first row of its
    // set keeps its number instead and so lands on the new row.
    if (b <= focus && focus != firstOfSet) focus++;
    TblSetFocusRow(table, focus);
    TblShowFocus(table, 0, 1);
  }
  return owner;
}

// keepNumbering records the deletion in the remap table, so the owner's other numbers stay valid.
// fromFetch skips the edit and range checks, as a row being fetched may still lie outside the
// range.
BOOL TblDeleteRow(HWND table, int r, BOOL keepNumbering, BOOL repaint, BOOL fromFetch) {
  TblInstance* p = TblInst(table);
  if (!p->lpRowStore || r == TBL_TempRow || r == TBL_MinRow ||
      TblIsFetchRowDiscarded(p->lpRowStore, r))
    return FALSE;
  if (!fromFetch && !TblEndEdit(table)) return FALSE;
  p = TblInst(table);
  int d = FromOwner(p, r);
  if (!fromFetch) {
    if (d >= 0) {
      if (d > p->nLastRow && (p->wFlags2 & F2_CountOpen)) TblFetchUpTo(table, d);
      p = TblInst(table);
      if (d < p->nFirstRow || d > p->nLastRow) return FALSE;
    } else if (!InSplitRows(p, d)) {
      return FALSE;
    }
  }
  int focus = -1;
  bool moveFocus = false;
  if ((p->nFocusRow >= 0) == (d >= 0) && p->nFocusRow >= d) {
    TblShowFocus(table, 0, 0);
    p = TblInst(table);
    focus = p->nFocusRow;
    moveFocus = true;
  }
  if (!TblStoreDeleteRow(p->lpRowStore, d, keepNumbering)) return FALSE;
  if (d < 0) {
    p->nSplitRows--;
    p->nSplitLast--;
  } else if (!(p->wFlags2 & F2_CountOpen)) {
    p->nLastRow--;
  } else if (!keepNumbering) {
    // nLastFetched is an owner number: with 20 fetched last, a plain deletion renumbers that row
    // to 19, while with the numbering kept it is still 20.
    p->nLastFetched--;
  }
  // With no rows left in either set the remap table goes too, so the owner's numbering starts
  // afresh without skipped numbers.
  if (p->nLastRow < p->nFirstRow && p->nSplitRows == 0) TblRemapFree(p->lpRowStore);
  // The old context number may now name another row, so the context falls back to the temporary
  // row.
  p->nContextRow = TBL_TempRow;
  if (repaint) TblPaintRows(table, ToOwner(p, d), d < 0 ? -1 : TBL_MaxRow);
  p = TblInst(table);
  if ((d >= 0 && p->nLastRow < p->nFirstRow) || (d < 0 && p->nSplitRows == 0)) p->nFocusRow = 0;
  if (moveFocus) {
    int firstOfSet = focus < 0 ? TBL_MinSplitRow : p->nFirstRow;
    // Deleting row 3 with the focus on 5 gives 4, the same row if it is visible. Deleting the
    // focus row itself moves the focus to the visible row before it; a focus on the first row of
    // the set keeps its number.
    if (focus != firstOfSet) focus = PrevVisible(table, focus);
    TblSetFocusRow(table, focus);
    TblShowFocus(table, 0, 1);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Flags and selection

BOOL TblSetRowFlags(HWND table, int r, WORD flags, BOOL set) {
  TblInstance* p = TblInst(table);
  if (!p->lpRowStore || TblIsFetchRowDiscarded(p->lpRowStore, r)) return FALSE;
  if ((flags & (ROW_Hidden | ROW_Selected)) && !p->hdcPaint && !TblEndEdit(table)) return FALSE;
  p = TblInst(table);
  int row = FromOwner(p, r);
  WORD old = RowFlags(p, row);
  if (set && (flags & ROW_Hidden) && (old & ROW_Hidden)) return FALSE;
  // The mask keeps owners from touching the store's own bits; clearing ROW_Fetched this way would
  // free the row's data.
  flags &= ROW_OwnerFlags;
  WORD now = set ? (WORD)(old | flags) : (WORD)(old & ~flags);
  // A hidden row cannot stay selected, so hiding also deselects it.
  if (now & ROW_Hidden) now &= (WORD)~ROW_Selected;
  if (now == old) return TRUE;
  if ((old & ROW_Selected) && !(now & ROW_Selected) && !(old & ROW_Hidden)) {
    if (!TblInvertRow(table, 0, row)) return FALSE;  // the view shows the change first
    p = TblInst(table);
  }
  if (!TblStoreSetRowFlags(p->lpRowStore, row, now)) return FALSE;
  if ((now ^ old) & ROW_Hidden) {
    if ((now & ROW_Hidden) && row == p->nFocusRow) {
      TblShowFocus(table, 0, 0);
      // The new flags are already stored, so the search starts from a row that counts as hidden.
      TblSetFocusRow(table, PrevVisible(table, row));
    }
    TblCallUpdateHook(table, 11);
    p = TblInst(table);
    // Hiding or showing a row shifts those below it, so painting starts at the higher of this row
    // and the focus row.
    if (!p->hdcPaint) TblPaintRows(table, ToOwner(p, std::min<int>(row, p->nFocusRow)), TBL_MaxRow);
  }
  p = TblInst(table);
  if ((old & ROW_Edited) && !(now & ROW_Edited)) TblSetCellModified(table, r, -1, FALSE);
  if (!(old & ROW_Selected) && (now & ROW_Selected)) {
    if (!TblInvertRow(table, 0, row)) {
      // The view could not show the selection, so the old flags return and the two stay in
      // agreement.
      if ((p = TblInst(table))) TblStoreSetRowFlags(p->lpRowStore, row, old);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL TblRowHasFlags(HWND table, int r, WORD flags) {
  TblInstance* p = TblInst(table);
  if (!p->lpRowStore || TblIsFetchRowDiscarded(p->lpRowStore, r)) return FALSE;
  return (RowFlags(p, FromOwner(p, r)) & flags) != 0;
}

// Takes a store number, unlike TblSetRowFlags. keepAll leaves the selection alone, extend adds to
// it or toggles, and neither replaces it; single selection overrides both. A negative select means
// toggle.
BOOL TblSelectRow(HWND table, int row, int scrollMode, BOOL keepAll, BOOL extend, int select) {
  TblInstance* p = TblInst(table);
  if (row >= 0 && row > p->nLastRow && (p->wFlags2 & F2_CountOpen)) TblFetchUpTo(table, row);
  p = TblInst(table);
  if ((RowFlags(p, row) & ROW_Hidden) || !TblInRange(p, row) || row == TBL_TempRow) {
    SetFocus(table);
    return FALSE;
  }
  if (row != p->nFocusRow && !TblCheckRowChange(table, p->nFocusRow, row)) return FALSE;
  TblShowFocus(table, 0, 0);
  p = TblInst(table);
  // The toggle is resolved before the selection is cleared below; afterwards the row would read as
  // unselected.
  if (select < 0) select = (RowFlags(p, row) & ROW_Selected) ? 0 : 1;
  BOOL single = (p->wFlags2 & F2_SingleSelection) != 0;
  if ((!keepAll && !extend) || single) TblClearSelection(table, 2);
  if (scrollMode >= 0) TblScrollIntoView(table, row, 0, scrollMode);
  p = TblInst(table);
  if (!keepAll || single) {
    int owner = ToOwner(p, row);
    TblSetRowFlags(table, owner, ROW_Selected, extend && !single ? select : TRUE);
  }
  BOOL refused;
  return TblSetFocusCell(table, row, 0, 0, 0, FALSE, &refused, TRUE);
}

// 0 clears the rows, 1 the columns, 2 both.
void TblClearSelection(HWND table, int what) {
  TblInstance* p = TblInst(table);
  if ((what == 0 || what == 2) && (p->wFlags1 & F1_Active) && p->lpRowStore) {
    for (int r = TBL_MinRow; TblStoreNextRow(p->lpRowStore, &r, ROW_Selected, 0);) {
      // A row that cannot be inverted keeps its flag, so the flag still matches the screen; the
      // scan goes on with the next selected row.
      if (!TblInvertRow(table, 0, r)) continue;
      p = TblInst(table);
      TblChangeRowFlags(p->lpRowStore, r, ROW_Selected, FALSE);
    }
  }
  if (what == 1 || what == 2) {
    p = TblInst(table);
    if (p->ops.drawColumnSelection) {
      HDC hdc = GetDC(table);
      p->ops.drawColumnSelection(table, hdc);
      ReleaseDC(table, hdc);
      p = TblInst(table);
    }
    for (int i = 0; i < p->nColumns; i++) TblColumns(p)[i].dwFlags &= ~(DWORD)COL_Selected;
  }
}

// ---------------------------------------------------------------------------------------------
// Context row, searching, scrolling

BOOL TblSetContextRow(HWND table, int r, BOOL noFetch) {
  TblInstance* p = TblInst(table);
  if (!p->lpRowStore || TblIsFetchRowDiscarded(p->lpRowStore, r)) return FALSE;
  int row = FromOwner(p, r);
  if (row >= 0 && row != TBL_MaxRow) {
    BOOL open = (p->wFlags2 & F2_CountOpen) != 0;
    if (open && !noFetch && row > p->nLastRow) {
      TblFetchUpTo(table, row);
      p = TblInst(table);
    }
    // While the count is open a row past the provisional end may be fetched: the range follows.
    BOOL ok =
        row >= p->nFirstRow &&
        (row <= p->nLastRow || ((p->wFlags2 & F2_CountOpen) && noFetch && row <= TBL_LastMainRow));
    if (!ok) return FALSE;
  } else if (row != TBL_TempRow && !InSplitRows(p, row)) {
    return FALSE;
  }
  p->nContextRow = (short)row;
  TblCallUpdateHook(table, 1);
  return TRUE;
}

// Gives the row a data block without asking the owner for its contents. If the cache is full, the
// owner is told and the change is tried once more.
BOOL TblPrepareRow(HWND table, int r) {
  if (!TblSetContextRow(table, r)) return FALSE;
  TblInstance* p = TblInst(table);
  int row = p->nContextRow;
  if (row == TBL_TempRow || (RowFlags(p, row) & ROW_Fetched)) return TRUE;
  if (TblChangeRowFlags(p->lpRowStore, row, ROW_Fetched, TRUE)) return TRUE;
  TblNotify(table, 0, TBN_CacheFull);
  p = TblInst(table);
  return TblChangeRowFlags(p->lpRowStore, row, ROW_Fetched, TRUE);
}

int TblGetContextRow(HWND table) {
  TblInstance* p = TblInst(table);
  return p && p->lpRowStore ? ToOwner(p, p->nContextRow) : 0;
}

// The record holds the starting owner number, the flags wanted and the flags refused. A hit
// replaces the first word; otherwise the record is untouched. Split rows come before main rows,
// and both directions cross between the sets.
BOOL TblFindRow(HWND table, WORD* record, BOOL forward) {
  TblInstance* p = TblInst(table);
  int start = (short)record[0];
  WORD wanted = record[1], refused = record[2];
  int r = TblIsSpecialRow(start) ? start : FromOwner(p, start);
  if (forward) {
    if (r == TBL_MinRow)
      r = p->nSplitRows ? TBL_MinSplitRow - 1 : -1;
    else if (r < 0 && r >= TBL_MinSplitRow + p->nSplitRows - 1)
      r = -1;
    // Found only when the store gives a row: a search that runs out is no row, even when the
    // row it started from is in range.
    bool found = false;
    while (TblStoreNextRow(p->lpRowStore, &r, wanted, refused)) {
      if (r < 0) {
        if (InSplitRows(p, r)) {
          found = true;
          break;
        }
        if (r < TBL_MinSplitRow) continue;
        r = -1;  // past the split rows: on with the main rows
        continue;
      }
      if (r > p->nLastRow && (p->wFlags2 & F2_CountOpen)) TblFetchUpTo(table, r);
      p = TblInst(table);
      if (r >= p->nFirstRow && r <= p->nLastRow) {
        found = true;
        break;
      }
      // The store describes numbers far beyond the table's end, so a match outside the range means
      // that no row is left.
      return FALSE;
    }
    if (!found || r > TBL_LastMainRow || !TblInRange(p, r)) return FALSE;
  } else {
    if (r == TBL_MaxRow) {
      TblGetLastRow(table);
      p = TblInst(table);
      // The count is settled first, and one is added so that the last row itself is tested.
      r = p->nLastRow + 1;
    }
    bool found = false;
    while (TblStorePrevRow(p->lpRowStore, &r, wanted, refused)) {
      if (r >= 0) {
        if (r >= p->nFirstRow && r <= p->nLastRow) {
          found = true;
          break;
        }
        if (r < p->nFirstRow) r = TBL_MinSplitRow + p->nSplitRows;  // on with the split rows
        continue;
      }
      if (InSplitRows(p, r)) {
        found = true;
        break;
      }
      if (r < TBL_MinSplitRow) break;
    }
    if (!found) return FALSE;
  }
  record[0] = (WORD)ToOwner(p, r);
  return TRUE;
}

// A row of -1 or a column of 0 skips that half. With an open count the row is fetched first, and
// FALSE is returned if the data ends before it.
BOOL TblScrollIntoView(HWND table, int row, HWND column, int mode) {
  TblInstance* p = TblInst(table);
  if (row != -1) {
    if (row >= 0 && (p->wFlags2 & F2_CountOpen) && row > p->nLastRow && !TblFetchUpTo(table, row))
      return FALSE;
    p = TblInst(table);
    if (p->ops.scrollIntoView) p->ops.scrollIntoView(table, row, 0, MAKELONG(mode, 2));
  }
  p = TblInst(table);
  if (column && p && p->ops.scrollIntoView)
    p->ops.scrollIntoView(table, 0, column, MAKELONG(mode, 3));
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Reset and row cache

BOOL TblReset(HWND table) {
  TblInstance* p = TblInst(table);
  if (p->hwndEditor) {
    if (!TblCheckCellChange(table, p->nFocusRow, p->idFocusColumn, -1, 0)) return FALSE;
    TblCloseEditor(table);
    p = TblInst(table);
  }
  if (p->lpRowStore && !TblCheckRowChange(table, p->nFocusRow, -1)) return FALSE;
  p = TblInst(table);
  TblStoreDestroy(p->lpRowStore);
  p->lpRowStore = nullptr;
  // The queued numbers referred to rows of the destroyed store.
  TblFreeFetchQueue(p);
  p->nTopRow = 0;
  p->nSplitFirst = p->nSplitTop = TBL_MinSplitRow;
  p->nSplitLast = TBL_MinSplitRow - 1;
  p->nSplitRows = 0;
  p->nContextRow = p->nFocusRow = 0;
  p->idFocusColumn = 0;
  p->nMainFocusRow = p->nSplitFocusRow = 0;
  p->nFetchAhead = 0;
  p->nLastFetched = -1;
  p->wFlags2 &= (WORD)~F2_CountOpen;
  p->wFlags1 &= (WORD)~F1_FocusShown;
  if (p->ops.resetScroll) p->ops.resetScroll(table);
  p = TblInst(table);
  p->nFirstRow = 0;
  p->nLastRow = -1;
  if (p->wFlags1 & F1_Active) {
    if (!TblCreateStore(table, p)) return FALSE;
  }
  TblCallUpdateHook(table, 11);
  InvalidateRect(table, nullptr, TRUE);
  return TRUE;
}

// Drops the present rows and rebuilds with the new settings. The row check runs here while the
// store still exists; TblReset then finds no store and does not ask again.
BOOL TblSetRowCache(HWND table, int rowsWanted, BOOL activate, BOOL discardable) {
  TblInstance* p = TblInst(table);
  if (rowsWanted < 0) return FALSE;
  if (p->lpRowStore && !TblCheckRowChange(table, p->nFocusRow, -1)) return FALSE;
  p = TblInst(table);
  TblStoreDestroy(p->lpRowStore);
  p->lpRowStore = nullptr;
  p->nRowsWanted = (WORD)rowsWanted;
  if (discardable)
    p->wFlags1 |= F1_Discardable;
  else
    p->wFlags1 &= (WORD)~F1_Discardable;
  return activate ? TblActivate(table, TRUE) : TblReset(table);
}

// Lets the owner's fetch hook fill the temporary row with the data of any row. The number goes to
// the hook as given, and neither the range nor the fetched rows change. 0 means there was no hook
// or the row could not be prepared.
int TblFetchTempRow(HWND table, LONG row) {
  TblInstance* p = TblInst(table);
  auto fetch = TblHook<TBLFETCHHOOK>(p, TBL_HookFetchRow);
  if (!fetch || !TblPrepareRow(table, TBL_TempRow)) return 0;
  p = TblInst(table);
  p->wFlags2 |= F2_Fetching;
  int answer = fetch(TblControlId(table), table, row);
  if ((p = TblInst(table))) p->wFlags2 &= (WORD)~F2_Fetching;
  return answer;
}

// --- the split window ------------------------------------------------------------------------

BOOL TblDefineSplitWindow(HWND table, BOOL on, int rows) {
  if (!TblEndEdit(table)) return FALSE;
  TblInstance* p = TblInst(table);
  // Already in the requested state: the call succeeds and a different rows value is ignored.
  if (((p->wFlags1 & F1_Split) != 0) == (on != 0)) return TRUE;
  if (on) {
    p->wFlags1 |= F1_Split;
    p->nSplitTop = p->nSplitFirst = TBL_MinSplitRow;
    p->nSplitLast = TBL_MinSplitRow - 1;
  } else {
    p->wFlags1 &= (WORD)~F1_Split;
  }
  p->nSplitRowsWanted = (WORD)rows;
  if (p->ops.split && !p->ops.split(table, rows)) {
    if ((p = TblInst(table))) p->wFlags1 &= (WORD)~F1_Split;  // no pane bars: not split
    return FALSE;
  }
  return TRUE;
}

int TblGetSplitRows(HWND table) {
  TblInstance* p = TblInst(table);
  if (!(p->wFlags1 & F1_Split)) return 0;
  int rows = TblViewPaneRows(table, 1) + 1;
  int shown = p->nSplitLast - p->nSplitTop + 1;
  // With 4 pane rows, a top of -32750 and a last row of -32749, the limit is 5 and 2 are left from
  // the top, giving 2. An empty set gives 0.
  return std::max(0, std::min(rows, shown));
}

BOOL TblMoveSplitBar(HWND table, int y) {
  TblInstance* p = TblInst(table);
  if (!(p->wFlags1 & F1_Split) || !p->ops.moveSplitBar) return FALSE;
  return p->ops.moveSplitBar(table, y);
}

// Goes to the row last focused in the other set. If TblSelectRow refuses, for instance because
// that row is hidden, the owner is not notified.
BOOL TblSwitchPane(HWND table) {
  TblInstance* p = TblInst(table);
  if (!(p->wFlags1 & F1_Split)) return FALSE;
  int row = p->nFocusRow < 0 ? p->nMainFocusRow : p->nSplitFocusRow;
  if (!TblSelectRow(table, row, TBL_AutoScroll, FALSE, FALSE, 1)) return FALSE;
  TblNotify(table, 0, TBN_RowSelected);
  return TRUE;
}
