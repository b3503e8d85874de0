// Picture buttons: the button records of push and option buttons (kind, picture, check state,
// style long) with messages 1605/1606 and the picture messages, the check state of option
// buttons, and the drawing of owner-drawn buttons: outline, bevel by state, face, the strip
// image chosen by state, caption with mnemonic, grey caption, focus rectangle; the layout the
// designer and printing use.
// The button procedures (procs.cpp) hand their messages to FedButtonMessage; the form draws at
// WM_DRAWITEM through FedDrawButton.
#include <algorithm>
#include <cstring>

#include "fed/colors.h"
#include "fed/picture.h"
#include "platform/win/controls/controls.h"
#include "platform/win/user/user.h"
#include "shell/subheap.h"

namespace {

constexpr int kMaxCaption = 200;
constexpr WORD kSetPatternBitmap = 11001;

// Null covers both a button without a record and a missing picture heap, so callers need one test
// only.
BYTE* RecordBytes(WORD h) {
  WORD heap = FedPictureHeap();
  FARPTR fp = h && heap ? MemSubHeapDeref(heap, h) : 0;
  return fp ? (BYTE*)FarToNative(fp) : nullptr;
}

BOOL IsButtonType(WORD t) { return t == kObjPush || t == kObjOption; }

// This overwrites the button kind in the low four style bits, so the kind must have been read
// beforehand.
void SetOwnerDraw(HWND button) {
  DWORD style = (DWORD)GetWindowLong(button, GWL_STYLE);
  SetWindowLong(button, GWL_STYLE, (LONG)((style & ~0x0Fu) | BS_OWNERDRAW));
}

BOOL IsOwnerDrawn(HWND button) { return (GetWindowLong(button, GWL_STYLE) & 0x0F) == BS_OWNERDRAW; }

// The width of the '&' markers of a caption ("&&" counts once).
int MarkerCount(const char* s) {
  int n = 0;
  for (const char* p = s; *p; p++)
    if (*p == '&') {
      n++;
      // The second '&' of a pair is skipped because one of the two is really drawn. For "A && &B"
      // the count is 2, leaving one of three measured '&' widths in place.
      if (p[1] == '&') p++;
    }
  return n;
}

UINT ButtonState(HWND button, WORD type) {
  UINT st = (UINT)SendMessage(button, BM_GETSTATE, 0, 0);
  // An option button's check state lives in its record, so the record's two bits replace what the
  // message reported. This keeps a check value of 2 apart from 1, which the BM_GETSTATE answer
  // alone does not.
  if (type == kObjOption)
    if (BYTE* r = WobGetButtonRecord(button, FALSE)) st = (st & ~BST_CHECKMASK) | (GetWord(r, BRO_CHECK) & 3);
  return st;
}

// Feeds FedButtonLayout from the live button. Without a record, kind and style count as 0, and bit
// 15 of the kind marks an option button.
void LayoutOf(HWND button, HDC hdc, const char* caption, FedButtonFace* f) {
  WORD type = WobGetObjType(button);
  BYTE* r = WobGetButtonRecord(button, FALSE);
  WORD kind = r ? GetWord(r, BRO_KIND) : 0;
  DWORD style = r ? GetDword(r, BRO_STYLE) : 0;
  BOOL picture = PicContentPresent(WobGetPictureRecord(button));
  FedButtonLayout(hdc, button, caption, picture, kind | (type == kObjOption ? 0x8000 : 0), style,
                  ButtonState(button, type), f);
}

}  // namespace

// ---- records ---------------------------------------------------------------------------------

