// The colour palette control "FXPalette": the colour and cell-rectangle blocks behind its window
// words, the spectrum from the window text, layout, painting with the selection and focus
// frames, the mouse and the keys, and the parent's notification. The Preferences dialog uses it.
#include "fed/palette.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"

namespace {
constexpr int kInset = 3;

// This header sits at the start of the colour block, and the COLORREFs follow it directly, which
// is what ColorsOf relies on. A block of 4 columns and 2 rows therefore needs the header plus 8
// colours.
struct Grid {
  WORD columns, rows;
};

// The colour block's header and colours (nullptr when it cannot be used).
Grid* LockColors(HGLOBAL h) {
  // On success the block stays locked and the caller must unlock it by handle; on nullptr nothing
  // is left locked. The size check matters because PAL_SETCOLORS accepts blocks made elsewhere,
  // whose header could promise more cells than the memory holds.
  if (!h) return nullptr;
  Grid* g = (Grid*)GlobalLock(h);
  if (!g) return nullptr;
  if (g->columns < 1 || g->rows < 1 ||
      GlobalSize(h) < sizeof(Grid) + (DWORD)g->columns * g->rows * sizeof(COLORREF)) {
    GlobalUnlock(h);
    return nullptr;
  }
  return g;
}
COLORREF* ColorsOf(Grid* g) { return (COLORREF*)(g + 1); }

// Returns 0 without a usable colour block and then leaves the two outputs untouched, so callers
// preset them. It takes and releases its own lock, which nests with a lock the caller already
// holds, as happens in Paint through CellRect.
int Cells(HWND hwnd, int* columns = nullptr, int* rows = nullptr) {
  HGLOBAL h = GetWindowWord(hwnd, kPalColors);
  Grid* g = LockColors(h);
  if (!g) return 0;
  if (columns) *columns = g->columns;
  if (rows) *rows = g->rows;
  int n = g->columns * g->rows;
  GlobalUnlock(h);
  return n;
}

// Each cell of the client area inset by 3 pixels, into the rectangle block (16-bit values).
void Layout(HWND hwnd) {
  int columns = 0, rows = 0, n = Cells(hwnd, &columns, &rows);
  HGLOBAL rects = GetWindowWord(hwnd, kPalRects);
  if (!n || !rects) return;
  // Each cell takes four 16-bit values, 8 bytes. Reallocation may hand back another handle, so the
  // window word must be updated before anything reads the rectangles again.
  if (GlobalSize(rects) < (DWORD)n * 8) {
    HGLOBAL bigger = GlobalReAlloc(rects, (DWORD)n * 8, GMEM_MOVEABLE);
    if (!bigger) return;
    rects = bigger;
    SetWindowWord(hwnd, kPalRects, rects);
  }
  short* r = (short*)GlobalLock(rects);
  if (!r) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // Multiplying before dividing spreads the leftover pixels over the grid, and neighbours share
  // one edge before the inset. With a width of 100 and 4 columns, cell 1 runs from 25 + 3 = 28 to
  // 50 - 3 = 47. The gap of 6 pixels between cells leaves room for the selection and focus frames.
  for (int i = 0; i < n; i++) {
    int c = i % columns, row = i / columns;
    r[i * 4 + 0] = (short)(c * w / columns + kInset);
    r[i * 4 + 1] = (short)(row * h / rows + kInset);
    r[i * 4 + 2] = (short)((c + 1) * w / columns - kInset);
    r[i * 4 + 3] = (short)((row + 1) * h / rows - kInset);
  }
  GlobalUnlock(rects);
}

// Gives an empty rectangle for a cell outside the grid or a rectangle block that is too small. The
// values are those of the last Layout, so Layout has to run after each change of size or grid.
RECT CellRect(HWND hwnd, int cell) {
  RECT out = {};
  HGLOBAL rects = GetWindowWord(hwnd, kPalRects);
  if (cell < 0 || cell >= Cells(hwnd) || !rects || GlobalSize(rects) < (DWORD)(cell + 1) * 8) return out;
  if (const short* r = (const short*)GlobalLock(rects)) {
    out = {r[cell * 4], r[cell * 4 + 1], r[cell * 4 + 2], r[cell * 4 + 3]};
    GlobalUnlock(rects);
  }
  return out;
}

// The spectrum over n cells: black, red, yellow, green, cyan, blue, magenta, white.
COLORREF Spectrum(int i, int n) {
  if (n <= 1) return RGB(255, 0, 0);
  // The range is cut into 7 bands of 255 steps, 1785 in all; p is the position within the band, 0
  // to 254. With n = 8 each cell starts a band: i = 2 gives band 2 and p = 510 - 510 = 0, yellow.
  // With n = 15, i = 1 gives band 0 and p = 127, a dark red. The last cell reaches band 7, white.
  int band = i * 7 / (n - 1);
  int p = i * 1785 / (n - 1) - band * 255;
  switch (band) {
    case 0: return RGB(p, 0, 0);
    case 1: return RGB(255, p, 0);
    case 2: return RGB(255 - p, 255, 0);
    case 3: return RGB(0, 255, p);
    case 4: return RGB(0, 255 - p, 255);
    case 5: return RGB(p, 0, 255);
    case 6: return RGB(255, p, 255);
    default: return RGB(255, 255, 255);
  }
}

// The first two runs of digits within the first 50 characters of the window text.
void GridFromText(HWND hwnd, int* rows, int* columns) {
  char text[51];
  GetWindowText(hwnd, text, sizeof text);
  int numbers[2] = {0, 0}, found = 0;
  // Everything that is not a digit only separates the numbers, so "3 x 12" gives 3 rows and 12
  // columns. A minus sign is skipped in the same way.
  for (const char* p = text; *p && found < 2;) {
    if (!isdigit((unsigned char)*p)) {
      p++;
      continue;
    }
    long v = 0;
    // The cap of 1000 is applied at every digit, so a long run of digits cannot overflow. It also
    // bounds the grid to 1,000,000 cells, which keeps the product i * 1785 in Spectrum within an
    // int.
    for (; isdigit((unsigned char)*p); p++) v = std::min(v * 10 + (*p - '0'), 1000L);
    numbers[found++] = (int)v;
  }
  if (found < 2 || numbers[0] < 1 || numbers[1] < 1) {
    *rows = 2;
    *columns = 4;
  } else {
    *rows = numbers[0];
    *columns = numbers[1];
  }
}

// Draws a frame one pixel thick just inside the rectangle. The raster operation inverts, so each
// pixel may be touched only once.
void FrameInvert(HDC hdc, RECT r, DWORD rop) {
  int w = r.right - r.left, h = r.bottom - r.top;
  PatBlt(hdc, r.left, r.top, w, 1, rop);
  PatBlt(hdc, r.left, r.bottom - 1, w, 1, rop);
  // The vertical sides leave out the first and last row, which the horizontal sides have already
  // covered; a corner inverted twice would look unchanged.
  PatBlt(hdc, r.left, r.top + 1, 1, h - 2, rop);
  PatBlt(hdc, r.right - 1, r.top + 1, 1, h - 2, rop);
}

// The margin of 4 pixels covers the selection frame, 2 pixels outside the cell, and the focus
// frame, 3 pixels outside. The background must be erased, because inverting over a frame that is
// still there would remove it instead of drawing it.
void InvalidateCell(HWND hwnd, int cell) {
  RECT r = CellRect(hwnd, cell);
  InflateRect(&r, kInset + 1, kInset + 1);
  InvalidateRect(hwnd, &r, TRUE);
}

// The old cells are read before the words are overwritten, since both the cells that lose a frame
// and those that gain one need repainting. The four may coincide, which only invalidates the same
// area again. The parent is not told; callers do that with Notify where it applies.
void SetCells(HWND hwnd, int selected, int focus) {
  int oldSel = (short)GetWindowWord(hwnd, kPalSelected), oldFocus = (short)GetWindowWord(hwnd, kPalFocus);
  SetWindowWord(hwnd, kPalSelected, (WORD)selected);
  SetWindowWord(hwnd, kPalFocus, (WORD)focus);
  for (int c : {oldSel, oldFocus, selected, focus}) InvalidateCell(hwnd, c);
}

// The parent gets WM_COMMAND with the control's id in wParam, the window in the low word of lParam
// and notification code 0 in the high word.
void Notify(HWND hwnd) {
  SendMessage(GetParent(hwnd), WM_COMMAND, GetWindowWord(hwnd, GWW_ID), MAKELONG(hwnd, 0));
}

// Where a key moves the focus in a grid of columns x rows, cells row by row.
int KeyTarget(int vk, int cell, int columns, int rows) {
  int n = columns * rows, c = cell % columns, r = cell / columns;
  switch (vk) {
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    case VK_LEFT:
    case VK_BACK: return cell == 0 ? n - 1 : cell - 1;
    case VK_RIGHT: return cell == n - 1 ? 0 : cell + 1;
    // Up and down run through the grid column by column. In a grid of 4 columns and 2 rows, up
    // from cell 2 goes to the foot of the column before it, 4 + 2 - 1 = 5, and down from cell 5
    // returns to 1 + 1 = 2. The first and last cells wrap to each other.
    case VK_UP:
      if (r > 0) return cell - columns;
      return cell == 0 ? n - 1 : (rows - 1) * columns + c - 1;
    case VK_DOWN:
      if (r < rows - 1) return cell + columns;
      return cell == n - 1 ? 0 : c + 1;
  }
  return -1;
}

// Cells are painted first and the frames inverted on top, so the order cannot be swapped. The
// colour block stays locked during the cell loop, while CellRect takes its own nested locks.
void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  HGLOBAL h = GetWindowWord(hwnd, kPalColors);
  Grid* g = hdc ? LockColors(h) : nullptr;
  if (g) {
    int n = g->columns * g->rows;
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
    for (int i = 0; i < n; i++) {
      RECT r = CellRect(hwnd, i);
      HBRUSH brush = CreateSolidBrush(ColorsOf(g)[i]);
      HGDIOBJ old = SelectObject(hdc, brush);
      Rectangle(hdc, r.left, r.top, r.right, r.bottom);
      // The brush has to leave the DC before it can be deleted.
      SelectObject(hdc, old);
      DeleteObject(brush);
    }
    SelectObject(hdc, oldPen);
    GlobalUnlock(h);
    RECT sel = CellRect(hwnd, (short)GetWindowWord(hwnd, kPalSelected));
    InflateRect(&sel, 2, 2);
    FrameInvert(hdc, sel, DSTINVERT);
    // Only the window with the focus shows the focus frame. It uses a checkered brush, so every
    // other pixel is inverted and the frame looks dotted, unlike the solid selection frame inside
    // it.
    if (GetFocus() == hwnd) {
      static const WORD kChecker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
      HBITMAP bits = CreateBitmap(8, 8, 1, 1, kChecker);
      HBRUSH dots = bits ? CreatePatternBrush(bits) : 0;
      if (dots) {
        HGDIOBJ old = SelectObject(hdc, dots);
        RECT f = CellRect(hwnd, (short)GetWindowWord(hwnd, kPalFocus));
        InflateRect(&f, kInset, kInset);
        FrameInvert(hdc, f, PATINVERT);
        SelectObject(hdc, old);
        DeleteObject(dots);
      }
      if (bits) DeleteObject(bits);
    }
  }
  EndPaint(hwnd, &ps);
}

