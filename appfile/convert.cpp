// Conversion of older application files: the converter is found and started without a shell,
// its answer read back from the list file, its text output read into a new outline and saved
// in the current format into a temporary file beside the old one; when the whole load succeeded
// every pending temporary file is renamed over its old file (never deleting the old one first),
// otherwise the temporary files are removed.
#include "appfile/convert.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "appfile/textwrite.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "shell/msgbox.h"
#include "shell/recovery.h"

namespace {

BOOL s_autoConvert = FALSE;
BOOL s_autoLoaded = FALSE;
// Nesting depth of the conversion scopes; conversion is allowed while it is above 0.
int s_scope = 0;
// The user's consent, kept until a new outermost scope begins, so that one answer covers an
// application and its includes.
BOOL s_confirmed = FALSE;
HWND s_owner = 0;
WORD s_counter = 0;
BOOL s_counterSeeded = FALSE;
// Converted files waiting to take their old names, oldest first. Nothing on this list has changed
// an old file yet.
AppFileReplacement* s_pending = nullptr;
AppFileConvertedReader s_reader = nullptr;
AppFileIncludeSearch s_includeSearch = nullptr;

// Restores the current outline when the scope ends.
struct CurrentKeeper {
  HOUTLINE prev = DocGetCurrent();
  ~CurrentKeeper() { DocSetCurrent(prev); }
};

std::string HostPath(LPCSTR name) { return KrnMapDosPath(name); }

// The converter as the program launcher finds it: the name itself, then the name in lower case
// without ".EXE", in the program's folder and on PATH. "" when there is none.
std::string FindConverter(const char* name) {
  // For "FXCVT300.EXE" this tries the name through OpenFile, then in each folder both
  // "FXCVT300.EXE" and "fxcvt300". The program's own folder comes before PATH, and only files that
  // may be executed count.
  OFSTRUCT of;
  if (OpenFile(name, &of, OF_EXIST) != HFILE_ERROR) return of.szPathName;
  std::string lower = name;
  for (char& c : lower) c = AnsiLowerChar(c);
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0)
    lower.resize(lower.size() - 4);
  std::vector<std::string> dirs;
  char self[1024];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    // readlink does not end its result with a zero, which is why one byte of the buffer was held
    // back.
    self[n] = 0;
    std::string s = self;
    dirs.push_back(s.substr(0, s.rfind('/')));
  }
  const char* path = getenv("PATH");
  for (std::string rest = path ? path : ""; !rest.empty();) {
    size_t c = rest.find(':');
    dirs.push_back(rest.substr(0, c));
    rest = c == std::string::npos ? "" : rest.substr(c + 1);
  }
  for (const std::string& d : dirs) {
    // Empty PATH entries are skipped and do not stand for the current directory.
    if (d.empty()) continue;
    for (const std::string& candidate : {std::string(name), lower}) {
      std::string full = d + "/" + candidate;
      if (access(full.c_str(), X_OK) == 0) return full;
    }
  }
  return "";
}

bool WriteTextFile(const std::string& name, const std::string& text) {
  OFSTRUCT of;
  HFILE f = OpenFile(name.c_str(), &of, OF_CREATE | OF_WRITE);
  if (f == HFILE_ERROR) return false;
  // The close runs even after a short write, and both must succeed.
  bool ok = _lwrite(f, text.data(), (UINT)text.size()) == text.size();
  return _lclose(f) == 0 && ok;
}

// The converter's answer: a first line that begins with "0" and no second line.
bool ListFileSaysDone(const std::string& name) {
  OFSTRUCT of;
  HFILE f = OpenFile(name.c_str(), &of, OF_READ);
  if (f == HFILE_ERROR) return false;
  char buf[512];
  UINT n = _lread(f, buf, sizeof buf);
  _lclose(f);
  if (n == (UINT)HFILE_ERROR || n == 0) return false;
  std::string text(buf, n);
  size_t eol = text.find_first_of("\r\n");
  std::string first = text.substr(0, eol);
  if (first.size() > 79 || first.empty() || first[0] != '0') return false;
  if (eol == std::string::npos) return true;
  size_t rest = text.find_first_not_of("\r\n", eol);
  return rest == std::string::npos;
}

AppFileReplacement* NewReplacement(const char* oldPath) {
  AppFileReplacement* r = new AppFileReplacement{nullptr, oldPath, "", ""};
  return r;
}

}  // namespace

// ---- setting and scope ------------------------------------------------------------------------

