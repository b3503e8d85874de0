// Inside the report engine: the template model (template.cpp reads and writes it), the run that
// lays a template's report out page by page (layout.cpp), the drawing of a page on a device and
// its text rendering (render.cpp), printing (print.cpp), and the two window procedures
// (engine.cpp, view.cpp). Nothing here is seen by the host; plovr.h is its whole surface.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/plovr/plovr.h"
#include "platform/vantor/number.h"

// ---------------------------------------------------------------------------------------------
// Templates

enum : BYTE { PLV_FIELD_TEXT = 1, PLV_FIELD_INPUT, PLV_FIELD_VARIABLE, PLV_FIELD_PAGE,
              PLV_FIELD_DATE };
enum : BYTE { PLV_STYLE_BOLD = 1, PLV_STYLE_ITALIC = 2, PLV_STYLE_UNDERLINE = 4 };
enum : int { PLV_MAX_BREAKS = 8, PLV_MAX_FACE = 31, PLV_MAX_FIELDS = 1000 };

// Band slots, in the order of the report objects (the id of a band is its slot + 1).
enum : int {
  PLV_BAND_REPORTHEADER = 0, PLV_BAND_PAGEHEADER = 1, PLV_BAND_BREAKHEADER1 = 2,
  PLV_BAND_DETAIL = 10, PLV_BAND_BREAKFOOTER1 = 11, PLV_BAND_PAGEFOOTER = 19,
  PLV_BAND_REPORTFOOTER = 20, PLV_BAND_COUNT = 21,
};

struct PlvField {
  int x = 0, y = 0, cx = 0;        // thousandths of an inch: x from the paper's left edge, y from
                                   // the band's top
  WORD align = PLV_ALIGN_LEFT;
  std::string face = "Arial";
  int points = 10;
  BYTE style = 0;
  BYTE kind = PLV_FIELD_TEXT;
  WORD ref = 0;                    // the input or variable id
  std::string text;                // the text, the page number's prefix, or the picture
};

struct PlvBand {
  bool fPresent = false;
  int cy = 0;
  std::vector<PlvField> fields;
};

struct PlvValue {
  BYTE type = 0;
  bool fNull = true;
  NUMBER num = {};                 // Number and Date/Time
  std::string text;                // String
  DWORD object = 0;                // object
};

struct PlvInput {
  WORD id = 0;
  BYTE type = 0;
  std::string name;
};

struct PlvVariable {
  WORD id = 0;
  std::string name;
  PlvValue value;
};

// The page's six values (the words of the page record, in order).
enum : int { pgiWidth, pgiHeight, pgiLeft, pgiTop, pgiRight, pgiBottom };

struct PlvTemplate {
  int page[6] = {8500, 11000, 1250, 1000, 1250, 1000};   // by pgi*
  std::vector<PlvInput> inputs;    // in creation order
  std::vector<PlvVariable> vars;
  WORD breaks[PLV_MAX_BREAKS] = {};  // the input each break level watches; 0 ends the list
  PlvBand bands[PLV_BAND_COUNT];
  int layoutBand = PLV_BAND_DETAIL;  // where default layouts put their fields (PLV_OPENOBJECT)
};

int PlvBreakCount(const PlvTemplate& t);
const PlvInput* PlvFindInput(const PlvTemplate& t, WORD id);
PlvVariable* PlvFindVariable(PlvTemplate& t, WORD id);
WORD PlvBandKind(int slot);
int PlvBandSection(int slot);      // the section number of the notification before it
BOOL PlvIsValidName(const std::string& name);

// Reads a template from its text; FALSE with the reason in *pError ("line 4: ...").
BOOL PlvReadTemplate(const std::string& text, PlvTemplate* t, std::string* pError);
std::string PlvWriteTemplate(const PlvTemplate& t);

// ---------------------------------------------------------------------------------------------
// Runs: a template's report laid out page by page. Positions are thousandths of an inch on the
// paper.

struct PlvItem {
  int x, y, cx, cy;
  WORD align;
  int font;                        // index into PlvRun::fonts
  std::string text;
};
struct PlvFont {
  std::string face;
  int points;
  BYTE style;
};
struct PlvPage {
  int number = 0;
  std::vector<PlvItem> items;
};

struct PlvRun {
  HWND hwndEngine = 0;
  HWND hwndOwner = 0;              // where messages about bad values go
  const PlvTemplate* t = nullptr;
  PlvTemplate* vars = nullptr;     // the template whose variables the fields show
  PLVRECORDPROC recordProc = nullptr;
  PLVINPUTPROC inputProc = nullptr;
  PLVNOTIFYPROC notifyProc = nullptr;
  std::vector<PlvFont> fonts;
  std::vector<PlvValue> cur, prev; // input values by position in t->inputs
  NUMBER runDate = {};
  std::deque<PlvPage> ready;
  PlvPage page;
  bool fPageOpen = false, fStarted = false, fDone = false, fHaveRecord = false, fAnyPage = false;
  bool fToldBadValue = false;
  const bool* pfAbandoned = nullptr;   // set when the engine window went away during the run
  int y = 0;                       // where the next band goes on the open page
  int pageNumber = 0;
};

