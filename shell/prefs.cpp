// The preferences record (PrfRecord) and its load, query and write-back by key id. Owns the one
// record, a far block made on first use. The library browser's search path is handed on after
// every load, through the hook the editor installs. Called by start-up, the outline frame and the Preferences dialog.
#include "shell/prefs.h"

#include <cstring>

#include "shell/geometry.h"
#include "platform/win/kernel/kernel.h"
#include "platform/win/kernel/resource.h"
#include "resources/fdxids.h"
#include "shell/mem.h"
#include "shell/msgbox.h"

namespace {

// PrfRecord: the fields in their order, texts with their capacity, numbers signed 16-bit.
enum FieldKind : BYTE { fkText, fkInt, fkFontSize, fkInterval };
struct PrfField {
  UINT keyId;
  FieldKind kind;
  WORD capacity;    // texts: bytes with the terminator; numbers: 2
  UINT defaultId;   // texts: the string id of the default (0: empty)
  int defaultInt;   // numbers
  WORD offset;      // in the record
};

PrfField g_fields[] = {
    {IDS_KEY_NEWAPP, fkText, 128, IDS_DEF_NEWAPP, 0, 0},
    {IDS_KEY_APPEXT, fkText, 6, IDS_DEF_APPEXT, 0, 0},
    {IDS_KEY_APTEXT, fkText, 6, IDS_DEF_APTEXT, 0, 0},
    {IDS_KEY_RUNEXT, fkText, 6, IDS_DEF_RUNEXT, 0, 0},
    {IDS_KEY_EXEEXT, fkText, 6, IDS_DEF_EXEEXT, 0, 0},
    {IDS_KEY_ICONEXT, fkText, 6, IDS_DEF_ICONEXT, 0, 0},
    {IDS_KEY_RESEXT, fkText, 6, IDS_DEF_RESEXT, 0, 0},
    {IDS_KEY_OUTLINEFONT, fkText, 40, IDS_DEF_OUTLINEFONT, 0, 0},
    {IDS_KEY_OUTLINEFONT, fkFontSize, 2, 0, 0, 0},
    {IDS_KEY_SLOWANIMATE, fkInterval, 2, IDS_DEF_SLOWANIMATE, 1000, 0},
    {IDS_KEY_INCCHECK, fkInt, 2, 0, 0, 0},
    {IDS_KEY_INCCOMMENTS, fkInt, 2, 0, 0, 0},
    {IDS_KEY_INCENHANCE, fkText, 30, IDS_ENH_COLOR, 0, 0},
    {IDS_KEY_BREAKENHANCE, fkText, 30, IDS_ENH_COLOR, 0, 0},
    {IDS_KEY_INCCOLOR, fkInt, 2, 0, 4, 0},
    {IDS_KEY_INCPATH, fkText, 300, 0, 0, 0},
    {IDS_KEY_BREAKCOLOR, fkInt, 2, 0, 0, 0},
    {IDS_KEY_INCEDITOR, fkText, 200, 0, 0, 0},
    {IDS_KEY_GRID, fkInt, 2, 0, 1, 0},
    {IDS_KEY_GRIDSHOW, fkInt, 2, 0, 1, 0},
    {IDS_KEY_STATUSBAR, fkInt, 2, 0, 0, 0},
    {IDS_KEY_TOOLBAR, fkInt, 2, 0, 0, 0},
};
constexpr int kFontSettingMax = 80;      // "Face,Size" as read, terminator included
constexpr int kIntervalSettingMax = 20;

FARPTR g_record;
BOOL (*g_includePathHook)(LPCSTR path) = nullptr;
WORD g_recordSize;

void LayOut() {
  if (g_recordSize) return;
  WORD off = 0;
  for (PrfField& f : g_fields) {
    f.offset = off;
    off = (WORD)(off + f.capacity);
  }
  g_recordSize = off;
}

BYTE* Record() { return g_record ? (BYTE*)MemPtr(g_record) : nullptr; }

// The field of a key; text keys and number keys are told apart by wantText (the outline font
// has both: its face and its size).
PrfField* FieldOf(UINT keyId, bool wantText) {
  for (PrfField& f : g_fields)
    if (f.keyId == keyId && ((f.kind == fkText) == wantText)) return &f;
  return nullptr;
}

void KeyName(UINT id, LPSTR buf, int cb) { LoadString(KrnProgramInstance(), id, buf, cb); }

void ReadText(UINT keyId, UINT defaultId, LPSTR out, int cb) {
  char key[64], def[128] = "";
  KeyName(keyId, key, sizeof key);
  if (defaultId) LoadString(KrnProgramInstance(), defaultId, def, sizeof def);
  GetProfileString(MsgProductName(), key, def, out, cb);
}

// Seconds with three decimals to milliseconds; 1000 for a text that is no such number or is
// negative, or that does not fit the 16-bit field.
int ParseInterval(LPCSTR text) {
  LONG ms = 0;
  if (!WobParseFixed(&ms, text, 3) || ms < 0 || ms > 0x7FFF) return 1000;
  return (int)ms;
}

}  // namespace