BOOL Create(HWND hwnd) {
  int rows, columns;
  GridFromText(hwnd, &rows, &columns);
  int n = rows * columns;
  HGLOBAL colors = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Grid) + (DWORD)n * sizeof(COLORREF));
  HGLOBAL rects = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)n * 8);
  Grid* g = colors ? (Grid*)GlobalLock(colors) : nullptr;
  // The window words are not set yet at this point, so whichever block was obtained must be freed
  // here; WM_DESTROY would not find it.
  if (!g || !rects) {
    if (colors) GlobalFree(colors);
    if (rects) GlobalFree(rects);
    return FALSE;
  }
  g->columns = (WORD)columns;
  g->rows = (WORD)rows;
  for (int i = 0; i < n; i++) ColorsOf(g)[i] = Spectrum(i, n);
  GlobalUnlock(colors);
  // The handles go into the window words before Layout runs, because Layout reads both blocks from
  // there.
  SetWindowWord(hwnd, kPalColors, colors);
  SetWindowWord(hwnd, kPalRects, rects);
  SetWindowWord(hwnd, kPalSelected, 0);
  SetWindowWord(hwnd, kPalCapture, 0);
  SetWindowWord(hwnd, kPalFocus, 0);
  Layout(hwnd);
  return TRUE;
}
}  // namespace