void AutoConvertLoadSetting() {
  // The profile is read at most once, and not at all when conversion without asking is already on.
  if (s_autoConvert || s_autoLoaded) return;
  s_autoConvert = GetProfileInt(MsgProductName(), "AutoConvert", 0) ? TRUE : FALSE;
  s_autoLoaded = TRUE;
}

void AutoConvertSet(BOOL on) { s_autoConvert = on ? TRUE : FALSE; }
BOOL AutoConvertActive() { return s_scope != 0; }

void DocConvertScope(BOOL enter) {
  // Only the outermost entry forgets the earlier consent; inner scopes share it. A leave without a
  // matching enter is ignored, so the depth cannot go below 0.
  if (enter) {
    if (s_scope++ == 0) s_confirmed = FALSE;
  } else if (s_scope > 0) {
    s_scope--;
  }
}

BOOL AutoConvertConfirm(HWND owner, LPCSTR path) {
  // Consent is remembered, but a refusal is not: the next file in the same scope asks again.
  if (s_confirmed || s_autoConvert) return TRUE;
  if (AppFileMessage(owner, IDS_AF_CONFIRM, MB_OKCANCEL, path) != IDOK) return FALSE;
  s_confirmed = TRUE;
  return TRUE;
}

void AppFileSetConvertedReader(AppFileConvertedReader reader) { s_reader = reader; }
void AppFileSetIncludeSearch(AppFileIncludeSearch search) { s_includeSearch = search; }

// ---- temporary files --------------------------------------------------------------------------

BOOL AppFileTempName(LPCSTR path, char* out) {
  if (!path || strlen(path) >= 260) return FALSE;
  std::string dir = path;
  size_t cut = dir.find_last_of("\\/:");
  dir = cut == std::string::npos ? "" : dir.substr(0, cut + 1);
  if (!s_counterSeeded) {
    s_counter = (WORD)GetTickCount();
    s_counterSeeded = TRUE;
  }
  // A taken name costs 1 attempt, so up to 39 names are tried. A failed creation costs 11 in all,
  // so the count goes 11, 22, 33, 44 and the fourth failure ends the search.
  for (int attempts = 0; attempts <= 38;) {
    char name[32];
    // The counter is reduced to five digits at most: 12000 % 9973 = 2027 gives "~FX02027.TMP". The
    // prefix, digits and extension fit the 8.3 form.
    wsprintf(name, "~FX%05u.TMP", (unsigned)(s_counter % 9973));
    s_counter++;
    std::string full = dir + name;
    if (full.size() >= OFS_MAXPATHNAME) return FALSE;
    attempts++;
    OFSTRUCT of;
    if (OpenFile(full.c_str(), &of, OF_EXIST) != HFILE_ERROR) continue;   // taken
    if (of.nErrCode != DOSERR_FILE_NOT_FOUND) return FALSE;
    HFILE f = OpenFile(full.c_str(), &of, OF_CREATE | OF_READWRITE);
    if (f == HFILE_ERROR) {
      switch (of.nErrCode) {
        // These errors end the search at once; other errors move on to the next name at the higher
        // cost.
        case 3: case 4: case 18: case 19: case 65: return FALSE;
        default: attempts += 10; continue;
      }
    }
    _lclose(f);
    lstrcpyn(out, of.szPathName, 144);
    return TRUE;
  }
  return FALSE;
}

BOOL AppFileDelete(LPCSTR path) {
  if (!path || !*path) return FALSE;
  OFSTRUCT of;
  return OpenFile(path, &of, OF_DELETE) != HFILE_ERROR;
}

BOOL AppFileRenameOver(LPCSTR from, LPCSTR to) {
  // Both names are mapped to host paths first, because rename works on those; a name that maps to
  // nothing fails. rename replaces an existing target, so there is no moment without a file under
  // the old name.
  std::string a = HostPath(from), b = HostPath(to);
  return !a.empty() && !b.empty() && rename(a.c_str(), b.c_str()) == 0;
}

// ---- replacements -----------------------------------------------------------------------------

AppFileReplacement* AppFileCheckWritable(LPCSTR path) {
  OFSTRUCT of;
  if (!path || OpenFile(path, &of, OF_EXIST) == HFILE_ERROR) {
    AppFileMessage(0, IDS_AF_NOWRITE, MB_ICONEXCLAMATION, path ? path : "");
    return nullptr;
  }
  AppFileReplacement* r = NewReplacement(of.szPathName);
  char t1[144], t2[144];
  if (!AppFileTempName(r->oldPath.c_str(), t1)) {
    AppFileMessage(0, IDS_AF_TEMPNAME, MB_ICONEXCLAMATION, path);
    delete r;
    return nullptr;
  }
  r->temp1 = t1;
  if (!AppFileTempName(r->oldPath.c_str(), t2)) {
    AppFileMessage(0, IDS_AF_TEMPNAME, MB_ICONEXCLAMATION, path);
    AppFileDelete(t1);
    delete r;
    return nullptr;
  }
  r->temp2 = t2;
  return r;
}