BYTE* WobGetButtonRecord(HWND button, BOOL fCreate) {
  // Windows of other types have no button record, so they are turned away before their object word
  // is read as one.
  if (!IsButtonType(WobGetObjType(button))) return nullptr;
  WORD h = WobGetObjWord(button, WOW_PICTURE);
  if (h || !fCreate) return RecordBytes(h);
  WORD heap = FedPictureHeap();
  if (!heap) return nullptr;
  // The new record starts zeroed, with no picture, no check and style 0. If the allocation fails
  // the button keeps its system drawing.
  h = LOWORD(MemSubHeapAlloc(heap, LMEM_MOVEABLE | LMEM_ZEROINIT, kButtonRecordSize));
  BYTE* r = RecordBytes(h);
  if (!r) return nullptr;
  DWORD style = (DWORD)GetWindowLong(button, GWL_STYLE);
  // The kind has to be taken from the window style before SetOwnerDraw wipes it. An option button
  // keeps its whole style nibble, a push button just 1 for default or 0 for plain.
  WORD kind = WobGetObjType(button) == kObjOption ? (WORD)(style & 0x0F) : (WORD)((style & 0x0F) == BS_DEFPUSHBUTTON);
  SetWord(r, BRO_KIND, kind);
  WobSetObjWord(button, WOW_PICTURE, h);
  SetOwnerDraw(button);
  return r;
}

// The result is the picture's handle stored inside the button record, not the handle in the
// button's own object word. It is 0 when either is absent.
WORD WobGetPictureRecord(HWND button) {
  BYTE* r = WobGetButtonRecord(button, FALSE);
  return r ? GetWord(r, BRO_PICTURE) : 0;
}

