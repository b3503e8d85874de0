// The object store of the embedded-object library: objects of the clients' documents with their
// class, data, name, the program's four longs and the server state; their stored bytes (checked
// on the way back in), the clipboard forms, files, the placeholder drawing, verbs, menu entries
// and the notifications to the client's callback. Owns the object table. The picture layer, the
// engine's object glue, the outline editor's object commands and the language call it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/morven/morven.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi/gdi.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/menu/menu.h"
#include "platform/win/user/user.h"

namespace {

// The table row behind every object class. The verb count of two is also hard-coded in
// MrvnVerbCount, MrvnVerbName and MRVNDOOBJECTVERB, so a class with more verbs needs those changed
// as well.
struct ClassEntry {
  const char* name;
  const char* description;
  const char* verbs[2];
};
// "Package" first: dropped and pasted-from files become packages.
const ClassEntry kClasses[] = {
    {"Package", "Package", {"Activate Contents", "Edit Package"}},
    {"FormidexNote", "Formidex Note", {"Edit", "Open"}},
    {"FormidexSketch", "Formidex Sketch", {"Edit", "Open"}},
    {"FormidexPicture", "Formidex Picture", {"Edit", "Open"}},   // a bitmap as an object
};
// Indexes from 0 to kClassCount - 1 are what MrvnClassName accepts and what MRVNENUMSERVERS hands
// to its callback, so reordering kClasses renumbers the classes for callers.
constexpr int kClassCount = (int)(sizeof kClasses / sizeof kClasses[0]);
// 16 << 20 is 16777216 bytes. ReadFile tests it before allocating, and the picture functions
// refuse larger images by the same limit.
constexpr DWORD kMaxFileBytes = 16u << 20;   // the largest file we package or read back

// One row of the object table. The className of each object added is spelled out from kClasses or
// checked against it in Parse, and therefore later code may use the result of ClassOf on it
// without testing for null.
struct Object {
  DWORD handle;
  DWORD doc;
  std::string className;
  std::string name;
  std::vector<BYTE> data;
  bool linked = false;
  bool active = false;
  LONG longs[4] = {0, 0, 0, 0};
};
// Objects stand in creation order, which is the order MRVNENUMOBJECTS walks. Adding or erasing one
// can move the others, so a pointer from Find must not be kept across such a change.
std::vector<Object> g_objects;
// Handles count upward and are not given out again after a deletion, so a stale handle finds
// nothing instead of another object.
DWORD g_nextObject = 0x4F420001;   // "BO" in the high word: never 0

// Returns null for handle 0 and for handles no longer in the table; the exported functions turn
// that into their own failure value. The pointer refers into g_objects and lasts only until the
// table changes.
Object* Find(DWORD h) {
  if (!h) return nullptr;
  for (Object& o : g_objects)
    if (o.handle == h) return &o;
  return nullptr;
}

// The comparison ignores case, so "package" finds the "Package" row. Null means the class is not
// one of ours.
const ClassEntry* ClassOf(const std::string& name) {
  for (const ClassEntry& c : kClasses)
    if (lstrcmpi(c.name, name.c_str()) == 0) return &c;
  return nullptr;
}

// The single way into the table. The document must have a registered callback, otherwise the
// object is dropped and 0 comes back. The handle and document are filled in here, so callers leave
// them unset.
DWORD Add(DWORD doc, Object o) {
  if (!MrvnClientNotify(doc)) return 0;   // not a registered document
  o.handle = g_nextObject++;
  o.doc = doc;
  g_objects.push_back(std::move(o));
  return g_objects.back().handle;
}

// Builds the byte form that Parse reads: the header, then class, name and data back to back
// without terminators, with their lengths in the header. The same form serves the clipboard, files
// and MRVNGETOBJECTBYTES, so a layout change here needs the matching change in Parse and
// MRVNCREATESTATICOBJECTHEADER.
std::vector<BYTE> Stored(const Object& o) {
  std::vector<BYTE> b(mobHeaderSize);
  SetDword(b.data(), mobMagic, kMobMagic);
  SetWord(b.data(), mobVersion, 1);
  SetWord(b.data(), mobFlags, o.linked ? MOB_LINKED : 0);
  SetWord(b.data(), mobClassLength, (WORD)o.className.size());
  SetWord(b.data(), mobNameLength, (WORD)o.name.size());
  SetDword(b.data(), mobDataLength, (DWORD)o.data.size());
  b.insert(b.end(), o.className.begin(), o.className.end());
  b.insert(b.end(), o.name.begin(), o.name.end());
  b.insert(b.end(), o.data.begin(), o.data.end());
  return b;
}

// Reads stored bytes back: FALSE unless the header is ours and the lengths add up to the size
// exactly; the class must be one of ours and the texts free of control characters.
bool Parse(const BYTE* b, DWORD size, Object* o) {
  // The size test comes before the header reads and also keeps size - mobHeaderSize below from
  // wrapping.
  if (!b || size < mobHeaderSize || GetDword(b, mobMagic) != kMobMagic || GetWord(b, mobVersion) != 1) return false;
  WORD flags = GetWord(b, mobFlags), cl = GetWord(b, mobClassLength), nl = GetWord(b, mobNameLength);
  DWORD dl = GetDword(b, mobDataLength);
  if (flags & ~MOB_LINKED || cl == 0 || cl > kMobMaxClass || nl > kMobMaxName) return false;
  // The data length is checked first so that the second subtraction can't wrap. With 17 bytes
  // after the header, a 12-letter class, no name and 5 data bytes, 5 is not above 17 and 12 equals
  // 17 - 5, so the block passes; one byte more or less fails.
  if (dl > size - mobHeaderSize || (DWORD)cl + nl != size - mobHeaderSize - dl) return false;
  const char* text = (const char*)b + mobHeaderSize;
  for (DWORD i = 0; i < (DWORD)cl + nl; i++)
    if ((BYTE)text[i] < 0x20) return false;
  // The texts carry no terminator, so both are taken by length: the class first, and the name
  // starting right where it ends.
  o->className.assign(text, cl);
  o->name.assign(text + cl, nl);
  if (!ClassOf(o->className)) return false;
  o->data.assign(b + mobHeaderSize + cl + nl, b + size);
  o->linked = flags & MOB_LINKED;
  return true;
}

bool ReadFile(LPCSTR path, std::vector<BYTE>* out) {
  HFILE f = _lopen(path, OF_READ);
  if (f == HFILE_ERROR) return false;
  // Seeking to the end yields the size; the seek back to 0 in the next line is needed before the
  // data can be read.
  LONG size = _llseek(f, 0, 2);
  bool ok = size >= 0 && (DWORD)size <= kMaxFileBytes && _llseek(f, 0, 0) == 0;
  if (ok) {
    out->resize((size_t)size);
    // An empty file counts as read successfully, without a read call. A short read fails the whole
    // function.
    ok = size == 0 || _lread(f, out->data(), (UINT)size) == (UINT)size;
  }
  _lclose(f);
  return ok;
}

// The file's name without its folder.
std::string BaseName(const std::string& path) {
  // The colon is a separator too, so "A:NOTE.TXT" gives "NOTE.TXT". A path without any separator
  // comes back whole.
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Fills path with the user's choice and returns false on cancel. Opening demands an existing file,
// while saving asks before overwriting one.
bool ChooseFile(HWND owner, bool fSave, char* path, DWORD size) {
  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "All Files (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = size;
  ofn.Flags = OFN_HIDEREADONLY | (fSave ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  // The dialog takes the buffer's content as the initial file name, so it must be emptied before
  // the call.
  path[0] = 0;
  return fSave ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
}

// The handle and document are read before the callback runs and the object isn't touched
// afterwards, so a callback that deletes the object does no harm here.
void Notify(const Object& o, int code) {
  if (MRVNNOTIFYPROC proc = MrvnClientNotify(o.doc)) proc(code, o.handle, 0);
}

// Opens and closes the clipboard itself, unlike MRVNCOPY. The memory stays the clipboard's: Parse
// copies what it needs, and the handle is only locked and unlocked.
DWORD FromClipboard(DWORD doc, UINT format) {
  if (!format || !OpenClipboard(0)) return 0;
  DWORD object = 0;
  if (HANDLE h = GetClipboardData(format)) {
    const BYTE* p = (const BYTE*)GlobalLock(h);
    Object o;
    if (p && Parse(p, GlobalSize(h), &o)) {
      // MRVNCOPY puts identical bytes under both formats, so for a package the header flag may say
      // "not linked". The format it was pasted from decides.
      if (format == MrvnLinkFormat()) o.linked = true;
      object = Add(doc, std::move(o));
    }
    GlobalUnlock(h);
  }
  CloseClipboard();
  return object;
}

// Copies the bytes into movable global memory, the kind SetClipboardData expects. Once the
// clipboard accepts the handle it owns it, which is why MRVNCOPY makes a separate block for each
// format.
HANDLE ToGlobal(const std::vector<BYTE>& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)bytes.size());
  if (!h) return 0;
  memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

// ---- the "Insert Object" dialog: a list of our classes -------------------------------------

enum : int { kIdList = 100 };
// Set by PickClass just around the dialog call and pointing to its local buffer, so it is null at
// other times.
char* g_picked;   // the open dialog's answer buffer (the dialog is modal)

// Appends a word low byte first, as the template format wants it: 180 becomes the bytes B4 00.
void PutWordTo(std::string& s, WORD w) {
  s += (char)(w & 0xFF);
  s += (char)(w >> 8);
}
// Appends one control in the 16-bit template layout: position, size, id, style, class byte, text,
// and a final zero for no extra creation data. The string serves as a byte buffer, so embedded
// zeros are expected.
void PutItem(std::string& s, BYTE cls, const char* text, int id, DWORD style, int x, int y, int cx, int cy) {
  PutWordTo(s, (WORD)x);
  PutWordTo(s, (WORD)y);
  PutWordTo(s, (WORD)cx);
  PutWordTo(s, (WORD)cy);
  PutWordTo(s, (WORD)id);
  PutWordTo(s, (WORD)style);
  PutWordTo(s, (WORD)(style >> 16));
  s += (char)cls;   // a predefined class: 0x80 button, 0x82 static, 0x83 list box
  s += text;
  s += '\0';
  s += '\0';
}

BOOL CALLBACK InsertDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      HWND list = GetDlgItem(dlg, kIdList);
      // "Package" is left out because MRVNINSERTOBJECT can't make one without a file. List
      // positions are therefore one behind kClasses, and the choice is passed back as text, not as
      // an index.
      for (const ClassEntry& c : kClasses)
        if (strcmp(c.name, "Package") != 0) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)c.description);
      SendMessage(list, LB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDOK || (wParam == kIdList && HIWORD(lParam) == LBN_DBLCLK)) {
        int sel = (int)SendDlgItemMessage(dlg, kIdList, LB_GETCURSEL, 0, 0);
        // Without a selection the list box answers a negative value; the dialog then stays open.
        if (sel < 0) return TRUE;
        SendDlgItemMessage(dlg, kIdList, LB_GETTEXT, sel, (LPARAM)g_picked);
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// The class the user picks, "" when the dialog is cancelled.
std::string PickClass(HWND owner) {
  std::string t;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  PutWordTo(t, (WORD)style);
  PutWordTo(t, (WORD)(style >> 16));
  // Must equal the number of PutItem calls below, since the dialog reader takes exactly that many
  // controls from the bytes.
  t += (char)4;   // items
  for (int v : {20, 20, 180, 90}) PutWordTo(t, (WORD)v);
  t += '\0';   // no menu
  t += '\0';   // the dialog class
  t += "Insert Object";
  t += '\0';
  PutItem(t, 0x82, "Object &Type:", -1, WS_CHILD | WS_VISIBLE, 6, 6, 100, 8);
  PutItem(t, 0x83, "", kIdList, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY,
          6, 16, 120, 68);
  PutItem(t, 0x80, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 132, 16, 42, 14);
  PutItem(t, 0x80, "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 132, 34, 42, 14);
  // LB_GETTEXT has no length limit, so this buffer must be longer than every description in
  // kClasses.
  char picked[80] = "";
  g_picked = picked;
  int r = DlgBoxFromBytes(0, t.data(), owner, InsertDlgProc, 0);
  g_picked = nullptr;
  if (r != IDOK) return "";
  for (const ClassEntry& c : kClasses)
    if (strcmp(c.description, picked) == 0) return c.name;
  return "";
}

}  // namespace

// ---- classes -------------------------------------------------------------------------------

int MrvnClassCount() { return kClassCount; }
LPCSTR MrvnClassName(int index) { return index >= 0 && index < kClassCount ? kClasses[index].name : ""; }
LPCSTR MrvnClassDescription(LPCSTR className) {
  const ClassEntry* c = className ? ClassOf(className) : nullptr;
  return c ? c->description : nullptr;
}

// ---- longs ---------------------------------------------------------------------------------

LONG MRVNGETLONG(DWORD object, int index) {
  // The index is a byte offset, as with window longs: 0, 4, 8 and 12 select slots 0 to 3, and 6 is
  // refused. A return of 0 can mean a stored zero or a bad call.
  Object* o = Find(object);
  return o && index >= 0 && index <= 12 && index % 4 == 0 ? o->longs[index / 4] : 0;
}

BOOL MRVNSETLONG(DWORD object, int index, LONG value) {
  Object* o = Find(object);
  if (!o || index < 0 || index > 12 || index % 4) return FALSE;
  o->longs[index / 4] = value;
  return TRUE;
}

// ---- making objects ------------------------------------------------------------------------

DWORD MRVNINSERTOBJECT(HWND owner, DWORD doc, LPCSTR className, DWORD, DWORD) {
  // Tested before the dialog opens, so the user isn't asked to pick a class for an unregistered
  // document.
  if (!MrvnClientNotify(doc)) return 0;
  std::string cls = className && *className ? className : PickClass(owner);
  const ClassEntry* c = ClassOf(cls);
  if (!c || strcmp(c->name, "Package") == 0) return 0;   // a package needs a file
  Object o;
  // Takes the table's own spelling, so the exact comparisons with "Package" elsewhere work
  // whatever case the caller used.
  o.className = c->name;
  return Add(doc, std::move(o));
}

DWORD MRVNCREATEOBJECT(DWORD doc, const BYTE* bytes, DWORD size, int) {
  Object o;
  if (!Parse(bytes, size, &o)) return 0;
  return Add(doc, std::move(o));
}

// Writes only the front part of a stored picture object and returns its length, mobHeaderSize + 15
// for this class. The header already announces dataSize, so the caller must append exactly that
// many bytes for Parse to accept the block.
int MRVNCREATESTATICOBJECTHEADER(DWORD dataSize, BYTE* buffer, int size) {
  static const char kClass[] = "FormidexPicture";
  int n = mobHeaderSize + (int)strlen(kClass);
  if (!buffer || size < n || dataSize > kMaxFileBytes) return 0;
  SetDword(buffer, mobMagic, kMobMagic);
  SetWord(buffer, mobVersion, 1);
  SetWord(buffer, mobFlags, 0);
  SetWord(buffer, mobClassLength, (WORD)strlen(kClass));
  SetWord(buffer, mobNameLength, 0);
  SetDword(buffer, mobDataLength, dataSize);
  memcpy(buffer + mobHeaderSize, kClass, strlen(kClass));
  return n;
}

DWORD MrvnCreatePictureObject(DWORD doc, const BYTE* image, DWORD size) {
  if (!image || !size || size > kMaxFileBytes) return 0;
  Object o;
  o.className = "FormidexPicture";
  o.data.assign(image, image + size);
  return Add(doc, std::move(o));
}

DWORD MRVNPACKAGEFILE(DWORD doc, LPCSTR path) {
  // A path longer than kMobMaxName is refused up front, because Parse would reject the name when
  // the stored package is read back.
  if (!path || !*path || strlen(path) > kMobMaxName || !MrvnClientNotify(doc)) return 0;
  Object o;
  if (!ReadFile(path, &o.data)) return 0;
  o.className = "Package";
  // The full path is kept; MRVNGETOBJECTDESCRIPTION cuts it to the file name for display.
  o.name = path;
  return Add(doc, std::move(o));
}

DWORD MRVNPASTEFROM(HWND owner, DWORD doc, LPCSTR fileName) {
  if (!MrvnClientNotify(doc)) return 0;
  char chosen[260];
  if (!fileName || !*fileName) {
    if (!ChooseFile(owner, false, chosen, sizeof chosen)) return 0;
    fileName = chosen;
  }
  std::vector<BYTE> bytes;
  if (!ReadFile(fileName, &bytes)) return 0;
  // A file holding a stored object is restored as that object. Anything else, an empty file
  // included, fails Parse and is packaged instead, which reads it a second time.
  if (DWORD made = MRVNCREATEOBJECT(doc, bytes.data(), (DWORD)bytes.size(), 1)) return made;
  return MRVNPACKAGEFILE(doc, fileName);
}

// Registering a name again returns the same format number, so calling this repeatedly is harmless.
UINT MrvnEmbeddedFormat() { return RegisterClipboardFormat("Formidex Object"); }
UINT MrvnLinkFormat() { return RegisterClipboardFormat("Formidex Link"); }

DWORD MRVNPASTEOBJECT(DWORD doc) { return FromClipboard(doc, MrvnEmbeddedFormat()); }
DWORD MRVNPASTELINKEDOBJECT(DWORD doc) { return FromClipboard(doc, MrvnLinkFormat()); }
// Prefers the embedded form and tries the link form only when the first yields no object.
DWORD MRVNPASTESPECIAL(HWND, DWORD doc) {
  DWORD o = MRVNPASTEOBJECT(doc);
  return o ? o : MRVNPASTELINKEDOBJECT(doc);
}
BOOL MRVNCANPASTEEMBEDDEDOBJECT() { return IsClipboardFormatAvailable(MrvnEmbeddedFormat()); }
BOOL MRVNCANPASTELINKEDOBJECT() { return IsClipboardFormatAvailable(MrvnLinkFormat()); }
BOOL MRVNCANPASTESPECIAL() { return MRVNCANPASTEEMBEDDEDOBJECT() || MRVNCANPASTELINKEDOBJECT(); }

// Neither opens nor empties the clipboard; the caller must have opened it, or SetClipboardData
// fails. The link form is added only for linked objects and packages with a file name, and failing
// to add it doesn't change the result.
BOOL MRVNCOPY(DWORD object) {
  Object* o = Find(object);
  if (!o) return FALSE;
  std::vector<BYTE> bytes = Stored(*o);
  HANDLE h = ToGlobal(bytes);
  if (!h || !SetClipboardData(MrvnEmbeddedFormat(), h)) return FALSE;
  if (o->linked || (o->className == "Package" && !o->name.empty()))
    if (HANDLE link = ToGlobal(bytes)) SetClipboardData(MrvnLinkFormat(), link);
  return TRUE;
}

BOOL MRVNCOPYTO(HWND owner, DWORD object, LPCSTR fileName) {
  Object* o = Find(object);
  if (!o) return FALSE;
  char chosen[260];
  if (!fileName || !*fileName) {
    if (!ChooseFile(owner, true, chosen, sizeof chosen)) return FALSE;
    fileName = chosen;
  }
  std::vector<BYTE> bytes = Stored(*o);
  HFILE f = _lcreat(fileName, 0);
  if (f == HFILE_ERROR) return FALSE;
  BOOL ok = _lwrite(f, bytes.data(), (UINT)bytes.size()) == (UINT)bytes.size();
  // The close comes first in the expression so that the file is closed even after a failed write.
  return _lclose(f) == 0 && ok;
}

// ---- the document's objects ----------------------------------------------------------------

DWORD MRVNENUMOBJECTS(DWORD doc, DWORD previous) {
  size_t i = 0;
  if (previous) {
    while (i < g_objects.size() && g_objects[i].handle != previous) i++;
    if (i == g_objects.size()) return 0;
    i++;
  }
  for (; i < g_objects.size(); i++)
    if (g_objects[i].doc == doc) return g_objects[i].handle;
  return 0;
}

BOOL MRVNDELETEOBJECT(DWORD object) {
  for (size_t i = 0; i < g_objects.size(); i++)
    if (g_objects[i].handle == object) {
      g_objects.erase(g_objects.begin() + (long)i);
      return TRUE;
    }
  return FALSE;
}

// Removes the document's objects in one pass without notifying its callback.
void MrvnDeleteDocument(DWORD doc) {
  g_objects.erase(std::remove_if(g_objects.begin(), g_objects.end(), [doc](const Object& o) { return o.doc == doc; }),
                  g_objects.end());
}

int MrvnObjectCount() { return (int)g_objects.size(); }

DWORD MRVNGETOBJECTSIZE(DWORD object) {
  Object* o = Find(object);
  return o ? (DWORD)(mobHeaderSize + o->className.size() + o->name.size() + o->data.size()) : 0;
}

// Returns the data size even when nothing was copied, so a caller can ask with a null buffer first
// and then come back with one large enough. A buffer that is too small is left untouched.
DWORD MrvnGetNativeData(DWORD object, BYTE* buffer, DWORD size) {
  Object* o = Find(object);
  if (!o) return 0;
  if (buffer && size >= o->data.size() && !o->data.empty()) memcpy(buffer, o->data.data(), o->data.size());
  return (DWORD)o->data.size();
}

// Unlike MrvnGetNativeData, a buffer that is too small gives 0; MRVNGETOBJECTSIZE tells the size
// needed.
DWORD MRVNGETOBJECTBYTES(DWORD object, BYTE* buffer, DWORD size) {
  Object* o = Find(object);
  if (!o || !buffer) return 0;
  std::vector<BYTE> bytes = Stored(*o);
  if (size < bytes.size()) return 0;
  memcpy(buffer, bytes.data(), bytes.size());
  return (DWORD)bytes.size();
}

// A linked package of C:\DOCS\A.TXT reads "Linked Package: A.TXT". Text that doesn't fit is cut,
// and the result is the length actually written. The buffer is left empty for an unknown object.
int MRVNGETOBJECTDESCRIPTION(DWORD object, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  Object* o = Find(object);
  if (!o) return 0;
  std::string text = o->linked ? "Linked " : "";
  text += ClassOf(o->className)->description;
  if (!o->name.empty()) text += ": " + (o->className == "Package" ? BaseName(o->name) : o->name);
  lstrcpyn(buffer, text.c_str(), size);
  return (int)strlen(buffer);
}

// The pointer is into the object's own string, so use or copy it before the table changes.
LPCSTR MrvnObjectClass(DWORD object) {
  Object* o = Find(object);
  return o ? o->className.c_str() : "";
}

BOOL MRVNQUERYBOUNDS(DWORD object, RECT* bounds) {
  if (!Find(object) || !bounds) return FALSE;
  *bounds = {0, 0, 3810, 1905};   // 1.5 by 0.75 inches
  return TRUE;
}

BOOL MRVNDRAWOBJECTSUBST(DWORD object, HDC hdc, const RECT* rect, HPALETTE) {
  Object* o = Find(object);
  if (!o || !hdc || !rect) return FALSE;
  RECT r = *rect;
  HBRUSH panel = CreateSolidBrush(RGB(255, 255, 224));
  FillRect(hdc, &r, panel);
  DeleteObject(panel);
  HBRUSH ring = CreateSolidBrush(RGB(0, 0, 128));
  FrameRect(hdc, &r, ring);
  DeleteObject(ring);
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(hdc, RGB(0, 0, 128));
  char text[300];
  MRVNGETOBJECTDESCRIPTION(object, text, sizeof text);
  std::string label = text;
  label += "\n(" + o->className + ")";
  InflateRect(&r, -3, -3);
  // DT_NOPREFIX keeps an ampersand in a file name visible instead of turning it into an underline.
  // The colour and mode set above are put back afterwards, since the DC is the caller's.
  DrawText(hdc, label.c_str(), -1, &r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SetTextColor(hdc, oldColor);
  SetBkMode(hdc, oldMode);
  return TRUE;
}

HPALETTE MRVNGETPALETTECOPY(DWORD) { return 0; }

// ---- verbs and the server state ------------------------------------------------------------

int MrvnVerbCount(DWORD object) { return Find(object) ? 2 : 0; }

LPCSTR MrvnVerbName(DWORD object, int verb) {
  Object* o = Find(object);
  return o && verb >= 0 && verb < 2 ? ClassOf(o->className)->verbs[verb] : nullptr;
}

// Returns FALSE in every case, as no verb is carried out. The show argument only decides whether
// the user is told so.
BOOL MRVNDOOBJECTVERB(DWORD object, int verb, BOOL show, BOOL, WORD, WORD, WORD) {
  Object* o = Find(object);
  if (!o || verb < 0 || verb >= 2) return FALSE;
  if (show) {
    char text[200];
    snprintf(text, sizeof text, "No program to %s %s objects is available here.", ClassOf(o->className)->verbs[verb],
             ClassOf(o->className)->description);
    MessageBox(GetActiveWindow(), text, "Embedded Object", MB_OK | MB_ICONINFORMATION);
  }
  return FALSE;
}

BOOL MRVNISOBJECTACTIVE(DWORD object) {
  Object* o = Find(object);
  return o && o->active;
}

// Only an object marked active by MRVN_OPENED can be updated; the callback then gets MRVN_SAVED.
BOOL MRVNUPDATEOBJECT(DWORD object) {
  Object* o = Find(object);
  if (!o || !o->active) return FALSE;
  Notify(*o, MRVN_SAVED);
  return TRUE;
}

// Plays the part of a server: it changes the object first and then notifies, so the callback
// already sees the new data, name or state. Opening only sets the active flag and sends nothing.
BOOL MrvnTestServerEvent(DWORD object, int event, const BYTE* data, DWORD size, LPCSTR name) {
  Object* o = Find(object);
  if (!o || event < MRVN_OPENED || event > MRVN_RENAMED) return FALSE;
  if (event == MRVN_OPENED) {
    o->active = true;
    return TRUE;
  }
  if (event == MRVN_CHANGED && data) o->data.assign(data, data + size);
  if (event == MRVN_CLOSED) o->active = false;
  // Cut to kMobMaxName so that the stored form stays within what Parse accepts.
  if (event == MRVN_RENAMED && name) o->name.assign(name, std::min(strlen(name), (size_t)kMobMaxName));
  Object copy = *o;   // the callback may delete the object
  Notify(copy, event);
  return TRUE;
}

// ---- menus and links -----------------------------------------------------------------------

BOOL MRVNSETMENUSTATE(HMENU menu, DWORD, DWORD object, int entry, UINT firstId, int count) {
  if (!menu) return FALSE;
  Object* o = Find(object);
  if (!o) {
    ModifyMenu(menu, entry, MF_BYPOSITION | MF_STRING | MF_GRAYED, firstId, "&Object");
    return TRUE;
  }
  char text[300];
  // The limit of 200 leaves room for the suffix: at most 199 characters plus the 8 of " &Object"
  // and the terminator, 208 in a buffer of 300.
  MRVNGETOBJECTDESCRIPTION(object, text, 200);
  strcat(text, " &Object");
  HMENU verbs = CreatePopupMenu();
  // Command ids follow the verb index: with firstId 500, verb 1 gets 501. At most count ids are
  // used, so the items stay in the range the caller set aside.
  for (int v = 0; v < MrvnVerbCount(object) && v < count; v++)
    AppendMenu(verbs, MF_STRING, firstId + v, MrvnVerbName(object, v));
  // The popup belongs to the menu from here on and is destroyed with it, so it isn't destroyed
  // here.
  ModifyMenu(menu, entry, MF_BYPOSITION | MF_POPUP | MF_STRING, (UINT)(uintptr_t)verbs, text);
  return TRUE;
}

BOOL MRVNHASLINKEDOBJECTS(DWORD doc) {
  for (const Object& o : g_objects)
    if (o.doc == doc && o.linked) return TRUE;
  return FALSE;
}

// Returns FALSE without showing anything when the document has no linked objects.
BOOL MRVNLINKPROPERTIES(HWND owner, DWORD doc) {
  std::string text;
  for (const Object& o : g_objects)
    if (o.doc == doc && o.linked) text += ClassOf(o.className)->description + std::string(": ") + o.name + "\n";
  if (text.empty()) return FALSE;
  MessageBox(owner, text.c_str(), "Links", MB_OK);
  return TRUE;
}

// ---- enumerations for the language ---------------------------------------------------------

int MRVNENUMSERVERS(MRVNENUMPROC proc, LPARAM data) {
  int n = 0;
  for (int i = 0; i < kClassCount; i++) {
    n++;
    if (proc && !proc(kClasses[i].description, i, data)) break;
  }
  return n;
}

int MRVNENUMVERBS(DWORD object, MRVNENUMPROC proc, LPARAM data) {
  int n = 0;
  for (int v = 0; v < MrvnVerbCount(object); v++) {
    n++;
    if (proc && !proc(MrvnVerbName(object, v), v, data)) break;
  }
  return n;
}

// The reverse of MrvnClassDescription, ignoring case. A buffer that is too small receives a cut
// name and the result is still TRUE.
BOOL MRVNCLASSNAMEOFSERVERDESC(LPCSTR description, char* buffer, int size) {
  if (!description || !buffer || size <= 0) return FALSE;
  for (const ClassEntry& c : kClasses)
    if (lstrcmpi(c.description, description) == 0) {
      lstrcpyn(buffer, c.name, size);
      return TRUE;
    }
  return FALSE;
}