// Starts a run (notifies its start) and lays out the next page into *pPage; FALSE when the
// report has no more pages.
void PlvRunStart(PlvRun* run);
BOOL PlvRunNextPage(PlvRun* run, PlvPage* pPage);
// The text of a value by a picture ("" the default form).
std::string PlvFormatValue(const PlvValue& v, const std::string& picture);
// Reads one input's value record as the input callback left it; FALSE when it does not fit.
BOOL PlvReadValue(BYTE type, const BYTE* rec, PlvValue* v);

// ---------------------------------------------------------------------------------------------
// Rendering

// Draws a page on a device: dpi device units per inch, the paper's corner at (x0, y0).
void PlvDrawPage(HDC hdc, const PlvRun& run, const PlvPage& page, int dpi, int x0, int y0);
// The page as text, one line per band line, 10 characters per inch from the left margin.
std::string PlvPageText(const PlvRun& run, const PlvPage& page);

// ---------------------------------------------------------------------------------------------
// Engines: the state behind an engine window.

struct PlvEngine {
  HWND hwnd = 0;
  HWND hwndReport = 0;             // the report window it serves, 0 for a building engine
  WORD reportNumber = 0;
  std::unique_ptr<PlvTemplate> t;
  std::string templateName;
  PLVRECORDPROC recordProc = nullptr;
  PLVINPUTPROC inputProc = nullptr;
  PLVNOTIFYPROC notifyProc = nullptr;
  std::string caption, line1, line2, document;   // the print dialog's texts
  std::unique_ptr<PlvRun> run;     // the view's run and its pages
  std::vector<PlvPage> pages;
  bool fEnded = false;             // the end was notified
  // A callback may destroy the windows while a run is under way: the engine is then kept until
  // the run unwinds (PlvBusy) and the run stops.
  int busy = 0;
  bool fDestroyed = false;
};

PlvEngine* PlvEngineOf(HWND hwndEngine);
// Marks an engine in use for its scope; the last one out frees an engine whose window is gone.
struct PlvBusy {
  PlvEngine* e;
  explicit PlvBusy(PlvEngine* engine) : e(engine) { e->busy++; }
  ~PlvBusy();
  PlvBusy(const PlvBusy&) = delete;
  PlvBusy& operator=(const PlvBusy&) = delete;
};
void PlvNotify(PlvEngine* e, WORD code);   // the end only once
// A run of the engine's template with its callbacks; messages about bad values go to hwndOwner.
std::unique_ptr<PlvRun> PlvEngineNewRun(PlvEngine* e, HWND hwndOwner);
// Lays out the whole report for a view; the pages stay in e->pages.
void PlvEngineLayoutAll(PlvEngine* e);
LRESULT PlvEngineWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT PlvReportWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Printing. The page range is 1-based and inclusive; the result is a PLV_PRINT_* code.
struct PlvPrintJob {
  HWND hwndOwner = 0;
  int first = 1, last = 0x7FFF, copies = 1;
  std::string output;              // "" : the printer's choice of file
};
WORD PlvPrint(PlvEngine* e, const PlvPrintJob& job);
WORD PlvPrintToFile(PlvEngine* e, const PlvPrintJob& job, WORD format);
// Shows a message box of the engine's own texts: the string's %s marks take the arguments.
void PlvMessage(HWND hwndOwner, UINT idText, const std::string& arg, const std::string& arg2 = "");
std::string PlvString(UINT id);

// String ids of the library's bundle.
enum : UINT {
  IDS_PLV_CAPTION = 29100,      // "Report"
  IDS_PLV_DAMAGED = 29101,      // "The report template %s cannot be read: %s."
  IDS_PLV_NOFILE = 29102,       // "Cannot open the report template %s."
  IDS_PLV_BADVALUE = 29103,     // "Report input %s sent a value that does not fit its type; it is left empty."
  IDS_PLV_PRINTING = 29104,     // "Printing"
  IDS_PLV_PRINTLINE = 29105,    // "Printing the report"
  IDS_PLV_PAGEOF = 29107,       // "Page %d of %d"
  IDS_PLV_BADPAGE = 29108,      // "There is no page %s."
  IDS_PLV_OBJECT = 29109,       // "(object)"
  };
// Controls of the library's dialogs.
enum : int { IDC_PLV_LINE1 = 101, IDC_PLV_LINE2 = 102, IDC_PLV_DOCUMENT = 103,
             IDC_PLV_PAGE = 104 };