AppFileReplacement* AppFileFirstReplacement() { return s_pending; }

void AppFileReplacementAppend(AppFileReplacement* record) {
  record->next = nullptr;
  AppFileReplacement** at = &s_pending;
  while (*at) at = &(*at)->next;
  *at = record;
}

// A record that is not on the list is left as it is, which lets AppFileCancelReplacement serve
// both pending records and those not yet appended.
void AppFileReplacementUnlink(AppFileReplacement* record) {
  for (AppFileReplacement** at = &s_pending; *at; at = &(*at)->next)
    if (*at == record) {
      *at = record->next;
      record->next = nullptr;
      return;
    }
}

void AppFileCancelReplacement(AppFileReplacement* record) {
  if (!record) return;
  AppFileReplacementUnlink(record);
  if (!record->temp1.empty()) AppFileDelete(record->temp1.c_str());
  if (!record->temp2.empty()) AppFileDelete(record->temp2.c_str());
  delete record;
}

void AppFileDropReplacements() {
  while (s_pending) AppFileCancelReplacement(s_pending);
}

// Works from the front of the list and stops at the first rename that fails. Files renamed before
// that stay converted, and the rest stay pending until AppFileDropReplacements removes them.
BOOL AppFileFinishReplacements() {
  while (AppFileReplacement* r = s_pending) {
    AppFileReplacementUnlink(r);
    AppFileDelete(r->temp2.c_str());
    // The converted file takes the old file's name in one step; the old file stays as it was
    // when that fails, and the converted file is left beside it.
    bool ok = AppFileRenameOver(r->temp1.c_str(), r->oldPath.c_str());
    if (!ok) AppFileMessage(s_owner, IDS_AF_DELETE, MB_ICONEXCLAMATION, r->oldPath.c_str());
    delete r;
    if (!ok) return FALSE;
  }
  return TRUE;
}

// ---- converting -------------------------------------------------------------------------------

BOOL AppFileLoadAllSegments() {
  BYTE* rec = DocCurRecord();
  if (!rec) return FALSE;
  WORD end = GetWord(rec, drSegTableEnd);
  BOOL ok = TRUE;
  int code = MaiCatch([&] {
    for (WORD seg = drSegTable; seg + seBytes <= end; seg += seBytes) {
      BYTE* e = DocSegEntryPtr(seg);
      if (e && (e[seFlags] & SEG_IN_USE) && !DocSegLock(seg)) ok = FALSE;
    }
  });
  if (code) ok = FALSE;
  if (ok) DocCloseFile(DocCurRecord() + drFile);
  return ok;
}