// TRUE means the message is finished and *result is its answer, while FALSE lets the caller's
// processing go on. Push buttons gain a record on demand, and most answers here depend on one
// being there.
BOOL FedButtonMessage(WORD type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (msg) {
    case WM_NCCREATE:
      // An option button is owner-drawn from the start, imitating the kind it was made as.
      if (type == kObjOption && !WobGetButtonRecord(hwnd, TRUE)) return TRUE;   // creation fails
      return FALSE;
    case WM_NCDESTROY: {
      WORD h = WobGetObjWord(hwnd, WOW_PICTURE);
      if (BYTE* r = RecordBytes(h)) {
        // The picture goes first, since its handle is known only from the record freed after it.
        // FALSE is returned so that the normal destruction still follows.
        WORD pic = GetWord(r, BRO_PICTURE);
        if (pic) {
          PicClearContents(hwnd, pic, FALSE);
          PicContentFree(pic);
        }
        MemSubHeapFree(FedPictureHeap(), h);
        WobSetObjWord(hwnd, WOW_PICTURE, 0);
      }
      return FALSE;
    }
    case FBM_SETSTYLE: {
      // A nonzero style creates the record and so turns a plain push button into an owner-drawn
      // one. Zero only resets a record that exists.
      BYTE* r = WobGetButtonRecord(hwnd, lParam != 0);
      if (r) SetDword(r, BRO_STYLE, (DWORD)lParam);
      if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
      *result = r != nullptr;
      return TRUE;
    }
    case FBM_GETSTYLE: {
      // The kind is merged into the low bits of the style, so style 0x100 on a default push button
      // reads 0x101.
      BYTE* r = WobGetButtonRecord(hwnd, FALSE);
      *result = r ? (LRESULT)(GetDword(r, BRO_STYLE) | GetWord(r, BRO_KIND))
                  : (LRESULT)(GetWindowLong(hwnd, GWL_STYLE) & 0x0F);
      return TRUE;
    }
    case WM_GETDLGCODE:
      // An owner-drawn push button with a record is still a push button to the dialog manager.
      if (BYTE* r = WobGetButtonRecord(hwnd, FALSE); r && type == kObjPush && IsOwnerDrawn(hwnd)) {
        *result = DLGC_BUTTON | (GetWord(r, BRO_KIND) == 1 ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return TRUE;
      }
      break;
    case BM_SETSTYLE:
      // The default mark is kept in the record, because letting the system set the new style would
      // overwrite the owner-draw bits. Any value other than BS_DEFPUSHBUTTON makes the button
      // plain.
      if (BYTE* r = WobGetButtonRecord(hwnd, FALSE); r && type == kObjPush) {
        SetWord(r, BRO_KIND, wParam == BS_DEFPUSHBUTTON);
        if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
        *result = 1;
        return TRUE;
      }
      return FALSE;
  }
  if (type == kObjOption) {
    BYTE* r = WobGetButtonRecord(hwnd, FALSE);
    if (r) switch (msg) {
        case WM_GETDLGCODE:
          *result = GetWord(r, BRO_KIND) == BS_CHECKBOX ? DLGC_BUTTON : DLGC_BUTTON | DLGC_RADIOBUTTON;
          return TRUE;
        case BM_GETCHECK:
          *result = GetWord(r, BRO_CHECK);
          return TRUE;
        case BM_GETSTATE:
          // The system button draws owner-drawn and knows no check: the record's state joins in.
          *result = FedControlPostProc(type, hwnd, msg, wParam, lParam);
          // The call above can run code that destroys the window, so the window is tested and its
          // record fetched anew. Any nonzero check sets bit 0.
          if (IsWindow(hwnd) && (r = WobGetButtonRecord(hwnd, FALSE)) && GetWord(r, BRO_CHECK)) *result |= 1;
          return TRUE;
        case BM_SETCHECK: {
          // The tab stop follows the check, so Tab reaches the chosen radio button of a group.
          if (GetWord(r, BRO_KIND) == BS_RADIOBUTTON) {
            DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
            SetWindowLong(hwnd, GWL_STYLE, (LONG)(wParam ? style | WS_TABSTOP : style & ~WS_TABSTOP));
          }
          // The record is changed before the repaint because drawing reads the check from it. An
          // unchanged check causes no repaint.
          if (GetWord(r, BRO_CHECK) != wParam) {
            SetWord(r, BRO_CHECK, wParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
          }
          return TRUE;
        }
      }
  }
  // Picture messages reach this point for both button types, as nothing above answers them.
  if (msg == PCM_REDRAW || (msg >= PCM_SETCONTENTS && msg <= PCM_SETSTYLE)) return PicCommand(hwnd, msg, wParam, lParam, result);
  return FALSE;
}

// ---- layout ----------------------------------------------------------------------------------

int FedButtonLayout(HDC hdc, HWND button, const char* caption, BOOL fHasPicture, WORD kind, DWORD style, UINT state,
                    FedButtonFace* f) {
  // Works out all the rectangles without drawing anything. Bit 15 of the kind is split off before
  // the rest is compared. A null DC or caption leaves the caption rectangle empty, and a null
  // button counts as a client area of no size. The return value is the raw caption length, markers
  // included.
  BOOL option = (kind & 0x8000) != 0;
  kind &= 0x7FFF;
  int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  *f = FedButtonFace{};
  f->outline = !option && kind == 1 ? 2 : 1;
  BOOL pushed = (state & BST_PUSHED) != 0, set = (state & BST_CHECKMASK) == 1;
  // Widths are counted in borders. A pushed or set button has no lower shadow and shifts its face
  // down and right instead, by 2 for a pushed option button and by 1 otherwise.
  if (!option) {
    if (!pushed) {
      f->highlight = (style & 0x180) == 0x100 ? 1 : 2;
      f->shadow = 2;
    } else {
      f->highlight = 1;
      f->offset = 1;
    }
  } else if (pushed) {
    f->highlight = 2;
    f->offset = 2;
  } else if (set) {
    f->highlight = (style & 0x180) == 0x80 ? 2 : 1;
    f->offset = 1;
  } else {
    f->highlight = 1;
    f->shadow = 2;
  }
  RECT rc = {0, 0, 0, 0};
  if (button) GetClientRect(button, &rc);
  int rest = option ? 1 : 2;
  // With borders of 1, a plain push button of 80 by 24 at rest has outline 1 and highlight 2,
  // giving a face from (3, 3) to (77, 21). Pushed, the highlight is 1 and the offset 1, giving (3,
  // 3) to (78, 22).
  f->face = {rc.left + (f->outline + f->highlight) * bx, rc.top + (f->outline + f->highlight) * by,
             rc.right - (f->outline + rest) * bx, rc.bottom - (f->outline + rest) * by};
  OffsetRect(&f->face, f->offset * bx, f->offset * by);
  int length = caption ? (int)strlen(caption) : 0;
  f->picture = f->face;
  f->focus = f->face;
  InflateRect(&f->focus, -bx, -by);
  if (length && hdc) {
    SIZE ext = {0, 0}, amp = {0, 0};
    GetTextExtentPoint(hdc, caption, length, &ext);
    GetTextExtentPoint(hdc, "&", 1, &amp);
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    // The text measure counts each '&' as a visible character, though a marker is drawn only as an
    // underline. If "&Open" measures 40 and '&' is 8 wide, the caption is 32 wide and starts at 24
    // in a face from 3 to 77.
    int w = ext.cx - MarkerCount(caption) * amp.cx;
    int left = f->face.left + (f->face.right - f->face.left - w) / 2;
    // Beside a picture the caption rests one border above the bottom of the face. Alone it is
    // centred by its ascent: in a face from 3 to 21, an ascent of 13 and internal leading of 3 put
    // the top at 3 + 3 - 1 = 5.
    int top = fHasPicture ? f->face.bottom - by - tm.tmHeight
                          : f->face.top + (f->face.bottom - f->face.top - tm.tmAscent + 1) / 2 - tm.tmInternalLeading / 2;
    f->caption = {left, top, left + w, top + tm.tmHeight};
    if (fHasPicture) {
      // The picture ends two borders above the caption, but never above its own top when the
      // button is too low for both.
      f->picture.bottom = std::max(f->picture.top, f->caption.top - 2 * by);
    } else {
      // Without a picture the focus mark hugs the caption and is kept inside the face. With one,
      // the mark set earlier around the whole face stands.
      f->focus = {std::max(f->face.left, f->caption.left - 2 * bx), std::max(f->face.top, f->caption.top),
                  std::min(f->face.right, f->caption.right + 2 * bx), std::min(f->face.bottom, f->caption.bottom)};
    }
  }
  return length;
}

// The states are those FedDrawButton picks: 1 monochrome, 2 normal, 3 set and 4 disabled. Push
// button strips have no set image, so disabled is image 2 for an option button but image 1 for a
// push button. Any unlisted state takes image 0.
int FedSelectStripImage(HWND button, WORD, int state) {
  if (WobGetObjType(button) == kObjOption) {
    switch (state) {
      case 2: return 0;
      case 3: return 1;
      case 4: return 2;
      case 1: return 3;
    }
    return 0;
  }
  switch (state) {
    case 2: return 0;
    case 4: return 1;
    case 1: return 2;
  }
  return 0;
}

void FedButtonCaptionRect(HWND button, RECT* rect) {
  char caption[kMaxCaption + 1];
  GetWindowText(button, caption, sizeof caption);
  // An empty caption is measured as "X", so the result still has a position and the height of a
  // text line.
  if (!caption[0]) strcpy(caption, "X");
  HDC hdc = GetDC(button);
  HFONT font = (HFONT)SendMessage(button, WM_GETFONT, 0, 0);
  // The layout measures with whatever font the DC holds, so the button's font must be selected
  // first.
  HGDIOBJ old = SelectObject(hdc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
  FedButtonFace f;
  LayoutOf(button, hdc, caption, &f);
  SelectObject(hdc, old);
  ReleaseDC(button, hdc);
  *rect = f.caption;
}

// The face depends on the style and state alone, so no DC or caption is needed. The outline and
// highlight are not invalidated.
void FedButtonInvalidateFace(HWND button, BOOL fErase) {
  FedButtonFace f;
  LayoutOf(button, 0, nullptr, &f);
  InvalidateRect(button, &f.face, fErase);
}

// ---- drawing -------------------------------------------------------------------------------

BOOL FedDrawButton(HWND form, UINT id, const DRAWITEMSTRUCT* dis) {
  HWND button = dis && dis->hwndItem ? dis->hwndItem : GetDlgItem(form, id);
  WORD type = WobGetObjType(button);
  BYTE* r = IsButtonType(type) ? WobGetButtonRecord(button, FALSE) : nullptr;
  // Both the record and the draw data are needed, so FALSE here means nothing was drawn.
  if (!r || !dis) return FALSE;
  HDC hdc = dis->hDC;
  UINT state = ButtonState(button, type);
  WORD kind = GetWord(r, BRO_KIND);
  DWORD style = GetDword(r, BRO_STYLE);
  WORD record = GetWord(r, BRO_PICTURE);
  char caption[kMaxCaption + 1];
  GetWindowText(button, caption, sizeof caption);
  BOOL contents = PicContentPresent(record);
  int saved = SaveDC(hdc);
  FedButtonFace f;
  FedButtonLayout(hdc, button, caption, contents, kind | (type == kObjOption ? 0x8000 : 0), style, state, &f);

  // Colours: the system's, or the parent's for a button with colours of its own.
  HBRUSH face = UserGetSysColorBrush(COLOR_BTNFACE);
  COLORREF text = GetSysColor(COLOR_BTNTEXT), back = GetSysColor(COLOR_BTNFACE);
  if (style & 0x400) {
    // The system colours are put in the DC first, so a parent that changes neither leaves them to
    // be read back. If it returns no brush the system face stays.
    SetTextColor(hdc, text);
    SetBkColor(hdc, back);
    if (HBRUSH b = (HBRUSH)SendMessage(form, WM_CTLCOLOR, hdc, MAKELONG(button, CTLCOLOR_BTN))) face = b;
    text = GetTextColor(hdc);
    back = GetBkColor(hdc);
    if (back == RGB(255, 255, 255)) face = (HBRUSH)GetStockObject(WHITE_BRUSH);
  }
  HBRUSH pattern = 0;
  BOOL set = (state & BST_CHECKMASK) == 1;
  if (set) {
    if (HBITMAP bm = FedBitmap(kSetPatternBitmap)) pattern = CreatePatternBrush(bm);
    if (pattern) face = pattern;
  }
  // A monochrome pattern brush is painted in the DC's text and background colours, so a set button
  // uses white against its background, or black when that is white. The caption's own colour is
  // selected again later.
  SetTextColor(hdc, set ? (back == RGB(255, 255, 255) ? RGB(0, 0, 0) : RGB(255, 255, 255)) : text);
  SetBkColor(hdc, back);
  ClrAlignBrush(button, hdc, face);

  BOOL disabled = !IsWindowEnabled(button);
  if (contents) {
    // The order decides overlapping states: a disabled button that is also set uses the disabled
    // image, and a monochrome screen overrides both.
    int s = FedIsMonochrome() ? 1 : disabled ? 4 : set ? 3 : 2;
    int saved2 = SaveDC(hdc);
    IntersectClipRect(hdc, f.face.left, f.face.top, f.face.right, f.face.bottom);
    BOOL single = PicContentFrames(record) < 2;
    // A single image is drawn in the disabled look when needed. A strip brings its own disabled
    // image, so it gets that look only on a monochrome screen, where state 1 hides the difference.
    PicDrawContents(button, record, hdc, face, &f.picture, FALSE, disabled && (FedIsMonochrome() || single),
                    single ? -1 : FedSelectStripImage(button, record, s));
    RestoreDC(hdc, saved2);
    if (f.picture.bottom < f.face.bottom) {
      RECT below = {f.face.left, f.picture.bottom, f.face.right, f.face.bottom};
      FillRect(hdc, &below, face);
    }
    // The picture is already painted, so it is cut out of the clip to keep the later face fill
    // from covering it.
    ExcludeClipRect(hdc, f.picture.left, f.picture.top, f.picture.right, f.picture.bottom);
  }

  // Outline, bevel and face.
  RECT rc;
  GetClientRect(button, &rc);
  int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  HBRUSH frame = UserGetSysColorBrush(COLOR_WINDOWFRAME);
  if (type == kObjPush && kind == 1) {
    for (int i = 0; i < f.outline; i++) {
      RECT ring = rc;
      InflateRect(&ring, -i * bx, -i * by);
      FrameRect(hdc, &ring, frame);
    }
  } else {
    // The four edges stop one border short of each corner, so the corner points keep what the form
    // painted there.
    RECT top = {rc.left + bx, rc.top, rc.right - bx, rc.top + by}, bottom = {rc.left + bx, rc.bottom - by, rc.right - bx, rc.bottom};
    RECT left = {rc.left, rc.top + by, rc.left + bx, rc.bottom - by}, right = {rc.right - bx, rc.top + by, rc.right, rc.bottom - by};
    for (const RECT* e : {&top, &bottom, &left, &right}) FillRect(hdc, e, frame);
    for (int i = 1; i < f.outline; i++) {
      RECT ring = rc;
      InflateRect(&ring, -i * bx, -i * by);
      FrameRect(hdc, &ring, frame);
    }
  }
  RECT inner = rc;
  InflateRect(&inner, -f.outline * bx, -f.outline * by);
  if (GetSysColor(COLOR_BTNSHADOW) != RGB(255, 255, 255)) {
    HBRUSH shadow = UserGetSysColorBrush(COLOR_BTNSHADOW);
    BOOL pushed = (state & BST_PUSHED) != 0;
    // A pushed or set button gets the shadow colour on its top and left, which makes it look
    // sunken.
    HBRUSH light = pushed || set ? shadow : (HBRUSH)GetStockObject(WHITE_BRUSH);
    RECT t = {inner.left, inner.top, inner.right, inner.top + f.highlight * by};
    RECT l = {inner.left, inner.top, inner.left + f.highlight * bx, inner.bottom};
    FillRect(hdc, &t, light);
    FillRect(hdc, &l, light);
    for (int i = 0; i < f.shadow; i++) {
      // Each step starts one border further in, which slants the ends of the shadow. With an inner
      // area from 1 to 79 across, the bottom strips run from 2 to 79 and then from 3 to 78.
      RECT b = {inner.left + (i + 1) * bx, inner.bottom - (i + 1) * by, inner.right - i * bx, inner.bottom - i * by};
      RECT rr = {inner.right - (i + 1) * bx, inner.top + (i + 1) * by, inner.right - i * bx, inner.bottom - i * by};
      FillRect(hdc, &b, shadow);
      FillRect(hdc, &rr, shadow);
    }
  }
  RECT fill = {inner.left + f.highlight * bx, inner.top + f.highlight * by, inner.right - f.shadow * bx,
               inner.bottom - f.shadow * by};
  if (f.offset && !f.shadow) {
    // a pushed face: the strip the offset uncovers takes the face as well
    fill.right = inner.right;
    fill.bottom = inner.bottom;
  }
  FillRect(hdc, &fill, face);

  if (caption[0]) {
    // The transparent mode lets the face, patterned or plain, show between the letters.
    SetBkMode(hdc, TRANSPARENT);
    RECT cr = f.caption;
    if (!disabled) {
      SetTextColor(hdc, text);
      DrawText(hdc, caption, -1, &cr, DT_SINGLELINE | DT_LEFT);
    } else {
      COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
      if (grey && grey != back) {
        SetTextColor(hdc, grey);
        DrawText(hdc, caption, -1, &cr, DT_SINGLELINE | DT_LEFT);
      } else {
        GrayString(hdc, 0, nullptr, (LPARAM)caption, -1, cr.left, cr.top, cr.right - cr.left, cr.bottom - cr.top);
      }
    }
  }
  if (!(state & 0x200) && GetFocus() == button) {
    SetTextColor(hdc, text);
    SetBkColor(hdc, back);
    DrawFocusRect(hdc, &f.focus);
  }
  RestoreDC(hdc, saved);
  // The pattern is the one brush created here, and it is deleted after the DC is restored so that
  // it cannot still be selected.
  if (pattern) DeleteObject(pattern);
  return TRUE;
}

// Prints only the picture and caption, with no outline or bevel. The caption is measured in the
// font the caller has selected in the DC.
void FedPrintButtonFace(HDC hdc, HWND button, const char* caption, int length, HBRUSH brush, const RECT* rect) {
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  RECT pic = *rect, text = *rect;
  WORD record = WobGetPictureRecord(button);
  BOOL fPicture = PicContentPresent(record);
  // Without a picture the caption is centred in the whole face.
  if (length > 0 && fPicture) {
    // The caption takes the lowest one and a half line heights: with a text height of 20 in a face
    // from 0 to 100, the picture ends and the caption area begins at 70.
    text.top = rect->bottom - tm.tmHeight * 3 / 2;
    pic.bottom = text.top;
  }
  if (fPicture) PicDrawContents(button, record, hdc, brush, &pic, TRUE, FALSE);
  if (length > 0) {
    SetBkMode(hdc, TRANSPARENT);
    DrawText(hdc, caption, length, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
}
