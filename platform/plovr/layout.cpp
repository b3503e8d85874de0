// Runs: a template's report laid out page by page. The run asks the host for records through the
// record callback and for each input's value through the input callback, tells the host before
// every section through the notification procedure (so that it can set report variables), and
// stacks the bands down the page: the page header at the top of each page, the page footer at
// its foot, the report header after the first record is known, break headers and footers where
// a break input's value changes (footers show the values of the group that ended), the detail
// band once per record, the report footer after the last. A band that does not fit above the
// page footer starts a new page. Values from the callbacks are checked before they are used: a
// value that does not fit its type is left empty and the host is told once per run.
#include <cstring>

#include "platform/fennic/date.h"
#include "platform/plovr/plvint.h"
#include "platform/vantor/picture.h"
#include "platform/win/kernel/kernel.h"

namespace {

// A 13-byte number as the engine accepts it from outside: the count in range, base-100 digits.
bool IsSoundNumber(const BYTE* v) {
  int n = v[0] & 0x0F;
  if (n > NUM_MAX_DIGIT_BYTES + 1) return false;
  if (n == 0) return true;
  if (n == 1) return (v[1] & 0x7F) == 0;   // zero
  for (int i = 2; i <= n; i++)
    if (v[i] > 99) return false;
  return v[2] != 0;
}

bool Abandoned(const PlvRun* r) { return r->pfAbandoned && *r->pfAbandoned; }

void Notify(PlvRun* r, WORD code) {
  if (r->notifyProc && !Abandoned(r)) r->notifyProc(r->hwndEngine, code);
}

int FontOf(PlvRun* r, const PlvField& f) {
  for (size_t i = 0; i < r->fonts.size(); i++)
    if (r->fonts[i].face == f.face && r->fonts[i].points == f.points && r->fonts[i].style == f.style)
      return (int)i;
  r->fonts.push_back(PlvFont{f.face, f.points, f.style});
  return (int)r->fonts.size() - 1;
}

std::string FieldText(PlvRun* r, const PlvField& f, const std::vector<PlvValue>& values) {
  switch (f.kind) {
    case PLV_FIELD_TEXT: return f.text;
    case PLV_FIELD_PAGE: return f.text + std::to_string(r->pageNumber);
    case PLV_FIELD_DATE: {
      PlvValue v;
      v.type = PLV_DATETIME;
      v.fNull = false;
      NumCopy(v.num, r->runDate);
      return PlvFormatValue(v, f.text);
    }
    case PLV_FIELD_INPUT:
      for (size_t i = 0; i < r->t->inputs.size() && i < values.size(); i++)
        if (r->t->inputs[i].id == f.ref) return PlvFormatValue(values[i], f.text);
      return "";
    case PLV_FIELD_VARIABLE:
      if (PlvVariable* v = PlvFindVariable(*r->vars, f.ref)) return PlvFormatValue(v->value, f.text);
      return "";
  }
  return "";
}

void Emit(PlvRun* r, int slot, int top, const std::vector<PlvValue>& values) {
  for (const PlvField& f : r->t->bands[slot].fields) {
    int cy = f.points * 1000 / 72 + 20;
    r->page.items.push_back(PlvItem{f.x, top + f.y, f.cx, cy, f.align, FontOf(r, f), FieldText(r, f, values)});
  }
}

int PageTop(const PlvRun* r) { return r->t->page[pgiTop]; }

int PageLimit(const PlvRun* r) {
  const PlvBand& pf = r->t->bands[PLV_BAND_PAGEFOOTER];
  return r->t->page[pgiHeight] - r->t->page[pgiBottom] - (pf.fPresent ? pf.cy : 0);
}

void OpenPage(PlvRun* r, const std::vector<PlvValue>& values) {
  r->pageNumber++;
  r->page = PlvPage();
  r->page.number = r->pageNumber;
  r->fPageOpen = true;
  r->y = PageTop(r);
  const PlvBand& ph = r->t->bands[PLV_BAND_PAGEHEADER];
  if (ph.fPresent) {
    Notify(r, PlvSectionCode(PLV_SECT_PAGEHEADER));
    Emit(r, PLV_BAND_PAGEHEADER, r->y, values);
    r->y += ph.cy;
  }
}

void ClosePage(PlvRun* r, const std::vector<PlvValue>& values) {
  const PlvBand& pf = r->t->bands[PLV_BAND_PAGEFOOTER];
  if (pf.fPresent) {
    Notify(r, PlvSectionCode(PLV_SECT_PAGEFOOTER));
    Emit(r, PLV_BAND_PAGEFOOTER, PageLimit(r), values);
  }
  r->ready.push_back(std::move(r->page));
  r->page = PlvPage();
  r->fPageOpen = false;
  r->fAnyPage = true;
}

// The values the page footer shows: those of the band placed last.
std::vector<PlvValue>& Shown(PlvRun* r) {
  static std::vector<PlvValue> none;
  return r->prev.empty() ? none : r->prev;
}

void Place(PlvRun* r, int slot, const std::vector<PlvValue>& values) {
  const PlvBand& b = r->t->bands[slot];
  if (!b.fPresent) return;
  if (!r->fPageOpen) OpenPage(r, values);
  int top = PageTop(r) + (r->t->bands[PLV_BAND_PAGEHEADER].fPresent ? r->t->bands[PLV_BAND_PAGEHEADER].cy : 0);
  if (r->y + b.cy > PageLimit(r) && r->y > top) {
    ClosePage(r, Shown(r));
    OpenPage(r, values);
  }
  Notify(r, PlvSectionCode(PlvBandSection(slot)));
  Emit(r, slot, r->y, values);
  r->y += b.cy;
}

bool SameValue(const PlvValue& a, const PlvValue& b) {
  if (a.fNull || b.fNull) return a.fNull == b.fNull;
  if (a.type == PLV_STRING) return a.text == b.text;
  if (a.type == PLV_OBJECT) return a.object == b.object;
  return NumCompare(a.num, b.num) == 0;
}

bool Fetch(PlvRun* r, bool fFirst) {
  if (Abandoned(r) || !r->recordProc || !r->recordProc(r->hwndEngine, 0, fFirst)) return false;
  const std::vector<PlvInput>& inputs = r->t->inputs;
  r->cur.assign(inputs.size(), PlvValue());
  for (size_t i = 0; i < inputs.size(); i++) {
    BYTE rec[ivSize] = {};
    SetWord(rec, ivType, inputs[i].type);
    PlvValue v;
    v.type = inputs[i].type;
    if (r->inputProc && r->inputProc(r->hwndEngine, inputs[i].id, rec) && !PlvReadValue(inputs[i].type, rec, &v)) {
      v = PlvValue();
      v.type = inputs[i].type;
      if (!r->fToldBadValue) {
        r->fToldBadValue = true;
        PlvMessage(r->hwndOwner, IDS_PLV_BADVALUE, inputs[i].name);
      }
    }
    r->cur[i] = std::move(v);
  }
  return true;
}

// The first break level whose input changed from the previous record; the count when none did.
int ChangedLevel(const PlvRun* r) {
  int n = PlvBreakCount(*r->t);
  for (int k = 0; k < n; k++)
    for (size_t i = 0; i < r->t->inputs.size(); i++)
      if (r->t->inputs[i].id == r->t->breaks[k] && !SameValue(r->cur[i], r->prev[i])) return k;
  return n;
}

void Footers(PlvRun* r, int from) {
  for (int k = PlvBreakCount(*r->t) - 1; k >= from; k--) Place(r, PLV_BAND_BREAKFOOTER1 + k, r->prev);
}

void Headers(PlvRun* r, int from) {
  for (int k = from; k < PlvBreakCount(*r->t); k++) Place(r, PLV_BAND_BREAKHEADER1 + k, r->cur);
}

// One step: the start, one record, or the end.
void Step(PlvRun* r) {
  if (Abandoned(r)) {
    r->ready.clear();
    r->fDone = true;
    return;
  }
  if (!r->fStarted) {
    r->fStarted = true;
    r->fHaveRecord = Fetch(r, true);
    if (!r->fHaveRecord) r->cur.assign(r->t->inputs.size(), PlvValue());
    Place(r, PLV_BAND_REPORTHEADER, r->cur);
    if (r->fHaveRecord) Headers(r, 0);
    return;
  }
  if (r->fHaveRecord) {
    Place(r, PLV_BAND_DETAIL, r->cur);
    r->prev = r->cur;
    r->fHaveRecord = Fetch(r, false);
    if (r->fHaveRecord) {
      int k = ChangedLevel(r);
      Footers(r, k);
      Headers(r, k);
    } else {
      Footers(r, 0);
    }
    return;
  }
  std::vector<PlvValue> last = r->prev.empty() ? r->cur : r->prev;
  Place(r, PLV_BAND_REPORTFOOTER, last);
  if (!r->fPageOpen && !r->fAnyPage) OpenPage(r, last);
  if (r->fPageOpen) ClosePage(r, last);
  r->fDone = true;
}

}  // namespace