// Answers 1 when the file is current or its conversion is pending, and 0 otherwise. *failed is set
// for real failures but not for a file that does not qualify, a user who declines or a converter
// that reports no success; the caller shows the version message for those. The old file itself is
// not changed here.
int AppFileConvert(BOOL* failed, const BYTE* header, LPCSTR path) {
  BOOL ours, foreign, same, runOnly;
  AppFileCheckHeader(header, &ours, &foreign, &same, &runOnly);
  WORD version = GetWord(header, ahVersion);
  if (!AutoConvertActive() || !ours || version > AF_VERSION || runOnly) return 0;
  if (same) return 1;
  char name[32];
  // The file's version picks the converter: version 300 asks for "FXCVT300.EXE".
  wsprintf(name, "FXCVT%03u.EXE", (unsigned)version);
  std::string converter = FindConverter(name);
  if (converter.empty()) {
    AppFileMessage(s_owner, IDS_AF_CONVERTER, MB_ICONEXCLAMATION, name);
    *failed = TRUE;
    return 0;
  }
  OFSTRUCT of;
  // Opening for reading and writing proves write access before any work is done;
  // AppFileCheckWritable only finds out that the file exists.
  HFILE probe = OpenFile(path, &of, OF_READWRITE);
  if (probe == HFILE_ERROR) {
    AppFileMessage(0, IDS_AF_NOWRITE, MB_ICONEXCLAMATION, path);
    *failed = TRUE;
    return 0;
  }
  _lclose(probe);
  AppFileReplacement* r = AppFileCheckWritable(path);
  if (!r) {
    *failed = TRUE;
    return 0;
  }
  // The list file has two lines, the old file's path and then the path for the converter's output.
  if (!WriteTextFile(r->temp2, r->oldPath + "\n" + r->temp1 + "\n")) {
    AppFileMessage(0, IDS_AF_NOWRITE, MB_ICONEXCLAMATION, r->temp2.c_str());
    *failed = TRUE;
    AppFileCancelReplacement(r);
    return 0;
  }
  if (!AutoConvertConfirm(s_owner, path)) {
    AppFileCancelReplacement(r);
    return 0;
  }
  // "%s @%s": the converter and "@" with the list file, as two arguments of their own.
  std::vector<std::string> argv = {converter, "@" + HostPath(r->temp2.c_str())};
  int exitCode = 0;
  if (!KrnSpawnAndWait(argv, &exitCode)) {
    AppFileMessage(s_owner, IDS_AF_CONVERTER, MB_ICONEXCLAMATION, name);
    *failed = TRUE;
    AppFileCancelReplacement(r);
    return 0;
  }
  if (!ListFileSaysDone(r->temp2)) {
    AppFileCancelReplacement(r);
    return 0;
  }
  CurrentKeeper keep;
  HFILE in = OpenFile(r->temp1.c_str(), &of, OF_READ);
  HOUTLINE doc = 0;
  // temp1 has two roles: here it is the converter's text output, and further down it is created
  // again as the binary file. The text handle is therefore closed before the save.
  if (in != HFILE_ERROR && s_reader) {
    AppFileSetReadingConverted(TRUE);
    doc = s_reader(s_owner, in);
    AppFileSetReadingConverted(FALSE);
  }
  if (in != HFILE_ERROR) _lclose(in);
  if (!doc) {
    *failed = TRUE;
    AppFileCancelReplacement(r);
    return 0;
  }
  DocSetCurrent(doc);
  BOOL ok = AppFileLoadAllSegments();
  if (ok) {
    MaiCatch([] { OutlRecountRows(TRUE); });
    HFILE out = OpenFile(r->temp1.c_str(), &of, OF_CREATE | OF_WRITE);
    // AppFileSave closes the handle whatever its result, so there is no close here.
    ok = out != HFILE_ERROR && AppFileSave(out);
  }
  // The includes are found in the converted outline, so it must still be current. Their records
  // are appended before this one, and AppFileFinishReplacements therefore renames them before the
  // file that names them.
  ok = ok && AppFileConvertIncludes(failed);
  DocFree(doc);
  if (!ok) {
    *failed = TRUE;
    AppFileCancelReplacement(r);
    return 0;
  }
  AppFileReplacementAppend(r);
  return 1;
}

// Passes each include of the current outline to AppFileConvert, which does the same for the
// includes of that file. Items with no name, files that cannot be found or opened and files
// shorter than a header are passed over; an answer other than 1 stops the whole conversion.
BOOL AppFileConvertIncludes(BOOL* failed) {
  CurrentKeeper keep;
  HITEM libs = OutlFindPath(0, {ITYP_Application, ITYP_Libraries});
  for (HITEM inc = OutlGetFirstChildRaw(libs); inc; inc = OutlGetNextSiblingRaw(inc)) {
    WORD t = OutlItemType(inc);
    if (t != ITYP_IncludeFile && t != ITYP_SelectInclude) continue;
    char name[301];
    WORD len = AttrCopyValueText(inc, ATTR_OWN, name, sizeof name);
    if (len == 0) continue;
    // The text is ended at its length, or at the last byte of the buffer when the length reaches
    // or exceeds it.
    name[len < sizeof name ? len : sizeof name - 1] = 0;
    char found[301];
    if (!s_includeSearch) lstrcpyn(found, name, sizeof found);
    else if (!s_includeSearch(found, sizeof found, name)) continue;
    OFSTRUCT of;
    HFILE f = OpenFile(found, &of, OF_READ);
    if (f == HFILE_ERROR) continue;
    BYTE header[AF_HEADER_SIZE];
    // Read from the file's first byte: the base offset applies to the application's own file and
    // not to its includes.
    UINT got = _lread(f, header, AF_HEADER_SIZE);
    _lclose(f);
    if (got != AF_HEADER_SIZE) continue;
    HOUTLINE here = DocGetCurrent();
    int done = AppFileConvert(failed, header, of.szPathName);
    DocSetCurrent(here);
    if (done != 1) return FALSE;
  }
  return TRUE;
}

