// The engine window ("Tarvel:Report:Engine20"): a hidden window holding one template. The host
// builds new templates through it (page, inputs, default and table layouts, save), reads and sets
// report variables, hands it the record and input callbacks, and prints through it. The report
// window makes one for the template it shows. Owns PlvEngine, one per engine window.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/plovr/plvint.h"
#include "platform/win/kernel/kernel.h"

namespace {

// An entry is made at WM_NCCREATE and goes at WM_NCDESTROY, even when a busy engine outlives its
// window. From then on PlvEngineOf answers null for that window, and its messages fall through to
// DefWindowProc.
std::map<HWND, PlvEngine*> g_engines;

constexpr int kLine = 250;            // a layout line, thousandths of an inch
constexpr int kLabelWidth = 1500;
constexpr int kValueWidth = 3500;

bool EqualNoCase(const std::string& a, const char* b) {
  return lstrcmpi(a.c_str(), b) == 0;
}

// The block is six words, checked before anything changes, so a refused block leaves the current
// template and its laid-out pages as they were.
BOOL NewTemplate(PlvEngine* e, const BYTE* rec) {
  if (!rec) return FALSE;
  int v[6];
  for (int i = 0; i < 6; i++) v[i] = GetWord(rec, (size_t)i * 2);
  // The entries at 2 and 4 must leave at least 500 of entry 0, and those at 3 and 5 the same of
  // entry 1. With 8500 in entry 0, entries 2 and 4 may add up to 8000.
  if (v[0] < 1000 || v[1] < 1000 || v[2] + v[4] > v[0] - 500 || v[3] + v[5] > v[1] - 500) return FALSE;
  auto t = std::make_unique<PlvTemplate>();
  std::copy(v, v + 6, t->page);
  for (int slot : {PLV_BAND_PAGEHEADER, PLV_BAND_DETAIL, PLV_BAND_PAGEFOOTER}) t->bands[slot].fPresent = true;
  e->t = std::move(t);
  // The old pages and run go with the old template, because a run holds plain pointers to the
  // template it was made for.
  e->pages.clear();
  e->run.reset();
  return TRUE;
}

// Answers the new input's id, or 0 when it is refused. Names that differ only in case count as
// duplicates, which keeps the case-blind search in FindByName unambiguous.
WORD CreateInput(PlvEngine* e, const BYTE* rec) {
  if (!e->t || !rec) return 0;
  PlvTemplate& t = *e->t;
  BYTE type = (BYTE)GetWord(rec, inType);
  // One character more than the limit is read, so an overlong name reaches the validity check as
  // too long instead of being cut to fit.
  std::string name((const char*)rec + inName, strnlen((const char*)rec + inName, PLV_MAX_NAME + 1));
  if ((type != PLV_DATETIME && type != PLV_NUMBER && type != PLV_STRING && type != PLV_OBJECT) ||
      !PlvIsValidName(name) || (int)t.inputs.size() >= PLV_MAX_INPUTS)
    return 0;
  WORD id = 1;
  for (const PlvInput& in : t.inputs) {
    if (EqualNoCase(in.name, name.c_str())) return 0;
    // Inputs need not stand in id order, so the whole list is looked through. Ids 1, 2 and 5 give
    // 6 for the next; the gap is not filled.
    id = std::max<WORD>(id, (WORD)(in.id + 1));
  }
  if (id == 0) return 0;
  // Zero appends the input; otherwise it goes right after the input with that id. The position
  // matters: DefaultLayout places its lines in list order, and InputInfo reports the predecessor
  // from it.
  WORD prev = GetWord(rec, inPrevious);
  auto at = t.inputs.end();
  if (prev) {
    at = std::find_if(t.inputs.begin(), t.inputs.end(), [&](const PlvInput& in) { return in.id == prev; });
    if (at == t.inputs.end()) return 0;
    ++at;
  }
  t.inputs.insert(at, PlvInput{id, type, name});
  return id;
}

// Members not passed here, such as the point size, keep the defaults of PlvField; TableLayout
// changes the size afterwards for its title.
PlvField MakeField(int x, int y, int cx, WORD align, BYTE kind, WORD ref, const std::string& text, BYTE style) {
  PlvField f;
  f.x = x;
  f.y = y;
  f.cx = cx;
  f.align = align;
  f.kind = kind;
  f.ref = ref;
  f.text = text;
  f.style = style;
  return f;
}

// One labelled line per input in the layout band.
BOOL DefaultLayout(PlvEngine* e) {
  if (!e->t) return FALSE;
  PlvTemplate& t = *e->t;
  // The band is the one last chosen with PLV_OPENOBJECT. Its former fields are replaced, but only
  // after the width check below has passed.
  PlvBand& b = t.bands[t.layoutBand];
  int room = t.page[pgiHeight] - t.page[pgiTop] - t.page[pgiBottom] - t.bands[PLV_BAND_PAGEHEADER].cy -
             t.bands[PLV_BAND_PAGEFOOTER].cy;
  int x = t.page[pgiLeft];
  // Label, gap and value must fit between the side margins. A page 6000 wide with margins of 1000
  // leaves 6000 - 1000 - 1000 - 1500 - 250 = 2250 for the value; wider pages stop at 3500.
  int valueWidth = std::min(kValueWidth, t.page[pgiWidth] - t.page[pgiRight] - x - kLabelWidth - kLine);
  if (valueWidth < 100) return FALSE;
  b.fPresent = true;
  b.fields.clear();
  int y = 0;
  for (const PlvInput& in : t.inputs) {
    // Inputs that would run past the page body are left out, and the call still succeeds. A room
    // of 9000 takes 36 lines.
    if (y + kLine > room) break;
    b.fields.push_back(MakeField(x, y, kLabelWidth, PLV_ALIGN_LEFT, PLV_FIELD_TEXT, 0, in.name + ":", PLV_STYLE_BOLD));
    b.fields.push_back(MakeField(x + kLabelWidth + kLine, y, valueWidth,
                                 in.type == PLV_NUMBER ? PLV_ALIGN_RIGHT : PLV_ALIGN_LEFT, PLV_FIELD_INPUT, in.id, "", 0));
    y += kLine;
  }
  b.cy = y;
  return TRUE;
}

// Titles in the page header and one detail field per input, as the block places them.
BOOL TableLayout(PlvEngine* e, const BYTE* blk) {
  if (!e->t || !blk) return FALSE;
  PlvTemplate& t = *e->t;
  WORD n = GetWord(blk, tlCount);
  // The count comes from the caller's block and sets how far the column loop reads, so it is
  // bounded before either band is touched.
  if (n > PLV_MAX_INPUTS) return FALSE;
  int right = t.page[pgiWidth] - t.page[pgiRight];
  PlvBand& head = t.bands[PLV_BAND_PAGEHEADER];
  PlvBand& detail = t.bands[PLV_BAND_DETAIL];
  head.fPresent = detail.fPresent = true;
  head.fields.clear();
  detail.fields.clear();
  std::string title((const char*)blk + tlTitle, strnlen((const char*)blk + tlTitle, tlSpacing));
  int y = 0;
  if (!title.empty()) {
    head.fields.push_back(MakeField(t.page[pgiLeft], 0, right - t.page[pgiLeft], PLV_ALIGN_LEFT, PLV_FIELD_TEXT, 0,
                                    title.substr(0, 255), PLV_STYLE_BOLD));
    // A 12-point item is 12 * 1000 / 72 + 20 = 186 high when laid out, so it fits in the 300
    // reserved below for the title.
    head.fields.back().points = 12;
    y = kLine + 50;
  }
  for (WORD i = 0; i < n; i++) {
    const BYTE* col = blk + tlColumns + (size_t)i * tcSize;
    const PlvInput* in = PlvFindInput(t, GetWord(col, tcInput));
    if (!in) return FALSE;
    int x = GetWord(col, tcX), cx = GetWord(col, tcWidth);
    WORD align = GetWord(col, tcAlign);
    if (align > PLV_ALIGN_RIGHT) align = PLV_ALIGN_LEFT;
    if (x >= right || cx <= 0) continue;      // past the right margin: left out
    // A column that starts inside the margin but runs over it is narrowed: with right at 7500, x
    // 7000 and width 1000 become a width of 500.
    cx = std::min(cx, right - x);
    std::string text((const char*)col + tcText, strnlen((const char*)col + tcText, tcAlign - tcText));
    if (text.empty()) text = in->name;
    head.fields.push_back(MakeField(x, y, cx, align, PLV_FIELD_TEXT, 0, text.substr(0, 255), PLV_STYLE_BOLD));
    // The same x, width and alignment as the heading keep the column lined up. The y is 0 because
    // the detail band is placed anew for each record.
    detail.fields.push_back(MakeField(x, 0, cx, align, PLV_FIELD_INPUT, in->id, "", 0));
  }
  // The header is 600 high with a title (300 + 250 + 50) and 300 without one; a run starts the
  // first band below it at that height.
  head.cy = y + kLine + 50;
  detail.cy = kLine;
  return TRUE;
}

BOOL Save(PlvEngine* e, LPCSTR name) {
  if (!e->t || !name || !*name) return FALSE;
  std::string text = PlvWriteTemplate(*e->t);
  OFSTRUCT of;
  HFILE h = OpenFile(name, &of, OF_CREATE | OF_WRITE);
  if (h == HFILE_ERROR) return FALSE;
  bool ok = _lwrite(h, text.data(), (UINT)text.size()) == (UINT)text.size();
  // The close comes first in the test so that the file is closed even after a short write; a
  // failure in either makes the save fail.
  return _lclose(h) == 0 && ok;
}

LRESULT InputInfo(PlvEngine* e, WORD id, BYTE* rec) {
  if (!e->t || !rec) return 0;
  const std::vector<PlvInput>& ins = e->t->inputs;
  for (size_t i = 0; i < ins.size(); i++) {
    if (ins[i].id != id) continue;
    // The caller's record must have room for inSize bytes. Clearing it whole leaves no stale bytes
    // behind a short name.
    memset(rec, 0, inSize);
    SetWord(rec, inPrevious, i ? ins[i - 1].id : 0);
    SetWord(rec, inType, ins[i].type);
    memcpy(rec + inName, ins[i].name.c_str(), ins[i].name.size() + 1);
    return 1;
  }
  return 0;
}

// Answers 0 for no match, a value CreateInput does not give out as an id.
LRESULT FindByName(PlvEngine* e, LPCSTR name, bool fVariable) {
  if (!e->t || !name) return 0;
  if (fVariable) {
    for (const PlvVariable& v : e->t->vars)
      if (EqualNoCase(v.name, name)) return v.id;
  } else {
    for (const PlvInput& in : e->t->inputs)
      if (EqualNoCase(in.name, name)) return in.id;
  }
  return 0;
}

LRESULT Variable(PlvEngine* e, UINT msg, WORD id, LPARAM lParam) {
  PlvVariable* v = e->t ? PlvFindVariable(*e->t, id) : nullptr;
  if (!v) return 0;
  PlvValue& val = v->value;
  switch (msg) {
    case PLV_VARTYPE: return val.type;
    case PLV_VARLENGTH:
      // For a string this is the length without the terminator, while PLV_GETVAR copies the
      // terminator too: for a length of 5 the caller needs 6 bytes.
      return val.type == PLV_STRING ? (LRESULT)val.text.size() : val.type == PLV_OBJECT ? 4 : NUM_SIZE;
    case PLV_GETVAR: {
      BYTE* out = (BYTE*)lParam;
      if (!out) return 0;
      if (val.type == PLV_STRING) memcpy(out, val.text.c_str(), val.text.size() + 1);
      else if (val.type == PLV_OBJECT) SetDword(out, 0, val.fNull ? 0 : val.object);
      else if (val.fNull) NumSetNull(out);
      else NumCopy(out, val.num);
      return 1;
    }
    case PLV_SETVAR: {
      const BYTE* in = (const BYTE*)lParam;
      if (!in) return 0;
      // The new value is built apart and moved in only once it has been accepted, so a refused one
      // leaves the variable unchanged. The variable's type stays fixed.
      PlvValue nv;
      nv.type = val.type;
      if (val.type == PLV_STRING) {
        nv.text.assign((const char*)in, strnlen((const char*)in, 0xFFFF));
        // An empty string is still a value, not null; an object of 0, by contrast, is stored as
        // null.
        nv.fNull = false;
      } else if (val.type == PLV_OBJECT) {
        nv.object = GetDword(in, 0);
        nv.fNull = nv.object == 0;
      } else {
        BYTE rec[ivSize] = {};
        // The same check as a value from the input callback, from the 13-byte form.
        if (val.type == PLV_DATETIME) {
          // PlvReadValue takes a date as a separate length and digits, so the count in the low
          // four bits of byte 0 is split off: 0xC7 gives length 7.
          rec[ivLength] = (BYTE)(in[0] & 0x0F);
          memcpy(rec + ivDate, in + 1, NUM_SIZE - 1);
        } else {
          memcpy(rec + ivNumber, in, NUM_SIZE);
        }
        if (!PlvReadValue(val.type, rec, &nv)) return 0;
      }
      val = std::move(nv);
      return 1;
    }
  }
  return 0;
}

LRESULT ReportInfo(PlvEngine* e, BYTE* rec) {
  if (!e->t || !rec) return 0;
  memset(rec, 0, riSize);
  int bands = 0;
  for (const PlvBand& b : e->t->bands) bands += b.fPresent;
  // Counts the pages kept by the last PlvEngineLayoutAll, so it is 0 before a layout; larger
  // counts are held at 65535.
  SetWord(rec, riPages, (WORD)std::min<size_t>(e->pages.size(), 0xFFFF));
  SetWord(rec, riBands, (WORD)bands);
  SetWord(rec, riVariables, (WORD)e->t->vars.size());
  SetWord(rec, riInputs, (WORD)e->t->inputs.size());
  return 1;
}

// Page numbers are forced into a usable range: 0 to 0 becomes 1 to 1, and 5 to 3 becomes 5 to 5.
// Zero copies become one, and an owner that is no longer a window is dropped.
PlvPrintJob JobOf(HWND owner, bool fAll, int first, int last, int copies) {
  PlvPrintJob job;
  job.hwndOwner = IsWindow(owner) ? owner : 0;
  if (!fAll) {
    job.first = std::max(1, first);
    job.last = std::max(job.first, last);
  }
  job.copies = std::max(1, copies);
  return job;
}

// The exact result goes into the caller's record; the return value counts a cancelled print as
// handled, unlike PrintToFile, which answers 1 for success alone.
LRESULT Print(PlvEngine* e, BYTE* rec) {
  if (!rec) return 0;
  PlvPrintJob job = JobOf((HWND)GetWord(rec, prOwner), GetWord(rec, prAll) != 0, GetWord(rec, prFirst),
                          GetWord(rec, prLast), GetWord(rec, prCopies));
  // Host callbacks can destroy the engine window while printing. The guard keeps the engine alive
  // until this function returns, so fDestroyed can still be read below.
  PlvBusy busy(e);
  WORD result = e->t ? PlvPrint(e, job) : (WORD)PLV_PRINT_FAILED;
  SetWord(rec, prResult, result);
  if (!e->fDestroyed) PlvNotify(e, PLV_NOTE_END);
  return result == PLV_PRINT_OK || result == PLV_PRINT_CANCELLED;
}

LRESULT PrintToFile(PlvEngine* e, BYTE* rec) {
  if (!rec) return 0;
  PlvPrintJob job = JobOf((HWND)GetWord(rec, pfOwner), GetWord(rec, pfAll) != 0, GetWord(rec, pfFirst),
                          GetWord(rec, pfLast), 1);
  // The name ends at its terminator or at the next field of the record, whichever comes first.
  job.output.assign((const char*)rec + pfFile, strnlen((const char*)rec + pfFile, pfFlags - pfFile));
  WORD format = GetWord(rec, pfFormat);
  PlvBusy busy(e);
  WORD result = e->t && !job.output.empty() ? PlvPrintToFile(e, job, format) : (WORD)PLV_PRINT_FAILED;
  SetWord(rec, pfResult, result);
  if (!e->fDestroyed) PlvNotify(e, PLV_NOTE_END);
  return result == PLV_PRINT_OK;
}

}  // namespace

