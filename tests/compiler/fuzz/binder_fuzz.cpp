// Fuzz target: any bytes as the text of a statement in a function of a form, bound against a
// small application (globals, two forms, a table, a function, the built-ins). The first byte
// picks the sentence kind. Every bind must end in a tree inside the tree area or in a
// reported message, never read or write outside the work areas.
#include <cstring>
#include <string>

#include "compiler/binder.h"
#include "compiler/scope.h"
#include "compiler/symtab.h"
#include "compiler/syscat.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/tree.h"
#include "runtime/format.h"
#include "runtime/strheap.h"
#include "shell/msgbox.h"

namespace {

int QuietBox(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

const CmpLiteralHooks kHooks = {FmtParseDateLiteral, HSCreate, HSAddRef, HSAssign, HSRelease};

HITEM Insert(HITEM parent, WORD type, const char* text) {
  HITEM item = OutlInsertItem(parent, OutlGetLastChildRaw(parent), type, nullptr, TRUE, TRUE, FALSE);
  if (item && *text) AttrSetValueText(item, ATTR_OWN, text, 0, FALSE);
  return item;
}

void Declare(HITEM item, HITEM scope, BYTE storage) {
  SymSetDeclareContext(scope, storage, FALSE);
  SymDeclareOutlineItem(item);
}

// The application, declared and frozen; the statement the texts are bound in.
HITEM Build() {
  if (!ItypLoad() || !SymLoadSystemTables(0)) return 0;
  DocSetCurrent(DocNew(0, TRUE, FALSE));
  HITEM app = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
  HITEM globals = OutlFindChild(app, ITYP_Globals, FALSE);
  HITEM variables = OutlFindChild(globals, ITYP_Variables, FALSE);
  if (!SymLoadSystemSymbols()) return 0;
  HITEM form = Insert(app, ITYP_FormWindow, "frmMain");
  HITEM other = Insert(app, ITYP_FormWindow, "frmOther");
  HITEM table = Insert(app, ITYP_TableWindow, "tblMain");
  HITEM fn = Insert(OutlFindChild(form, ITYP_WindowFunctions, FALSE), ITYP_IntFunName, "fnGo");
  Insert(OutlFindChild(fn, ITYP_IntParameters, FALSE), ITYP_RetStringVar, "sOut");
  for (auto [type, text] : std::initializer_list<std::pair<WORD, const char*>>{
           {ITYP_NumberVar, "nG"}, {ITYP_StringVar, "sG"}, {ITYP_DateTimeVar, "dtG"},
           {ITYP_WindowVar, "hG"}, {ITYP_NumberVar, "aN[*]"}, {ITYP_BooleanVar, "bG"}})
    Declare(Insert(variables, type, text), 0, 4);
  Declare(Insert(OutlFindChild(form, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nW"), form, 3);
  Declare(Insert(OutlFindChild(other, ITYP_FormVariables, FALSE), ITYP_NumberVar, "nOther"), other, 3);
  Declare(Insert(OutlFindChild(form, ITYP_FormContents, FALSE), ITYP_Field, "dfName"), form, 3);
  Declare(Insert(OutlFindChild(table, ITYP_TableContents, FALSE), ITYP_TableColumn, "colA"), table, 3);
  Declare(Insert(OutlFindChild(fn, ITYP_IntLocals, FALSE), ITYP_NumberVar, "nL"), fn, 1);
  Insert(OutlFindChild(other, ITYP_WindowParameters, FALSE), ITYP_RetNumberVar, "nBack");
  Declare(fn, form, 3);
  for (HITEM w : {form, other, table}) Declare(w, 0, 4);
  if (!SymFreezeTable()) return 0;
  return Insert(OutlFindChild(fn, ITYP_DoActions, FALSE), ITYP_SetStmt, "x");
}

// Walks the bound tree, checking that every offset stays inside the used part.
void Check(WORD offset, int depth) {
  if (!offset || depth > 200) return;
  if (offset < thSize || offset >= CmpTreeUsed()) __builtin_trap();
  const BYTE* n = PrsNodePtr(offset);
  if (GetWord(n, pnValueOffset) && GetWord(n, pnValueOffset) + GetByte(n, pnValueSize) > CmpTreeUsed())
    __builtin_trap();
  if (GetByte(n, pnKind) == PNK_OPERATOR)
    for (int i = 0; i < GetByte(n, pnChildCount); i++) Check(GetWord(n, pnChildren + 2 * i), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HITEM place = [] {
    MsgSetBoxProc(QuietBox);
    HSInitHeaps();
    CmpSetLiteralHooks(&kHooks);
    return CmpAllocWorkAreas() ? Build() : 0;
  }();
  if (!place || size == 0) return 0;
  int start = LEX_START_CALL + data[0] % 4;   // call, expression, return, set
  std::string text((const char*)data + 1, size - 1);
  text = text.c_str();
  SymSetContextItem(place);
  CmpNoteCurrentItem(place);
  CmpSetBindSettings(data[0] & 0x10, data[0] & 0x20);
  int code = CmpCatch([&] {
    HGLOBAL tree = PrsParseText(text.c_str(), start);
    CmpBindParseTree(tree, nullptr, (data[0] & 0x40) != 0);
  });
  if (code == 0) Check(GetWord(CmpTreeArea(), thRoot), 0);
  HSCreateRunHeaps();
  return 0;
}