// The array must hold columns * rows colours. The caller owns the returned handle until a palette
// accepts it through PAL_SETCOLORS; 0 means a bad size or no memory.
HGLOBAL FedPaletteMakeColors(int columns, int rows, const COLORREF* colors) {
  if (columns < 1 || rows < 1) return 0;
  DWORD n = (DWORD)columns * rows;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(Grid) + n * sizeof(COLORREF));
  Grid* g = h ? (Grid*)GlobalLock(h) : nullptr;
  if (!g) {
    if (h) GlobalFree(h);
    return 0;
  }
  g->columns = (WORD)columns;
  g->rows = (WORD)rows;
  memcpy(ColorsOf(g), colors, n * sizeof(COLORREF));
  GlobalUnlock(h);
  return h;
}

COLORREF FedPaletteColor(HWND palette, int cell) {
  HGLOBAL h = GetWindowWord(palette, kPalColors);
  Grid* g = LockColors(h);
  if (!g) return CLR_INVALID;
  COLORREF c = cell >= 0 && cell < g->columns * g->rows ? ColorsOf(g)[cell] : CLR_INVALID;
  GlobalUnlock(h);
  return c;
}

int FedPaletteCells(HWND palette, int* columns, int* rows) { return Cells(palette, columns, rows); }
RECT FedPaletteCellRect(HWND palette, int cell) { return CellRect(palette, cell); }

