// The table's views: switching the view kind through the 23 view operations, the static
// registration of the two views (their clip-window classes and create/destroy pairs), and the
// defaults the core uses when an operation is empty. The list view is in listview.cpp, the form
// view in formview.cpp.
#include <cstring>

#include "table/tblint.h"

namespace {

struct ViewProcs {
  TBLVIEWCREATE create;
  TBLVIEWDESTROY destroy;
};
ViewProcs g_form, g_list;

BOOL RegisterClip(HINSTANCE inst, LPCSTR prefix, LPCSTR suffix, WNDPROC proc) {
  char name[32];
  wsprintf(name, "%s%s", prefix, suffix);
  WNDCLASS wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = 4;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

// The clip windows hold the cell editor; they pass colours and commands to the table. The list
// clip re-clips when it moves.
LRESULT ClipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL list) {
  HWND table = GetParent(hwnd);
  switch (msg) {
    case WM_MOVE:
      if (list) TblListViewReclip(table);
      return 0;
    case WM_DESTROY:  // the editor's clip, not the frame of a button control
      if (TblInstance* p = TblInst(table); p && p->hwndEditorClip == hwnd) p->hwndEditorClip = 0;
      return 0;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return 0;
    case WM_CTLCOLOR:
    case WM_COMMAND:
      return SendMessage(table, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

LRESULT TBLLISTCLIPWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ClipProc(hwnd, msg, wParam, lParam, TRUE);
}
LRESULT TBLFORMCLIPWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ClipProc(hwnd, msg, wParam, lParam, FALSE);
}

BOOL TblFormViewRegister(HINSTANCE inst, HINSTANCE prev, LPCSTR prefix, TBLVIEWCREATE* create,
                         TBLVIEWDESTROY* destroy) {
  if (!prev && !RegisterClip(inst, prefix, ":FormClip", TBLFORMCLIPWNDPROC)) return FALSE;
  *create = g_form.create = TblFormViewCreate;
  *destroy = g_form.destroy = TblFormViewDestroy;
  return TRUE;
}

BOOL TblListViewRegister(HINSTANCE inst, HINSTANCE prev, LPCSTR prefix, TBLVIEWCREATE* create,
                         TBLVIEWDESTROY* destroy) {
  if (!prev && !RegisterClip(inst, prefix, ":ListClip", TBLLISTCLIPWNDPROC)) return FALSE;
  *create = g_list.create = TblListViewCreate;
  *destroy = g_list.destroy = TblListViewDestroy;
  return TRUE;
}

BOOL TblSetView(HWND table, int kind) {
  TblInstance* p = TblInst(table);
  if (kind < 0 || kind > 3) return FALSE;
  if (p->ops.leave) p->ops.leave(table);
  p = TblInst(table);
  int previous = p->nViewKind;
  p->nViewKind = (WORD)kind;
  memset(&p->ops, 0, sizeof p->ops);
  BOOL ok = TRUE;
  if (kind == TBL_ViewColumns) {
    ok = g_list.create && g_list.create(table, previous, &p->lpListViewData);
  } else if (kind == TBL_ViewForm || kind == TBL_ViewField) {
    ok = g_form.create && g_form.create(table, previous, &p->lpFormViewData);
  }
  if (!ok && (p = TblInst(table))) {
    memset(&p->ops, 0, sizeof p->ops);
    p->nViewKind = TBL_ViewNone;
  }
  return ok;
}

void TblDestroyViews(HWND table, TblInstance* p) {
  if (p->lpFormViewData && g_form.destroy) g_form.destroy(table, &p->lpFormViewData);
  p = TblInst(table);
  if (p->lpListViewData && g_list.destroy) g_list.destroy(table, &p->lpListViewData);
}

int TblViewPaneRows(HWND table, int pane) {
  TblInstance* p = TblInst(table);
  return p && p->ops.paneRows ? p->ops.paneRows(table, pane) : 1;
}

void TblViewOrigin(HWND table, int pane, int* x, int* y) {
  *x = *y = 0;
  TblInstance* p = TblInst(table);
  if (p && p->ops.origin) p->ops.origin(table, pane, x, y);
}
