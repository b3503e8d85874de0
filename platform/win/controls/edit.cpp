// The "edit" control: single and multi-line text with selection, caret, one level of undo, the
// text limit, password characters, upper/lower case, read-only, word wrap or automatic scrolling,
// the clipboard commands and the EN_* notifications. Owns the edit state of every edit window
// (text, selection, line layout); dialogs, combo boxes and the form engine send it EM_* messages.
//
// The text keeps hard line breaks as CR LF. Soft breaks of word wrap are only in the line layout;
// with EM_FMTLINES on, WM_GETTEXT hands them out as CR CR LF.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/controls/ctlint.h"
#include "platform/win/kernel/kernel.h"

// The clipboard belongs to another part of the stand-in; when it is not linked in, the edit
// keeps a private text clipboard so that cut, copy and paste still work within the program.
BOOL OpenClipboard(HWND hwnd) __attribute__((weak));
// Only the address of OpenClipboard is tested before use; the other four are called behind that
// test, so a program that links OpenClipboard has to link them as well.
BOOL CloseClipboard() __attribute__((weak));
BOOL EmptyClipboard() __attribute__((weak));
HANDLE SetClipboardData(UINT fmt, HANDLE h) __attribute__((weak));
HANDLE GetClipboardData(UINT fmt) __attribute__((weak));

namespace {

constexpr UINT kCfText = 1;
constexpr int kDefaultLimit = 30000;

// Offsets are bytes into Edit::text. A soft break leaves no gap between one line's end and the
// next start, while a hard break leaves its own bytes there: "ab\r\ncd" becomes {0,2} and {4,2}.
struct Line {
  int start, len;  // len excludes the break
};

// The lines are derived from text, font, rcFmt and the tab stops, so Layout must run after a
// change to one of these and before anything that maps between offsets and positions. Lengths and
// offsets are in bytes.
struct Edit {
  std::string text;
  // The anchor is the end of the selection that stays put and the caret the end that moves, so
  // either may be the larger. Equal values mean no selection; SelMin and SelMax give the ordered
  // pair.
  int anchor = 0, caret = 0;
  int limit = kDefaultLimit;
  bool modified = false, fmtLines = false, focus = false, tracking = false, multi = false;
  bool readOnly = false, border = false;
  bool enabled = true;  // as WM_ENABLE last said: a superclass may paint a disabled edit as enabled
  BYTE pwChar = 0;
  HFONT font = 0;
  // One saved state, text and selection together. Undo swaps it with the current one, so undoing
  // twice brings the later text back.
  bool canUndo = false;
  std::string undoText;
  int undoAnchor = 0, undoCaret = 0;
  std::vector<Line> lines;
  // firstLine is an index into lines and xOffset is in pixels; both describe the view and move
  // independently of the caret.
  int firstLine = 0, xOffset = 0, lineH = 16;
  RECT rcFmt = {0, 0, 0, 0};
  // Set once a program has given its own rectangle, so that WM_SIZE no longer replaces rcFmt with
  // the default one.
  bool fmtSet = false;
  HLOCAL hText = 0;  // the local block handed out by EM_GETHANDLE or taken by EM_SETHANDLE
  int cw[256] = {};  // character widths of the font
  int tabW = 64;     // default tab stops: every eight average characters
  std::vector<int> tabUnits;   // EM_SETTABSTOPS, dialog units (a quarter average character)
  std::vector<int> tabs;       // the same in pixels for the current font
};

// A record lives until WM_NCDESTROY. A notification or a focus change can run parent code that
// destroys the window, so code that goes on afterwards has to fetch its Edit pointer again.
CtlStateTable<Edit> g_edits;
std::string g_privateClip;

int SelMin(const Edit* e) { return std::min(e->anchor, e->caret); }
int SelMax(const Edit* e) { return std::max(e->anchor, e->caret); }

// The caller must select *old back into the DC and release it; the font stays selected until then.
HDC EditDC(HWND hwnd, const Edit* e, HFONT* old) {
  HDC hdc = GetDC(hwnd);
  *old = (HFONT)SelectObject(hdc, e->font ? e->font : CtlSystemFont());
  return hdc;
}

// A password shows one character for each byte of text, so offsets and run lengths stay the same
// as for the real text. A multi-line edit ignores the password character.
std::string Shown(const Edit* e, int start, int len) {
  if (e->pwChar && !e->multi) return std::string(len, (char)e->pwChar);
  return e->text.substr(start, len);
}

// Widths come from the font's character widths, measured once per layout; a tab goes to the
// next tab stop from the start of the line, by the rule TabbedTextOut paints with: the stops
// EM_SETTABSTOPS set, else every eight average characters.
void MeasureFont(HDC hdc, Edit* e) {
  // When the font gives no widths, a fixed 8 pixels keeps layout and hit testing working.
  if (!GetCharWidth(hdc, 0, 255, e->cw))
    for (int& w : e->cw) w = 8;
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  e->tabW = std::max(1, 8 * tm.tmAveCharWidth);
  e->tabs.clear();
  // Converts quarter average characters to pixels: 32 units at an average width of 7 give 32 * 7 /
  // 4 = 56. The units are kept as well, so a font change can compute the stops anew.
  for (int u : e->tabUnits) e->tabs.push_back(u * tm.tmAveCharWidth / 4);
}

// x is counted from the start of the line's text, not from the window's edge, hence the origin of
// 0.
int NextTab(const Edit* e, int x) {
  return GdiNextTabStop(x, (int)e->tabs.size(), e->tabs.empty() ? nullptr : e->tabs.data(), 0,
                        e->tabW);
}

// Adds up the widths from the last Layout; the DC is not used. Counting begins at 0, so start has
// to be a line's start if tabs are to land right. With 8-pixel characters and tabs of 64, "a\tb"
// runs 8, 64, 72.
int Width(HDC, const Edit* e, int start, int len) {
  int x = 0;
  bool pw = e->pwChar && !e->multi;
  for (int i = start; i < start + len && i < (int)e->text.size(); i++) {
    BYTE c = pw ? e->pwChar : (BYTE)e->text[i];
    if (c == '\t')
      x = NextTab(e, x);
    else
      x += e->cw[c];
  }
  return x;
}

// Text wraps only in a multi-line edit with neither automatic horizontal scrolling nor a
// horizontal scroll bar; ScrollToCaret moves sideways only when this is false.
bool Wraps(HWND hwnd, const Edit* e) {
  DWORD st = CtlStyle(hwnd);
  return e->multi && !(st & ES_AUTOHSCROLL) && !(st & WS_HSCROLL);
}

// Rebuilds the lines from the whole text and measures the font on the way. It leaves at least one
// line even for empty text, which callers rely on when they index lines[0]. Text ending in a break
// gets an empty last line: "ab\r\n" gives {0,2} and {4,0}.
void Layout(HWND hwnd, Edit* e) {
  e->lines.clear();
  HFONT old;
  HDC hdc = EditDC(hwnd, e, &old);
  e->lineH = CtlTextHeight(hdc);
  MeasureFont(hdc, e);
  if (!e->multi) {
    e->lines.push_back({0, (int)e->text.size()});
  } else {
    bool wrap = Wraps(hwnd, e);
    // At least one pixel, since a small window can leave the rectangle empty or inverted.
    int maxW = std::max(1, e->rcFmt.right - e->rcFmt.left);
    int n = (int)e->text.size();
    int i = 0;
    for (;;) {
      int end = i;
      while (end < n && e->text[end] != '\r' && e->text[end] != '\n') end++;
      // Split [i, end) into lines that fit: the longest run from s that fits (at least one
      // character), broken after its last blank when it has one.
      int s = i;
      // With 8-pixel characters and 48 pixels of room, "one two three" first fits six characters,
      // then goes back to the blank at 3 and breaks at 4. The result is {0,4}, {4,4} and {8,5};
      // the blank stays with the line it ends.
      while (wrap && s < end) {
        int fit = s, x = 0;
        while (fit < end) {
          BYTE c = (BYTE)e->text[fit];
          int nx = c == '\t' ? NextTab(e, x) : x + e->cw[c];
          // The first character is taken even if it is too wide. Without that, s would not advance
          // and the loop would never end.
          if (nx > maxW && fit > s) break;
          x = nx;
          fit++;
        }
        // The rest of the paragraph fits, so it is left for the push after the loop.
        if (fit >= end) break;
        int brk = fit;
        for (int k = fit; k > s; k--)
          if (e->text[k - 1] == ' ' || e->text[k - 1] == '\t') {
            brk = k;
            break;
          }
        // Reached when the fitting run ends in a blank or holds none. A word with no blank before
        // it is cut where the room ends.
        if (brk == fit) {
          // The break may fall on the blanks right after the fitting part.
          while (brk < end && (e->text[brk] == ' ' || e->text[brk] == '\t')) brk++;
        }
        e->lines.push_back({s, brk - s});
        s = brk;
      }
      e->lines.push_back({s, end - s});
      if (end >= n) break;
      // CR LF is passed as one break, a lone CR or LF as a break of one byte.
      i = end + ((e->text[end] == '\r' && end + 1 < n && e->text[end + 1] == '\n') ? 2 : 1);
    }
  }
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
}

int LineOf(const Edit* e, int ich) {
  for (int i = (int)e->lines.size() - 1; i > 0; i--)
    if (ich >= e->lines[i].start) return i;
  return 0;
}

void SetDefaultRect(HWND hwnd, Edit* e) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (e->border) InflateRect(&rc, -2, -1);
  e->rcFmt = rc;
}