BOOL PrfAlloc() {
  if (g_record) return TRUE;
  LayOut();
  g_record = MemAlloc(g_recordSize);
  return g_record != 0;
}

void PrfFree() {
  if (g_record) MemFree(g_record);
  g_record = 0;
}

void PrfParseFont(LPCSTR text, LPSTR face, int faceCapacity, int* points) {
  if (points) *points = 0;
  if (!text) text = "";
  const char* comma = strchr(text, ',');
  size_t n = comma ? (size_t)(comma - text) : strlen(text);
  if (face && faceCapacity > 0) {
    if (n > (size_t)(faceCapacity - 1)) n = (size_t)(faceCapacity - 1);
    memcpy(face, text, n);
    face[n] = 0;
  }
  if (!comma || !points) return;
  const char* p = comma + 1;
  while (*p && (*p < '0' || *p > '9')) p++;
  int v = 0;
  while (*p >= '0' && *p <= '9') {
    if (v < 10000) v = v * 10 + (*p - '0');
    p++;
  }
  *points = v;
}

void PrfSetIncludePathHook(BOOL (*fn)(LPCSTR path)) { g_includePathHook = fn; }

BOOL PrfLoad(LPCSTR section) {
  if (section && lstrcmpi(section, MsgProductName()) != 0) return FALSE;
  if (!PrfAlloc()) return FALSE;
  BYTE* rec = Record();
  if (!rec) return FALSE;
  for (const PrfField& f : g_fields) {
    BYTE* p = rec + f.offset;
    switch (f.kind) {
      case fkText:
        if (f.keyId == IDS_KEY_OUTLINEFONT) {
          char setting[kFontSettingMax];
          int points = 0;
          ReadText(f.keyId, f.defaultId, setting, sizeof setting);
          PrfParseFont(setting, (LPSTR)p, f.capacity, &points);
          if (PrfField* size = FieldOf(f.keyId, false))
            SetWord(rec, size->offset, (WORD)(SHORT)points);
        } else {
          ReadText(f.keyId, f.defaultId, (LPSTR)p, f.capacity);
        }
        break;
      case fkInterval: {
        char setting[kIntervalSettingMax];
        ReadText(f.keyId, f.defaultId, setting, sizeof setting);
        SetWord(rec, f.offset, (WORD)ParseInterval(setting));
        break;
      }
      case fkInt: {
        char key[64];
        KeyName(f.keyId, key, sizeof key);
        SetWord(rec, f.offset, (WORD)GetProfileInt(MsgProductName(), key, f.defaultInt));
        break;
      }
      case fkFontSize:
        break;  // filled with the face
    }
  }
  char path[300];
  PrfGetString(IDS_KEY_INCPATH, path);
  if (g_includePathHook) g_includePathHook(path);
  return TRUE;
}

int PrfGetInt(UINT keyId) {
  PrfField* f = FieldOf(keyId, false);
  BYTE* rec = Record();
  if (!f || !rec) return 0;
  return (SHORT)GetWord(rec, f->offset);
}

void PrfSetInt(UINT keyId, int value) {
  PrfField* f = FieldOf(keyId, false);
  if (!f || !PrfAlloc()) return;
  SetWord(Record(), f->offset, (WORD)(SHORT)value);
}

int PrfFieldCapacity(UINT keyId) {
  if (PrfField* f = FieldOf(keyId, true)) return f->capacity;
  if (FieldOf(keyId, false)) return 2;
  return 0;
}

void PrfGetString(UINT keyId, LPSTR buffer) {
  if (!buffer) return;
  PrfField* f = FieldOf(keyId, true);
  if (!f) return;
  BYTE* rec = PrfAlloc() ? Record() : nullptr;
  if (!rec) {
    buffer[0] = 0;
    return;
  }
  lstrcpyn(buffer, (LPCSTR)(rec + f->offset), f->capacity);
}

void PrfSetString(UINT keyId, LPCSTR text) {
  PrfField* f = FieldOf(keyId, true);
  if (!f || !PrfAlloc()) return;
  lstrcpyn((LPSTR)(Record() + f->offset), text ? text : "", f->capacity);
}

BOOL PrfWriteSetting(UINT keyId) {
  PrfField* text = FieldOf(keyId, true);
  PrfField* number = FieldOf(keyId, false);
  if ((!text && !number) || !PrfAlloc()) return FALSE;
  char key[64], value[kFontSettingMax + 8];
  KeyName(keyId, key, sizeof key);
  if (keyId == IDS_KEY_OUTLINEFONT) {
    char face[40];
    PrfGetString(keyId, face);
    int points = PrfGetInt(keyId);
    if (points > 0) wsprintf(value, "%s,%d", face, points);
    else lstrcpy(value, face);
  } else if (number && number->kind == fkInterval) {
    int ms = PrfGetInt(keyId);
    wsprintf(value, "%d.%03d", ms / 1000, ms % 1000);
  } else if (number) {
    wsprintf(value, "%d", PrfGetInt(keyId));
  } else {
    char buf[300];
    PrfGetString(keyId, buf);
    return WriteProfileString(MsgProductName(), key, buf);
  }
  return WriteProfileString(MsgProductName(), key, value);
}