BOOL PlvReadValue(BYTE type, const BYTE* rec, PlvValue* v) {
  *v = PlvValue();
  v->type = type;
  switch (type) {
    case PLV_DATETIME: {
      int n = rec[ivLength] & 0x0F;
      if (n > NUM_SIZE - 1) return FALSE;
      BYTE num[NUM_SIZE] = {};
      num[0] = (BYTE)n;
      memcpy(num + 1, rec + ivDate, (size_t)n);
      if (!IsSoundNumber(num)) return FALSE;
      v->fNull = NumIsNull(num);
      NumCopy(v->num, num);
      return TRUE;
    }
    case PLV_NUMBER:
      if (!IsSoundNumber(rec + ivNumber)) return FALSE;
      NumCopy(v->num, rec + ivNumber);
      v->fNull = NumIsNull(v->num);
      return TRUE;
    case PLV_STRING: {
      HGLOBAL h = GetWord(rec, ivHandle);
      if (!h) return TRUE;
      const char* p = (const char*)GlobalLock(h);
      if (!p) return FALSE;
      DWORD cb = GlobalSize(h);
      size_t n = strnlen(p, cb);
      v->text.assign(p, n);
      GlobalUnlock(h);
      v->fNull = false;
      return TRUE;
    }
    case PLV_OBJECT:
      v->object = GetDword(rec, ivObject);
      v->fNull = v->object == 0;
      return TRUE;
  }
  return FALSE;
}