int VisibleLines(const Edit* e) {
  // A partly visible line does not count, but the answer is at least 1 so that paging and
  // scrolling still make progress in a very low window.
  return std::max(1, (e->rcFmt.bottom - e->rcFmt.top) / std::max(1, e->lineH));
}

int LineX(HWND hwnd, Edit* e, HDC hdc, int line) {
  // Left of the line's text in client coordinates, by alignment.
  DWORD st = CtlStyle(hwnd);
  const Line& l = e->lines[line];
  int x = e->rcFmt.left - e->xOffset;
  // Aligned multi-line text is placed by its own width and ignores xOffset; right alignment wins
  // if both styles are set. With 100 pixels of room and a line of 40, the shift is 60 for right
  // and 30 for centre.
  if (e->multi && (st & (ES_CENTER | ES_RIGHT))) {
    int w = Width(hdc, e, l.start, l.len);
    int room = e->rcFmt.right - e->rcFmt.left;
    x = e->rcFmt.left + ((st & ES_RIGHT) ? room - w : (room - w) / 2);
  }
  return x;
}

// Gives the top left corner of the character in client coordinates. Offsets inside a hard break
// are pulled back to the end of the line's text, and a position scrolled out of view lies outside
// rcFmt, which ScrollToCaret uses to see how far to move.
POINT PosOf(HWND hwnd, Edit* e, int ich) {
  HFONT old;
  HDC hdc = EditDC(hwnd, e, &old);
  int line = LineOf(e, ich);
  const Line& l = e->lines[line];
  POINT p;
  p.x =
      LineX(hwnd, e, hdc, line) + Width(hdc, e, l.start, std::min(ich, l.start + l.len) - l.start);
  p.y = e->rcFmt.top + (line - e->firstLine) * e->lineH;
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  return p;
}