// Guards can nest, so the engine is deleted by the last one to leave, and only if its window has
// gone meanwhile. After the guard's scope ends, the engine may no longer exist.
PlvBusy::~PlvBusy() {
  if (--e->busy == 0 && e->fDestroyed) delete e;
}

PlvEngine* PlvEngineOf(HWND hwnd) {
  auto it = g_engines.find(hwnd);
  return it == g_engines.end() ? nullptr : it->second;
}

// The end is reported once per run: fEnded swallows repeats until PlvEngineNewRun clears it. Other
// codes pass straight through.
void PlvNotify(PlvEngine* e, WORD code) {
  if (code == PLV_NOTE_END) {
    if (e->fEnded) return;
    e->fEnded = true;
  }
  if (e->notifyProc) e->notifyProc(e->hwnd, code);
}

std::unique_ptr<PlvRun> PlvEngineNewRun(PlvEngine* e, HWND hwndOwner) {
  auto run = std::make_unique<PlvRun>();
  run->hwndEngine = e->hwnd;
  run->hwndOwner = hwndOwner;
  run->t = e->t.get();
  // The run reads variables from the engine's own template, so a value the host sets during a
  // section notification shows in that section.
  run->vars = e->t.get();
  // The callbacks are copied, so a PLV_SETCALLBACK in the middle of a run takes effect from the
  // next run.
  run->recordProc = e->recordProc;
  run->inputProc = e->inputProc;
  run->notifyProc = e->notifyProc;
  // The run watches the engine's flag to stop once the window is destroyed, so it must not outlive
  // the engine.
  run->pfAbandoned = &e->fDestroyed;
  e->fEnded = false;
  return run;
}