// Answers 1 when ref can be read as the current version, if need be after converting the file and
// opening it again. Without a header it reads one itself and restores the file position. report
// FALSE keeps the version message back, but not the messages of the conversion steps.
int AppFileCheckVersion(HWND owner, AppFileRef* ref, const BYTE* header, BOOL report) {
  BYTE own[AF_HEADER_SIZE];
  if (!header) {
    if (!AppFileOpenOrTemp(ref, OF_READ)) return 0;
    LONG pos = _llseek(ref->hFile, 0, SEEK_CURRENT);
    BOOL got = AppFileReadHeaderAt(ref->hFile, own);
    _llseek(ref->hFile, pos, SEEK_BEGIN);
    if (!got || memcmp(own, "MGDR", 4) != 0) {
      if (report) AppFileMessage(owner, IDS_AF_VERSION, MB_ICONEXCLAMATION);
      return 0;
    }
    header = own;
  }
  BOOL ours, foreign, same, runOnly;
  AppFileCheckHeader(header, &ours, &foreign, &same, &runOnly);
  if (same) return 1;
  if (!AutoConvertActive() || GetWord(header, ahVersion) > AF_VERSION || runOnly) {
    if (report) AppFileMessage(owner, IDS_AF_VERSION, MB_ICONEXCLAMATION);
    DocCloseFile((BYTE*)&ref->hFile);
    return 0;
  }
  BYTE copy[AF_HEADER_SIZE];
  memcpy(copy, header, AF_HEADER_SIZE);
  // The old file is closed before the conversion, which opens it for writing and replaces it. The
  // path in ref stays, so the file can be opened again under the same name.
  DocCloseFile((BYTE*)&ref->hFile);
  s_owner = owner;
  char path[OFS_MAXPATHNAME];
  lstrcpyn(path, ref->of.szPathName, sizeof path);
  int result;
  BOOL failed = FALSE;
  {
    CurrentKeeper keep;
    result = AppFileConvert(&failed, copy, path);
  }
  if (result == 0 && !failed && report) AppFileMessage(owner, IDS_AF_VERSION, MB_ICONEXCLAMATION);
  // The renames wait until the application and all its includes have succeeded. The drop that
  // follows finds an empty list after success and otherwise removes the temporary files still
  // pending.
  if (result == 1 && !AppFileFinishReplacements()) result = 0;
  AppFileDropReplacements();
  if (result == 1 && !AppFileOpenOrTemp(ref, OF_READ)) {
    AppFileErrorBox(owner, IDS_AF_READ);
    result = 0;
  }
  return result;
}

// Writes the current outline as text into temp1 and appends it as a pending replacement for path,
// after converting its includes. temp2 is reserved but not written here; it goes when the record
// is finished or cancelled.
int AppFileWriteReplacement(LPCSTR path, BOOL* failed) {
  AppFileReplacement* r = AppFileCheckWritable(path);
  if (!r) {
    *failed = TRUE;
    return 0;
  }
  OFSTRUCT of;
  HFILE out = OpenFile(r->temp1.c_str(), &of, OF_CREATE | OF_WRITE);
  if (out == HFILE_ERROR) {
    AppFileMessage(0, IDS_AF_TEMPNAME, MB_ICONEXCLAMATION, path);
    *failed = TRUE;
    AppFileCancelReplacement(r);
    return 0;
  }
  BOOL ok = AppFileWriteText(out);
  _lclose(out);
  if (!ok) {
    AppFileErrorBox(0, IDS_AF_WRITE);
    *failed = TRUE;
    AppFileCancelReplacement(r);
    return 0;
  }
  if (!AppFileConvertIncludes(failed)) {
    AppFileCancelReplacement(r);
    return 0;
  }
  AppFileReplacementAppend(r);
  return 1;
}

// Replaces the file in ref with the text form of newOutline and answers 1 on success. ref is
// closed at the start and stays closed, so the caller must open it again to read the new file.
int AppFileConvertAndReload(HWND owner, HOUTLINE newOutline, AppFileRef* ref) {
  DocCloseFile((BYTE*)&ref->hFile);
  s_owner = owner;
  char path[OFS_MAXPATHNAME];
  lstrcpyn(path, ref->of.szPathName, sizeof path);
  BOOL failed = FALSE;
  int result;
  {
    CurrentKeeper keep;
    // The writer and the include search both work on the current outline, so newOutline is current
    // for this block; the keeper then restores the caller's.
    DocSetCurrent(newOutline);
    result = AppFileWriteReplacement(path, &failed);
  }
  if (result == 0 && !failed) AppFileMessage(owner, IDS_AF_VERSION, MB_ICONEXCLAMATION);
  if (result == 1 && !AppFileFinishReplacements()) result = 0;
  AppFileDropReplacements();
  return result;
}