LRESULT FedPaletteWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      if (!Create(hwnd)) {
        DestroyWindow(hwnd);
        return -1;
      }
      return 0;
    case WM_SIZE:
      Layout(hwnd);
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_GETDLGCODE:
      return 1;   // the arrow keys
    case PAL_GETCOLORS:
      return GetWindowWord(hwnd, kPalColors);
    case PAL_SETCOLORS: {
      HGLOBAL block = (HGLOBAL)wParam;
      Grid* g = LockColors(block);
      if (!g) return 0;
      GlobalUnlock(block);
      HGLOBAL oldColors = GetWindowWord(hwnd, kPalColors), oldRects = GetWindowWord(hwnd, kPalRects);
      HGLOBAL rects = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)g->columns * g->rows * 8);
      if (!rects) return 0;
      // Nothing has been replaced before this point, so every refusal above leaves the old palette
      // working and the block with the sender. From here on the control owns the block and frees
      // it when it is replaced or the window is destroyed.
      SetWindowWord(hwnd, kPalColors, block);
      SetWindowWord(hwnd, kPalRects, rects);
      // Sending the block already in use is allowed; it must then not be freed, as it has just
      // been installed again.
      if (oldColors && oldColors != block) GlobalFree(oldColors);
      if (oldRects) GlobalFree(oldRects);
      SetWindowWord(hwnd, kPalSelected, 0);
      SetWindowWord(hwnd, kPalFocus, 0);
      Layout(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return oldRects ? oldRects : 1;
    }
    case PAL_GETSEL:
      return (short)GetWindowWord(hwnd, kPalSelected);
    case PAL_SETSEL: {
      int n = Cells(hwnd);
      if (!GetWindowWord(hwnd, kPalColors) || !n) return -1;
      int cell = (int)(short)wParam;
      if (cell < 0 || cell >= n) return -2;
      int previous = (short)GetWindowWord(hwnd, kPalSelected);
      SetCells(hwnd, cell, (short)GetWindowWord(hwnd, kPalFocus));
      return previous;
    }
    case WM_LBUTTONDOWN: {
      int columns = 0, rows = 0;
      if (!Cells(hwnd, &columns, &rows)) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      int w = std::max(1, (int)(rc.right - rc.left)), h = std::max(1, (int)(rc.bottom - rc.top));
      // The coordinates are signed, and clamping keeps the cell index inside the grid even at the
      // window's edge. With a client area of 100 by 50 and 4 columns by 2 rows, the point (60, 30)
      // gives row 60 / 50 = 1 and column 240 / 100 = 2, cell 6. Clicks in the gaps between cells
      // count too.
      int x = std::clamp((int)(short)LOWORD(lParam), 0, w - 1);
      int y = std::clamp((int)(short)HIWORD(lParam), 0, h - 1);
      int cell = (y * rows / h) * columns + x * columns / w;
      SetCells(hwnd, cell, cell);
      SetFocus(hwnd);
      Notify(hwnd);
      return 0;
    }
    case WM_KEYDOWN: {
      int columns = 0, rows = 0;
      if (!Cells(hwnd, &columns, &rows)) return 0;
      int focus = (short)GetWindowWord(hwnd, kPalFocus);
      if (wParam == VK_SPACE) {
        SetCells(hwnd, focus, focus);
        return 0;
      }
      int target = KeyTarget((int)wParam, focus, columns, rows);
      if (target < 0) return DefWindowProc(hwnd, msg, wParam, lParam);
      // With Ctrl held only the focus cell moves, and the selection stays where it is without a
      // notification; the space bar can then select the focus cell.
      if (GetKeyState(VK_CONTROL) < 0) {
        SetCells(hwnd, (short)GetWindowWord(hwnd, kPalSelected), target);
      } else {
        SetCells(hwnd, target, target);
        Notify(hwnd);
      }
      return 0;
    }
    case WM_SETFOCUS:
      // On gaining the focus the focus cell returns to the selected cell, so a position left by
      // Ctrl and the arrows is dropped.
      SetCells(hwnd, (short)GetWindowWord(hwnd, kPalSelected), (short)GetWindowWord(hwnd, kPalSelected));
      return 0;
    case WM_KILLFOCUS:
      // The repaint takes the dotted frame away, since Paint draws it only while this window has
      // the focus.
      InvalidateCell(hwnd, (short)GetWindowWord(hwnd, kPalFocus));
      return 0;
    case WM_DESTROY:
      for (int word : {kPalColors, kPalRects}) {
        if (HGLOBAL h = GetWindowWord(hwnd, word)) GlobalFree(h);
        // Clearing the words keeps messages that arrive later in the destruction from using the
        // freed handles.
        SetWindowWord(hwnd, word, 0);
      }
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