void PlvEngineLayoutAll(PlvEngine* e) {
  e->pages.clear();
  e->run.reset();
  if (!e->t) return;
  PlvBusy busy(e);
  // The run is kept after the loop because page items name their fonts by index into the run's
  // font list; pages and run must be dropped together.
  e->run = PlvEngineNewRun(e, e->hwndReport);
  PlvRunStart(e->run.get());
  PlvPage page;
  while (PlvRunNextPage(e->run.get(), &page)) e->pages.push_back(std::move(page));
}

LRESULT PlvEngineWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  PlvEngine* e = PlvEngineOf(hwnd);
  if (msg == WM_NCCREATE && !e) {
    e = new PlvEngine;
    e->hwnd = hwnd;
    g_engines[hwnd] = e;
  }
  if (msg == WM_NCDESTROY && e) {
    // The entry is removed before the engine can be deleted, so a later lookup cannot reach a dead
    // engine. A busy engine is left for PlvBusy to delete.
    g_engines.erase(hwnd);
    e->fDestroyed = true;
    if (!e->busy) delete e;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  if (!e) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case PLV_NEWTEMPLATE: return NewTemplate(e, (const BYTE*)lParam);
    case PLV_NEWTEMPLATEDONE: return e->t != nullptr;
    case PLV_OPENOBJECT:
      // Band numbers in messages are one above the slot: 1 means bands[0]. A band that is not
      // present cannot be chosen.
      if (!e->t || wParam < 1 || wParam > PLV_BAND_COUNT || !e->t->bands[wParam - 1].fPresent) return 0;
      e->t->layoutBand = wParam - 1;
      return 1;
    case PLV_ENUMOBJECTS: {
      const PLVENUMREC* r = (const PLVENUMREC*)lParam;
      if (!e->t || !r || !r->proc) return 0;
      // The host's procedure ends the listing early by answering 0; the message still answers 1.
      for (int slot = 0; slot < PLV_BAND_COUNT; slot++)
        if (e->t->bands[slot].fPresent && r->proc(0, (WORD)(slot + 1), PlvBandKind(slot), r->pResult) == 0) break;
      return 1;
    }
    case PLV_REPORTINFO: return ReportInfo(e, (BYTE*)lParam);
    case PLV_OPENPRINT: return e->t != nullptr;
    case PLV_SETCALLBACK:
      if (wParam == 1) e->recordProc = (PLVRECORDPROC)lParam;
      else if (wParam == 2) e->inputProc = (PLVINPUTPROC)lParam;
      else return 0;
      return 1;
    case PLV_PRINT: return Print(e, (BYTE*)lParam);
    case PLV_DEFAULTLAYOUT: return DefaultLayout(e);
    case PLV_FINDINPUT: return FindByName(e, (LPCSTR)lParam, false);
    case PLV_FINDVAR: return FindByName(e, (LPCSTR)lParam, true);
    case PLV_SETDOCUMENT:
    case PLV_SETCAPTION:
    case PLV_SETLINE: {
      if (!lParam) return 0;
      std::string text((LPCSTR)lParam, strnlen((LPCSTR)lParam, 255));
      if (msg == PLV_SETDOCUMENT) e->document = text;
      else if (msg == PLV_SETCAPTION) e->caption = text;
      else if (wParam == 1) e->line1 = text;
      else if (wParam == 2) e->line2 = text;
      else return 0;
      return 1;
    }
    case PLV_SAVE: return Save(e, (LPCSTR)lParam);
    case PLV_LAYOUTFLAGS: return 1;
    case PLV_INPUTINFO: return InputInfo(e, wParam, (BYTE*)lParam);
    case PLV_CREATEINPUT: return CreateInput(e, (const BYTE*)lParam);
    case PLV_VARTYPE:
    case PLV_SETVAR:
    case PLV_VARLENGTH:
    case PLV_GETVAR: return Variable(e, msg, wParam, lParam);
    case PLV_PRINTTOFILE: return PrintToFile(e, (BYTE*)lParam);
    case PLV_TABLELAYOUT: return TableLayout(e, (const BYTE*)lParam);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