// Turns a point into the nearest gap between characters; points outside the text go to the nearest
// line or line end. With 8-pixel characters from x0 = 0, x = 3 gives the gap before the first
// character (middle 4), and x = 5 the one after it (next middle 12).
int CharAt(HWND hwnd, Edit* e, int x, int y) {
  int line = e->firstLine + (y - e->rcFmt.top) / std::max(1, e->lineH);
  // Integer division rounds towards zero, so a point 3 pixels above a 16-pixel line would count as
  // the first visible line. Naming the line before it lets a drag above the edit scroll upwards.
  if (y < e->rcFmt.top) line = e->firstLine - 1;
  line = std::clamp(line, 0, (int)e->lines.size() - 1);
  HFONT old;
  HDC hdc = EditDC(hwnd, e, &old);
  const Line& l = e->lines[line];
  int x0 = LineX(hwnd, e, hdc, line);
  int best = l.start;
  for (int k = 0; k <= l.len; k++) {
    int w = Width(hdc, e, l.start, k);
    int wn = k < l.len ? Width(hdc, e, l.start, k + 1) : w;
    best = l.start + k;
    if (x0 + (w + wn) / 2 > x) break;
  }
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  return best;
}

// The vertical position is the first line's index. The horizontal bar has a fixed range of 0 to
// 100 in steps of 8 pixels, so an xOffset of 80 shows as 10; the thumb code in WM_HSCROLL
// multiplies by the same 8.
void UpdateScrollBars(HWND hwnd, Edit* e) {
  DWORD st = CtlStyle(hwnd);
  if (st & WS_VSCROLL) {
    SetScrollRange(hwnd, SB_VERT, 0, std::max(1, (int)e->lines.size() - 1), FALSE);
    SetScrollPos(hwnd, SB_VERT, e->firstLine, TRUE);
  }
  if (st & WS_HSCROLL) {
    SetScrollRange(hwnd, SB_HORZ, 0, 100, FALSE);
    SetScrollPos(hwnd, SB_HORZ, std::min(100, e->xOffset / 8), TRUE);
  }
}

void PlaceCaret(HWND hwnd, Edit* e) {
  // The caret is shared between windows, so an edit without the focus must not move it.
  if (!e->focus) return;
  POINT p = PosOf(hwnd, e, e->caret);
  SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret shows; answers whether the view moved.
bool ScrollToCaret(HWND hwnd, Edit* e) {
  bool moved = false;
  int line = LineOf(e, e->caret);
  int vis = VisibleLines(e);
  if (e->multi) {
    if (line < e->firstLine)
      e->firstLine = line, moved = true;
    else if (line >= e->firstLine + vis)
      e->firstLine = line - vis + 1, moved = true;
    if (moved) CtlNotifyParent(hwnd, EN_VSCROLL);
  }
  POINT p = PosOf(hwnd, e, e->caret);
  int room = e->rcFmt.right - e->rcFmt.left;
  if (!Wraps(hwnd, e)) {
    int old = e->xOffset;
    // Moves by at least a quarter of the visible width, so that typing at the edge does not scroll
    // on each character. With 200 pixels of room, a caret just past the right edge shifts the view
    // by 50.
    if (p.x < e->rcFmt.left)
      e->xOffset -= std::max(e->rcFmt.left - p.x, room / 4);
    else if (p.x >= e->rcFmt.right)
      e->xOffset += std::max(p.x - e->rcFmt.right + 1, room / 4);
    if (e->xOffset < 0) e->xOffset = 0;
    if (old != e->xOffset) {
      moved = true;
      CtlNotifyParent(hwnd, EN_HSCROLL);
    }
  }
  if (moved) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateScrollBars(hwnd, e);
  }
  return moved;
}

// Scrolling comes before placing the caret, because the caret's position depends on firstLine and
// xOffset.
void Refresh(HWND hwnd, Edit* e) {
  InvalidateRect(hwnd, nullptr, TRUE);
  ScrollToCaret(hwnd, e);
  PlaceCaret(hwnd, e);
}

// Takes offsets in either order and clamps them to the text. In "a\r\nb" an offset of 2 would lie
// between CR and LF and becomes 1, so no edit can split the pair.
void SetSel(HWND hwnd, Edit* e, int anchor, int caret) {
  int n = (int)e->text.size();
  anchor = std::clamp(anchor, 0, n);
  caret = std::clamp(caret, 0, n);
  // Never inside a CR LF pair.
  auto fix = [&](int i) {
    return (i > 0 && i < n && e->text[i - 1] == '\r' && e->text[i] == '\n') ? i - 1 : i;
  };
  anchor = fix(anchor);
  caret = fix(caret);
  // An unchanged selection neither repaints nor scrolls, even if the caret is out of view.
  if (anchor == e->anchor && caret == e->caret) return;
  e->anchor = anchor;
  e->caret = caret;
  InvalidateRect(hwnd, nullptr, FALSE);
  ScrollToCaret(hwnd, e);
  PlaceCaret(hwnd, e);
}

