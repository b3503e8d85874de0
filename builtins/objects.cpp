// The embedded-object built-ins (see objects.h), over the object store of platform/morven and
// the picture messages of the engine's pictures.
#include "builtins/objects.h"

#include <string>
#include <vector>

#include "builtins/args.h"
#include "builtins/sysui.h"
#include "platform/morven/morven.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/user/user.h"
#include "runtime/array.h"
#include "runtime/winctl.h"

namespace {

DWORD g_document;

enum : UINT { kMsgPicKind = 1580, kMsgPicHandle = 1583, kMsgPicVerb = 1584 };
enum : WORD { kPicObject = 32, kPicExisting = 0x800 };
enum : WORD { kObjPicture = 18 };

// The object of a picture of the engine, 0 when it holds none.
DWORD PictureObject(HWND w) {
  if (!IsWindow(w) || RunObjType(w) != kObjPicture || SendMessage(w, kMsgPicKind, 0, 0) != kPicObject) return 0;
  return (DWORD)SendMessage(w, kMsgPicHandle, 0, 0);
}

// The names an enumeration hands over.
BOOL Collect(LPCSTR name, int, LPARAM data) {
  ((std::vector<std::string>*)data)->push_back(name ? name : "");
  return TRUE;
}

// The names into a String array: its upper bound is raised to count - 1 when lower; elements 0 ..
// count - 1 are set. The count, or 0 for an array that is not of String.
LONG FillArray(HARRAY array, const std::vector<std::string>& names) {
  BYTE kind = 0;
  LONG lower = 0, upper = 0;
  if (!ArrGetInfo(array, &kind, nullptr, &lower, &upper) || kind != ARRK_STRING) return 0;
  LONG count = (LONG)names.size();
  if (count && upper < count - 1) ArrSetBounds(array, lower, count - 1);
  for (LONG i = 0; i < count; i++) {
    HSTRING h = KorNewString(names[(size_t)i]);
    if (!h || !ArrSetElement(sizeof h, &h, i, array)) {
      if (h) HSRelease(h);
      return i;
    }
  }
  return count;
}

// A new object shown in the picture (the object given over); FALSE, the object deleted, when the
// picture does not take it.
BOOL Show(HWND w, DWORD object) {
  if (!object) return FALSE;
  if (KorSetWindowPicture(w, kPicObject | kPicExisting, (const void*)(uintptr_t)object, 0)) return TRUE;
  MRVNDELETEOBJECT(object);
  return FALSE;
}

// Objects showing in the window or one of its children (any window for 0).
bool ShowsIn(DWORD object, HWND w) {
  HWND shown = (HWND)(uintptr_t)(DWORD)MRVNGETLONG(object, 0);
  return !w || (shown && (shown == w || IsChild(w, shown)));
}

BYTE* KorOLEGetServers(HARRAY array, BYTE* r) {
  std::vector<std::string> names;
  MRVNENUMSERVERS(Collect, (LPARAM)&names);
  return KorNumberResult(r, FillArray(array, names));
}

BYTE* KorOLEGetVerbs(WORD window, HARRAY array, BYTE* r) {
  DWORD object = PictureObject((HWND)window);
  std::vector<std::string> names;
  if (!object) return KorNumberResult(r, 0);
  MRVNENUMVERBS(object, Collect, (LPARAM)&names);
  return KorNumberResult(r, FillArray(array, names));
}

WORD KorOLEDoVerb(WORD window, HSTRING verbArg) {
  std::string verb = KorTakeText(verbArg);
  HWND w = (HWND)window;
  DWORD object = PictureObject(w);
  if (!object) return FALSE;
  int index = verb.empty() ? 0 : -1;
  std::vector<std::string> names;
  MRVNENUMVERBS(object, Collect, (LPARAM)&names);
  for (size_t i = 0; index < 0 && i < names.size(); i++)
    if (lstrcmpi(names[i].c_str(), verb.c_str()) == 0) index = (int)i;
  if (index < 0) return FALSE;
  return SendMessage(w, kMsgPicVerb, (WPARAM)index, 0) ? TRUE : FALSE;
}

WORD KorOLEServerInsert(WORD window, HSTRING serverArg) {
  std::string server = KorTakeText(serverArg);
  char cls[200];
  if (!g_document || RunObjType((HWND)window) != kObjPicture ||
      !MRVNCLASSNAMEOFSERVERDESC(server.c_str(), cls, sizeof cls))
    return FALSE;
  return Show((HWND)window, MRVNINSERTOBJECT((HWND)window, g_document, cls, 0, 0));
}

WORD KorOLEFileInsert(WORD window, HSTRING fileArg) {
  std::string file = KorTakeText(fileArg);
  OFSTRUCT of = {};
  if (!g_document || RunObjType((HWND)window) != kObjPicture || file.empty() ||
      OpenFile(file.c_str(), &of, OF_EXIST) == HFILE_ERROR)
    return FALSE;
  return Show((HWND)window, MRVNPACKAGEFILE(g_document, of.szPathName));
}

WORD KorOLEAnyLinked() { return g_document && MRVNHASLINKEDOBJECTS(g_document); }

WORD KorOLELinkProperties(WORD window) { return g_document && MRVNLINKPROPERTIES((HWND)window, g_document); }

WORD KorOLEAnyActive(WORD window) {
  for (DWORD o = g_document ? MRVNENUMOBJECTS(g_document, 0) : 0; o; o = MRVNENUMOBJECTS(g_document, o))
    if (MRVNISOBJECTACTIVE(o) && ShowsIn(o, (HWND)window)) return TRUE;
  return FALSE;
}

WORD KorOLEUpdateActive(WORD window) {
  for (DWORD o = g_document ? MRVNENUMOBJECTS(g_document, 0) : 0, next; o; o = next) {
    next = MRVNENUMOBJECTS(g_document, o);
    if (MRVNISOBJECTACTIVE(o) && ShowsIn(o, (HWND)window)) MRVNUPDATEOBJECT(o);
  }
  return TRUE;
}

}  // namespace

void KorSetObjectDocument(DWORD doc) { g_document = doc; }
DWORD KorObjectDocument() { return g_document; }

void KorFillObjectBuiltins(FARPROC* t) {
  t[334 - 1] = KrnProc(&KorOLEGetServers);
  t[565 - 1] = KrnProc(&KorOLEGetVerbs);
  t[566 - 1] = KrnProc(&KorOLEDoVerb);
  t[432 - 1] = KrnProc(&KorOLEServerInsert);
  t[567 - 1] = KrnProc(&KorOLEFileInsert);
  t[456 - 1] = KrnProc(&KorOLEAnyLinked);
  t[457 - 1] = KrnProc(&KorOLELinkProperties);
  t[458 - 1] = KrnProc(&KorOLEAnyActive);
  t[459 - 1] = KrnProc(&KorOLEUpdateActive);
}