std::string PlvFormatValue(const PlvValue& v, const std::string& picture) {
  if (v.fNull) return "";
  char buf[NUM_TEXT_MAX];
  PicRequest r;
  PicInit(&r);
  r.out = buf;
  r.outSize = sizeof buf;
  r.picture = picture.empty() ? nullptr : picture.c_str();
  switch (v.type) {
    case PLV_STRING: return v.text;
    case PLV_OBJECT: return PlvString(IDS_PLV_OBJECT);
    case PLV_NUMBER:
      if (picture.empty()) return NumToText(v.num, buf, sizeof buf) ? buf : "";
      r.kind = PIC_NUMBER_PICTURE;
      NumCopy(r.number, v.num);
      if (!PicFormatNumber(&r)) buf[0] = 0;
      PicFreeFormat(&r);
      return buf;
    case PLV_DATETIME:
      if (!DatSplit(v.num, &r.parts)) return "";
      r.kind = picture.empty() ? PIC_DATE : PIC_DATETIME;
      if (!PicFormatDate(&r)) buf[0] = 0;
      PicFreeFormat(&r);
      return buf;
  }
  return "";
}

void PlvRunStart(PlvRun* r) {
  if (!DatNow(r->runDate)) NumSetNull(r->runDate);
  Notify(r, PLV_NOTE_START);
}

BOOL PlvRunNextPage(PlvRun* r, PlvPage* pPage) {
  while (r->ready.empty() && !r->fDone) Step(r);
  if (Abandoned(r)) return FALSE;
  if (r->ready.empty()) return FALSE;
  *pPage = std::move(r->ready.front());
  r->ready.pop_front();
  return TRUE;
}