// Replaces the selection with s (already filtered). Answers FALSE when nothing could go in.
bool ReplaceSel(HWND hwnd, Edit* e, std::string s, bool fUndo, bool fNotify) {
  // Typing, deleting, cutting and pasting all come through here; an empty s deletes the selection.
  // Read-only is not checked here, so the callers decide that.
  DWORD st = CtlStyle(hwnd);
  if (st & ES_UPPERCASE)
    for (char& c : s) c = AnsiUpperChar(c);
  if (st & ES_LOWERCASE)
    for (char& c : s) c = AnsiLowerChar(c);
  if (!e->multi) {
    // A single line keeps only what comes before the first line break.
    size_t cut = s.find_first_of("\r\n");
    if (cut != std::string::npos) s.resize(cut);
  }
  int a = SelMin(e), b = SelMax(e);
  // The selected bytes are about to go, so they count as free room: with a limit of 10, 8 bytes of
  // text and 3 selected, room is 5 and a paste of 7 is cut to 5.
  int room = e->limit - ((int)e->text.size() - (b - a));
  bool clipped = false;
  if ((int)s.size() > room) {
    s.resize(std::max(0, room));
    // The cut may have fallen between CR and LF; a CR left alone at the end is dropped.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    clipped = true;
  }
  if (s.empty() && a == b) {
    if (clipped) CtlNotifyParent(hwnd, EN_MAXTEXT);
    return false;
  }
  std::string before = e->text;
  int oa = e->anchor, oc = e->caret;
  e->text.replace(a, b - a, s);
  if (!e->multi && !(st & ES_AUTOHSCROLL)) {
    // Without automatic scrolling a single line takes no more than it can show.
    HFONT old;
    HDC hdc = EditDC(hwnd, e, &old);
    int w = Width(hdc, e, 0, (int)e->text.size());
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    // A deletion passes even if the remaining text is still too wide. The selection has not been
    // touched yet, so restoring the text is enough to refuse the input.
    if (w > e->rcFmt.right - e->rcFmt.left && !s.empty()) {
      e->text = before;
      CtlNotifyParent(hwnd, EN_MAXTEXT);
      MessageBeep(0);
      return false;
    }
  }
  // Saved only after the width test, so refused input does not overwrite the last undo state.
  if (fUndo) {
    e->undoText = before;
    e->undoAnchor = oa;
    e->undoCaret = oc;
    e->canUndo = true;
  }
  e->anchor = e->caret = a + (int)s.size();
  e->modified = true;
  // The lines must match the new text before EN_UPDATE goes out, because the parent may query the
  // edit from its handler. EN_UPDATE precedes the repaint request and EN_CHANGE follows it.
  Layout(hwnd, e);
  if (fNotify) CtlNotifyParent(hwnd, EN_UPDATE);
  if (!IsWindow(hwnd) || !(e = g_edits.Get(hwnd))) return true;
  Refresh(hwnd, e);
  UpdateScrollBars(hwnd, e);
  if (fNotify) CtlNotifyParent(hwnd, EN_CHANGE);
  if (clipped) CtlNotifyParent(hwnd, EN_MAXTEXT);
  return true;
}

// Exchanges the current text and selection with the saved ones and leaves canUndo set, so the next
// undo acts as a redo.
void Undo(HWND hwnd, Edit* e) {
  if (!e->canUndo) return;
  std::string t = e->text;
  int a = e->anchor, c = e->caret;
  e->text = e->undoText;
  e->anchor = e->undoAnchor;
  e->caret = e->undoCaret;
  e->undoText = t;
  e->undoAnchor = a;
  e->undoCaret = c;
  e->modified = true;
  Layout(hwnd, e);
  CtlNotifyParent(hwnd, EN_UPDATE);
  if (!(e = g_edits.Get(hwnd))) return;
  Refresh(hwnd, e);
  CtlNotifyParent(hwnd, EN_CHANGE);
}

void Copy(HWND hwnd, Edit* e) {
  int a = SelMin(e), b = SelMax(e);
  // With no selection the clipboard keeps what it had, and text behind a password character is
  // never copied out.
  if (a == b || (e->pwChar && !e->multi)) return;
  std::string s = e->text.substr(a, b - a);
  if (OpenClipboard && OpenClipboard(hwnd)) {
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)s.size() + 1);
    if (h) {
      char* p = (char*)GlobalLock(h);
      memcpy(p, s.c_str(), s.size() + 1);
      GlobalUnlock(h);
      // On success the clipboard owns the block; it is freed here only when the clipboard did not
      // take it.
      if (!SetClipboardData(kCfText, h)) GlobalFree(h);
    }
    CloseClipboard();
    return;
  }
  // Reached when the clipboard is not linked in or could not be opened.
  g_privateClip = s;
}

void Paste(HWND hwnd, Edit* e) {
  if (e->readOnly) return;
  std::string s;
  if (OpenClipboard && OpenClipboard(hwnd)) {
    HANDLE h = GetClipboardData(kCfText);
    const char* p = h ? (const char*)GlobalLock(h) : nullptr;
    if (p) {
      // Copies up to the first zero byte, before the block is unlocked and the clipboard closed.
      s = p;
      GlobalUnlock(h);
    }
    CloseClipboard();
  } else {
    s = g_privateClip;
  }
  // With nothing to paste, the selection is left alone instead of being deleted.
  if (!s.empty()) ReplaceSel(hwnd, e, s, true, true);
}

bool IsWordChar(char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }

// Skips blanks and breaks first, then the word before them: in "one two" the steps from 7 are 4
// and 0. WordRight goes the other way round and stops at the start of the next word.
int WordLeft(const Edit* e, int i) {
  while (i > 0 && !IsWordChar(e->text[i - 1])) i--;
  while (i > 0 && IsWordChar(e->text[i - 1])) i--;
  return i;
}

int WordRight(const Edit* e, int i) {
  int n = (int)e->text.size();
  while (i < n && IsWordChar(e->text[i])) i++;
  while (i < n && !IsWordChar(e->text[i])) i++;
  return i;
}

// CR LF counts as one character for the arrow keys, Backspace and Delete; NextChar does the same
// forwards.
int PrevChar(const Edit* e, int i) {
  if (i <= 0) return 0;
  if (i >= 2 && e->text[i - 1] == '\n' && e->text[i - 2] == '\r') return i - 2;
  return i - 1;
}

int NextChar(const Edit* e, int i) {
  int n = (int)e->text.size();
  if (i >= n) return n;
  if (e->text[i] == '\r' && i + 1 < n && e->text[i + 1] == '\n') return i + 2;
  return i + 1;
}

// Movement keys compute a new caret nc and share the SetSel at the end, where Shift keeps the
// anchor and so extends the selection. Editing keys return before that.
void KeyDown(HWND hwnd, Edit* e, int vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  int c = e->caret;
  int line = LineOf(e, c);
  // Goes up or down by pixel position, not by character count, so it suits proportional fonts. The
  // x is taken from the caret afresh on each press, so passing a short line loses the old column.
  auto column = [&](int toLine) {
    POINT p = PosOf(hwnd, e, c);
    int y = e->rcFmt.top + (toLine - e->firstLine) * e->lineH;
    return CharAt(hwnd, e, p.x, y);
  };
  int nc = c;
  switch (vk) {
    case VK_LEFT:
      // Without Shift, an existing selection collapses to its left end instead of moving by a
      // character; VK_RIGHT collapses to the right end.
      nc = ctrl ? WordLeft(e, c) : (!shift && c != e->anchor ? SelMin(e) : PrevChar(e, c));
      break;
    case VK_RIGHT:
      nc = ctrl ? WordRight(e, c) : (!shift && c != e->anchor ? SelMax(e) : NextChar(e, c));
      break;
    case VK_UP:
      if (!e->multi) return;
      nc = line > 0 ? column(line - 1) : c;
      break;
    case VK_DOWN:
      if (!e->multi) return;
      nc = line + 1 < (int)e->lines.size() ? column(line + 1) : c;
      break;
    case VK_PRIOR:
      if (!e->multi) return;
      nc = column(std::max(0, line - VisibleLines(e)));
      break;
    case VK_NEXT:
      if (!e->multi) return;
      nc = column(std::min((int)e->lines.size() - 1, line + VisibleLines(e)));
      break;
    case VK_HOME: nc = ctrl ? 0 : e->lines[line].start; break;
    case VK_END: nc = ctrl ? (int)e->text.size() : e->lines[line].start + e->lines[line].len; break;
    case VK_DELETE:
      if (e->readOnly) return;
      if (shift) {
        Copy(hwnd, e);
        ReplaceSel(hwnd, e, "", true, true);
        return;
      }
      if (e->anchor == e->caret) {
        if (c >= (int)e->text.size()) return;
        // Selects the next character, or a whole CR LF, and lets ReplaceSel delete it. The undo
        // state records this selection, so after an undo the restored character is selected.
        e->caret = NextChar(e, c);
      }
      ReplaceSel(hwnd, e, "", true, true);
      return;
    case VK_INSERT:
      if (ctrl)
        Copy(hwnd, e);
      else if (shift)
        Paste(hwnd, e);
      return;
    default: return;
  }
  SetSel(hwnd, e, shift ? e->anchor : nc, nc);
}

// The control codes of Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z come first, so copying still works in a
// read-only edit, where other characters only beep.
void Char(HWND hwnd, Edit* e, BYTE ch) {
  switch (ch) {
    case 3: Copy(hwnd, e); return;
    case 22: Paste(hwnd, e); return;
    case 24:
      if (e->readOnly) return;
      Copy(hwnd, e);
      ReplaceSel(hwnd, e, "", true, true);
      return;
    case 26: Undo(hwnd, e); return;
  }
  if (e->readOnly) {
    MessageBeep(0);
    return;
  }
  if (ch == 8) {
    if (e->anchor == e->caret) {
      if (e->caret == 0) return;
      e->caret = PrevChar(e, e->caret);
    }
    ReplaceSel(hwnd, e, "", true, true);
    return;
  }
  if (ch == '\r' || ch == '\n') {
    if (e->multi) ReplaceSel(hwnd, e, "\r\n", true, true);
    return;
  }
  if (ch == '\t') {
    if (e->multi) ReplaceSel(hwnd, e, "\t", true, true);
    return;
  }
  // The remaining control codes are not text and are dropped.
  if (ch < 32) return;
  ReplaceSel(hwnd, e, std::string(1, (char)ch), true, true);
}

void Paint(HWND hwnd, Edit* e) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  HBRUSH hbr = CtlGetColors(hwnd, hdc, CTLCOLOR_EDIT);
  // Asking for the colours runs the parent's handler, which may destroy the window; BeginPaint
  // still needs its EndPaint in that case.
  if (!(e = g_edits.Get(hwnd))) {
    EndPaint(hwnd, &ps);
    return;
  }
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, hbr);
  HFONT old = (HFONT)SelectObject(hdc, e->font ? e->font : CtlSystemFont());
  bool enabled = e->enabled;
  // A disabled edit is grey whatever text colour the parent chose.
  COLORREF text = enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  COLORREF bk = GetBkColor(hdc);
  bool showSel = e->focus || (CtlStyle(hwnd) & ES_NOHIDESEL);
  int a = SelMin(e), b = SelMax(e);
  SaveDC(hdc);
  IntersectClipRect(hdc, e->rcFmt.left, e->rcFmt.top, e->rcFmt.right, e->rcFmt.bottom);
  // One more than the full lines, so that a line cut off at the bottom is drawn too.
  int vis = VisibleLines(e) + 1;
  for (int i = e->firstLine; i < (int)e->lines.size() && i < e->firstLine + vis; i++) {
    const Line& l = e->lines[i];
    int x = LineX(hwnd, e, hdc, i);
    int y = e->rcFmt.top + (i - e->firstLine) * e->lineH;
    // Three runs: before, inside and after the selection.
    int cuts[4] = {l.start, std::clamp(a, l.start, l.start + l.len),
                   std::clamp(b, l.start, l.start + l.len), l.start + l.len};
    // Moves both cuts to the line's end, which leaves the whole line in the first run with the
    // normal colours.
    if (!showSel) cuts[1] = cuts[2] = cuts[3];
    for (int r = 0; r < 3; r++) {
      int len = cuts[r + 1] - cuts[r];
      if (len <= 0) continue;
      std::string s = Shown(e, cuts[r], len);
      bool sel = r == 1;
      SetTextColor(hdc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
      SetBkColor(hdc, sel ? GetSysColor(COLOR_HIGHLIGHT) : bk);
      SetBkMode(hdc, OPAQUE);
      // Measured from the line's start, and x is passed on as the tab origin, so a tab in a later
      // run lands on the stop that Layout used.
      int xr = x + Width(hdc, e, l.start, cuts[r] - l.start);
      TabbedTextOut(hdc, xr, y, s.data(), (int)s.size(), (int)e->tabs.size(),
                    e->tabs.empty() ? nullptr : e->tabs.data(), x);
    }
  }
  RestoreDC(hdc, -1);
  SelectObject(hdc, old);
  EndPaint(hwnd, &ps);
}

std::string FormattedText(const Edit* e) {
  if (!e->fmtLines || !e->multi) return e->text;
  std::string out;
  for (size_t i = 0; i < e->lines.size(); i++) {
    const Line& l = e->lines[i];
    out.append(e->text, l.start, l.len);
    if (i + 1 >= e->lines.size()) break;
    int next = e->lines[i + 1].start;
    int endl = l.start + l.len;
    // A gap between lines holds the hard break and is copied as it stands; lines that touch were
    // split by wrapping. "one two" wrapped at 4 comes out as "one \r\r\ntwo".
    if (next > endl) {
      // The blanks or the hard break between the two lines.
      std::string gap = e->text.substr(endl, next - endl);
      if (gap.find('\n') == std::string::npos && gap.find('\r') == std::string::npos) {
        out += gap;
        out += "\r\r\n";
      } else {
        out += gap;
      }
    } else {
      out += "\r\r\n";
    }
  }
  return out;
}

void SetText(HWND hwnd, Edit* e, LPCSTR s) {
  std::string t = s ? s : "";
  // Soft breaks handed back in are no part of the text.
  for (size_t p; (p = t.find("\r\r\n")) != std::string::npos;) t.erase(p, 3);
  if (!e->multi) {
    size_t cut = t.find_first_of("\r\n");
    if (cut != std::string::npos) t.resize(cut);
  }
  // The limit is on what the user types; a text set by the program goes in whole.
  e->text = t;
  e->anchor = e->caret = 0;
  e->firstLine = 0;
  e->xOffset = 0;
  // The saved undo state belongs to the text just replaced, so it is given up.
  e->canUndo = false;
  e->modified = false;
  Layout(hwnd, e);
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateScrollBars(hwnd, e);
  PlaceCaret(hwnd, e);
  // The notifications come last because the parent may destroy the window in them; e is not used
  // afterwards.
  CtlNotifyParent(hwnd, EN_UPDATE);
  CtlNotifyParent(hwnd, EN_CHANGE);
}

// Moves the view only, and the caret may leave it. The last line may be scrolled up to the top.
// The parent is not told here; the scroll messages do that themselves.
void Scroll(HWND hwnd, Edit* e, int dLines, int dx) {
  int maxFirst = std::max(0, (int)e->lines.size() - 1);
  int nf = std::clamp(e->firstLine + dLines, 0, maxFirst);
  int nx = std::max(0, e->xOffset + dx);
  if (nf == e->firstLine && nx == e->xOffset) return;
  e->firstLine = nf;
  e->xOffset = nx;
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateScrollBars(hwnd, e);
  PlaceCaret(hwnd, e);
}

}  // namespace

LRESULT CtlEditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Edit* e = g_edits.Get(hwnd);
  // Messages can arrive before WM_NCCREATE and after WM_NCDESTROY, when there is no record.
  if (!e && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCCREATE: {
      e = g_edits.Make(hwnd);
      DWORD st = CtlStyle(hwnd);
      e->multi = (st & ES_MULTILINE) != 0;
      e->readOnly = (st & ES_READONLY) != 0;
      e->border = (st & WS_BORDER) != 0;
      e->enabled = !(st & WS_DISABLED);
      if (st & ES_PASSWORD) e->pwChar = '*';
      DefWindowProc(hwnd, msg, wParam, lParam);
      return TRUE;
    }
    case WM_CREATE: {
      const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
      // The rectangle must be set before Layout, which wraps to its width. The text is stored
      // directly and not through SetText, so the parent gets no EN_UPDATE or EN_CHANGE during
      // creation.
      SetDefaultRect(hwnd, e);
      std::string t = cs && cs->lpszName ? cs->lpszName : "";
      e->text = t;
      if (!e->multi) {
        size_t cut = e->text.find_first_of("\r\n");
        if (cut != std::string::npos) e->text.resize(cut);
      }
      Layout(hwnd, e);
      UpdateScrollBars(hwnd, e);
      return 0;
    }
    case WM_NCDESTROY: g_edits.Drop(hwnd); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SIZE:
      if (!e->fmtSet) SetDefaultRect(hwnd, e);
      Layout(hwnd, e);
      // A wider window can wrap into fewer lines, which could leave firstLine past the end.
      e->firstLine = std::min(e->firstLine, std::max(0, (int)e->lines.size() - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      e->font = (HFONT)wParam;
      Layout(hwnd, e);
      if (e->focus) {
        // The caret is as high as a line, so a new font needs a new caret.
        CreateCaret(hwnd, 0, 1, e->lineH);
        PlaceCaret(hwnd, e);
        ShowCaret(hwnd);
      }
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return e->font;
    case WM_GETDLGCODE: {
      LRESULT r = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (e->multi) r |= DLGC_WANTALLKEYS;
      // In a dialog, Tab and Shift+Tab move the focus on; Ctrl+Tab types a tab character.
      const MSG* m = (const MSG*)lParam;
      if (e->multi && m && (m->message == WM_KEYDOWN || m->message == WM_CHAR) &&
          m->wParam == (m->message == WM_CHAR ? (WPARAM)'\t' : (WPARAM)VK_TAB) &&
          GetKeyState(VK_CONTROL) >= 0)
        r &= ~DLGC_WANTALLKEYS;
      return r;
    }
    case WM_SETTEXT: SetText(hwnd, e, (LPCSTR)lParam); return TRUE;
    case WM_GETTEXT: {
      LPSTR buf = (LPSTR)lParam;
      if (!buf || wParam == 0) return 0;
      std::string t = FormattedText(e);
      // wParam counts the terminator: a buffer of 5 gets 4 characters of "abcdef" and a zero.
      // WM_GETTEXTLENGTH measures the same formatted text, so its answer plus one is enough room.
      int n = std::min<int>((int)t.size(), (int)wParam - 1);
      memcpy(buf, t.data(), n);
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return (LRESULT)FormattedText(e).size();
    case WM_SETFOCUS:
      e->focus = true;
      CreateCaret(hwnd, 0, 1, e->lineH);
      PlaceCaret(hwnd, e);
      ShowCaret(hwnd);
      if (e->anchor != e->caret) InvalidateRect(hwnd, nullptr, FALSE);
      CtlNotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Cleared before the repaint, since Paint uses it to decide whether the selection shows.
      e->focus = false;
      DestroyCaret();
      if (e->anchor != e->caret && !(CtlStyle(hwnd) & ES_NOHIDESEL))
        InvalidateRect(hwnd, nullptr, FALSE);
      CtlNotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      e->enabled = wParam != 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT: Paint(hwnd, e); return 0;
    // Paint fills the whole client area itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN: KeyDown(hwnd, e, wParam); return 0;
    case WM_CHAR: Char(hwnd, e, (BYTE)wParam); return 0;
    case WM_SYSCHAR:
      if (wParam == VK_BACK) {  // Alt+Backspace undoes
        Undo(hwnd, e);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus sends messages to both windows and the parent, so the record may be gone by now.
      if (!(e = g_edits.Get(hwnd))) return 0;
      // The coordinates are signed: with the mouse captured, a drag above or left of the window
      // gives negative values.
      int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
      int ich = CharAt(hwnd, e, x, y);
      SetSel(hwnd, e, (wParam & 0x0004) ? e->anchor : ich, ich);  // MK_SHIFT
      e->tracking = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->tracking) {
        int ich = CharAt(hwnd, e, (short)LOWORD(lParam), (short)HIWORD(lParam));
        SetSel(hwnd, e, e->anchor, ich);
      }
      return 0;
    case WM_LBUTTONUP:
      if (e->tracking) {
        e->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      int ich = CharAt(hwnd, e, (short)LOWORD(lParam), (short)HIWORD(lParam));
      int a = ich, b = ich, n = (int)e->text.size();
      while (a > 0 && IsWordChar(e->text[a - 1])) a--;
      while (b < n && IsWordChar(e->text[b])) b++;
      SetSel(hwnd, e, a, b);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      bool v = msg == WM_VSCROLL;
      int page = v ? VisibleLines(e) : (e->rcFmt.right - e->rcFmt.left) / 2;
      int step = v ? 1 : 8;
      int d = 0;
      switch (wParam) {
        case SB_LINEUP: d = -step; break;
        case SB_LINEDOWN: d = step; break;
        case SB_PAGEUP: d = -page; break;
        case SB_PAGEDOWN: d = page; break;
        case SB_TOP: d = v ? -e->firstLine : -e->xOffset; break;
        // Both values may overshoot; for lines, Scroll clamps to the last one. Horizontally it is
        // a jump of 1000 pixels from the current offset.
        case SB_BOTTOM: d = v ? (int)e->lines.size() : 1000; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
          // Turns the thumb's position into a distance for Scroll: position 10 with an xOffset of
          // 30 gives 10 * 8 - 30 = 50.
          d = v ? LOWORD(lParam) - e->firstLine : LOWORD(lParam) * 8 - e->xOffset;
          break;
        default: return 0;
      }
      if (v)
        Scroll(hwnd, e, d, 0);
      else
        Scroll(hwnd, e, 0, d);
      CtlNotifyParent(hwnd, v ? EN_VSCROLL : EN_HSCROLL);
      return 0;
    }
    case WM_CUT:
      if (e->readOnly) return 0;
      Copy(hwnd, e);
      ReplaceSel(hwnd, e, "", true, true);
      return 0;
    case WM_COPY: Copy(hwnd, e); return 0;
    case WM_PASTE: Paste(hwnd, e); return 0;
    case WM_CLEAR:
      if (!e->readOnly) ReplaceSel(hwnd, e, "", true, true);
      return 0;
    case WM_UNDO:
    case EM_UNDO: Undo(hwnd, e); return e->canUndo;

    case EM_GETSEL: return (LRESULT)MAKELONG((WORD)SelMin(e), (WORD)SelMax(e));
    case EM_SETSEL: {
      int a = (short)LOWORD(lParam), b = (short)HIWORD(lParam);
      int n = (int)e->text.size();
      // An end of -1 stands for the end of the text, so (0, -1) selects everything.
      if (a == -1) a = b = e->caret;  // no selection: the caret stays
      if (b < 0 || b > n) b = n;
      if (a < 0 || a > n) a = n;
      SetSel(hwnd, e, a, b);
      return TRUE;
    }
    case EM_REPLACESEL: ReplaceSel(hwnd, e, lParam ? (LPCSTR)lParam : "", true, true); return 0;
    case EM_GETMODIFY: return e->modified;
    case EM_SETMODIFY: e->modified = wParam != 0; return 0;
    case EM_CANUNDO: return e->canUndo;
    case EM_EMPTYUNDOBUFFER:
      e->canUndo = false;
      e->undoText.clear();
      return 0;
    // Zero asks for the largest limit. Text already longer than a new limit is not cut.
    case EM_LIMITTEXT: e->limit = wParam ? (int)wParam : 0xFFFE; return 0;
    case EM_SETPASSWORDCHAR:
      if (!e->multi) {
        e->pwChar = (BYTE)wParam;
        DWORD st = CtlStyle(hwnd);
        // Drawing goes by pwChar; the style bit is kept in step for code that reads the window's
        // style.
        SetWindowLong(hwnd, GWL_STYLE, (LONG)(wParam ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD)));
        Layout(hwnd, e);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case EM_GETPASSWORDCHAR: return e->pwChar;
    case EM_SETREADONLY: {
      e->readOnly = wParam != 0;
      DWORD st = CtlStyle(hwnd);
      SetWindowLong(hwnd, GWL_STYLE, (LONG)(wParam ? (st | ES_READONLY) : (st & ~ES_READONLY)));
      return TRUE;
    }
    case EM_FMTLINES: e->fmtLines = wParam != 0; return e->fmtLines;
    case EM_GETLINECOUNT: return e->multi ? (LRESULT)e->lines.size() : 1;
    case EM_LINEFROMCHAR: {
      if (!e->multi) return 0;
      int ich = (short)wParam;
      if (ich < 0) ich = SelMin(e);
      return LineOf(e, std::min(ich, (int)e->text.size()));
    }
    case EM_LINEINDEX: {
      if (!e->multi) return 0;
      int line = (short)wParam;
      if (line < 0) line = LineOf(e, e->caret);
      if (line >= (int)e->lines.size()) return -1;
      return e->lines[line].start;
    }
    case EM_LINELENGTH: {
      // wParam is a character offset, not a line number; the answer is the length of the line that
      // holds it.
      int ich = (short)wParam;
      if (ich < 0) {
        // The characters of the selected lines that are not selected.
        int a = SelMin(e), b = SelMax(e);
        const Line& la = e->lines[LineOf(e, a)];
        const Line& lb = e->lines[LineOf(e, b)];
        // With lines {0,8} and {10,6} and a selection from 3 to 12, 3 characters before it and 16
        // - 12 = 4 after it give 7.
        return (a - la.start) + (lb.start + lb.len - b > 0 ? lb.start + lb.len - b : 0);
      }
      return e->lines[LineOf(e, std::min(ich, (int)e->text.size()))].len;
    }
    case EM_GETLINE: {
      LPSTR buf = (LPSTR)lParam;
      if (!buf) return 0;
      // The buffer's first word holds its size and must be read before the text overwrites it. No
      // terminator is added, so the caller has to use the count returned.
      int max = GetWord(buf, 0);
      int line = e->multi ? (int)wParam : 0;
      if (line < 0 || line >= (int)e->lines.size()) return 0;
      const Line& l = e->lines[line];
      int n = std::min(max, l.len);
      memcpy(buf, e->text.data() + l.start, n);
      return n;
    }
    case EM_GETFIRSTVISIBLELINE: return e->firstLine;
    case EM_GETRECT:
      if (lParam) *(RECT*)lParam = e->rcFmt;
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (lParam) {
        e->rcFmt = *(const RECT*)lParam;
        e->fmtSet = true;
        Layout(hwnd, e);
        if (msg == EM_SETRECT) InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case EM_LINESCROLL:
      Scroll(hwnd, e, (short)LOWORD(lParam), (short)HIWORD(lParam) * 8);
      return TRUE;
    case EM_SCROLL: return CtlEditWndProc(hwnd, WM_VSCROLL, wParam, 0);
    case EM_SETFONT: return CtlEditWndProc(hwnd, WM_SETFONT, wParam, lParam);
    case EM_SETTABSTOPS: {
      // Stops in dialog units: none gives the default, one a stop every so many units.
      if (!e->multi) return FALSE;
      const int* stops = (const int*)lParam;
      if (wParam > 0 && !stops) return FALSE;
      e->tabUnits.assign(stops, stops + (wParam > 0 ? wParam : 0));
      Layout(hwnd, e);
      if (e->focus) PlaceCaret(hwnd, e);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETHANDLE: {
      // The text comes from a block of the current local heap, which stays the edit's buffer.
      HLOCAL h = (HLOCAL)wParam;
      const char* p = h ? (const char*)LocalLock(h) : nullptr;
      // Reads no further than the block's size, so a text without a terminator does not run past
      // the end.
      std::string t = p ? std::string(p, strnlen(p, LocalSize(h))) : "";
      if (p) LocalUnlock(h);
      // Stored before SetText, whose notifications may make the parent ask for the handle or
      // destroy the window.
      e->hText = h;
      SetText(hwnd, e, t.c_str());
      return 0;
    }
    case EM_GETHANDLE: {
      // The buffer as a local block holding the text as it is now.
      size_t need = e->text.size() + 1;
      // The known block is used again and enlarged only when too small. It is a copy: what a
      // program writes into it reaches the edit only through EM_SETHANDLE, and later typing shows
      // in it only after another EM_GETHANDLE.
      HLOCAL h = e->hText;
      if (h && LocalSize(h) < need) h = LocalReAlloc(h, (UINT)need, LMEM_MOVEABLE);
      if (!h) h = LocalAlloc(LMEM_MOVEABLE, (UINT)need);
      if (!h) return 0;
      char* p = (char*)LocalLock(h);
      if (!p) return 0;
      memcpy(p, e->text.c_str(), need);
      LocalUnlock(h);
      e->hText = h;
      return h;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
