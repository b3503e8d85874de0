// The compiler driver (see driver.h): the passes over the current outline in their order, the
// layout of every variable, the symbol table, constants, message numbers and statements.
#include "compiler/driver.h"

#include <cstring>
#include <string>
#include <vector>

#include "compiler/binder.h"
#include "compiler/clsmodel.h"
#include "compiler/clsname.h"
#include "compiler/ctlids.h"
#include "compiler/datatypes.h"
#include "compiler/emit.h"
#include "compiler/parser.h"
#include "compiler/scope.h"
#include "compiler/symtab.h"
#include "compiler/syscat.h"
#include "outline/attr.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/notify.h"
#include "outline/restable.h"
#include "outline/select.h"
#include "outline/tree.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "shell/msgbox.h"

namespace {

// The IDS_ values go to the error reports and message boxes, the ST_ values to Status for the
// progress display.
enum : UINT {
  IDS_NOMEM_ITEMDATA = 2112, IDS_BAD_CLASS = 2060, IDS_NOT_CONSTANT = 3107, IDS_BAD_BREAK = 3108,
  IDS_NEED_CONSTANT = 3118, IDS_DUPLICATE = 3119, IDS_ILLEGAL = 3120, IDS_NO_EQUAL = 3114,
  IDS_ELSE_ALONE = 3124, IDS_DUPLICATE_ON = 3125, IDS_VARIABLES = 3170, IDS_CLASSES = 3176,
  IDS_NOMEM_CODE = 3301, IDS_NO_RESOURCE = 3151, IDS_RES_FORMAT = 3634, IDS_NO_ICON_FILE = 3201,
  IDS_BAD_ICON_FILE = 3202,
  ST_COMPILING = 3501, ST_CODE = 3502, ST_APP_ACTIONS = 3503, ST_CONSTANTS = 3504,
  ST_FINISHED = 3505, ST_FIELDS = 3506, ST_FUNCTIONS = 3507, ST_CLASS_ACTIONS = 3508,
  ST_MESSAGES = 3509, ST_SYMBOLS = 3510, ST_VARIABLES = 3511, ST_WINDOW_ACTIONS = 3512,
  ST_RESOURCES = 3539, ST_CLASS_MESSAGES = 3540, ST_NAMED_MENUS = 3631,
};

// The hooks may be null, as a whole or one by one, and a caller must test both before a call.
// Without a hook its step is left out and the compile goes on.
const CmpDriverHooks* g_hooks;
const CmpRunHooks* g_run;
BOOL (*g_loadPicture)(HITEM item);
char g_resourceText[WSPRINTF_MAX];   // the resource layer's last report while files are loaded
// Set by Pump when the progress hook asks to stop. The passes then return FALSE just as they do
// after an error, and this flag keeps the final memory or variables message from being shown for
// it.
bool g_cancelled;

// ---- small helpers ----------------------------------------------------------------------------

HITEM Child(HITEM item, WORD type) { return item ? OutlFindChild(item, type, FALSE) : 0; }
HITEM App() { return Child(OutlDocRoot(), ITYP_Application); }
HITEM Globals() { return Child(App(), ITYP_Globals); }

// Gives a copy, or an empty string when the item has no value text, so callers need not tell the
// two apart.
std::string Text(HITEM item) {
  WORD len = 0;
  const char* t = AttrGetItemValueText(item, ATTR_OWN, FALSE, &len);
  return t ? std::string(t, len) : std::string();
}

// The text of a statement of the type, in a buffer kept from one statement to the next: a text
// value is read from its entry (as the value-text call reads it), no text value through that call.
const std::string& StatementText(HITEM item, WORD type) {
  // The reference returned is good until the next call. CompileStatement is done with it before
  // CompileStatements goes down into the children, so the recursion may overwrite it.
  static std::string text;
  WORD len = 0;
  const BYTE* p = ItypOwnValueTag(type) == ATAG_TEXT ? AttrFind(item, ATAG_TEXT, &len) : nullptr;
  // The entry's length may count bytes past the end of the text, so the copy stops at the first
  // zero byte and at the latest at len.
  if (p) text.assign((const char*)p, strnlen((const char*)p, len));
  else text = Text(item);
  return text;
}

BOOL SetWordAttr(HITEM item, BYTE tag, WORD value) {
  BYTE b[2];
  SetWord(b, 0, value);
  return AttrSet(item, tag, b, 2);
}

// Called between items by the passes. FALSE must be handed up at once, as it is the way a cancel
// leaves the nested loops.
BOOL Pump() {
  if (g_hooks && g_hooks->progressPump && !g_hooks->progressPump()) {
    g_cancelled = true;
    return FALSE;
  }
  return TRUE;
}

void Status(UINT id) {
  if (g_hooks && g_hooks->progressStatus) g_hooks->progressStatus(id);
}

// The window items of a list (the application's, an MDI window's contents).
std::vector<HITEM> Windows(HITEM list) {
  // The handles are gathered first, so the caller's loop does not depend on sibling links while it
  // works on the windows.
  std::vector<HITEM> out;
  for (HITEM c = OutlGetFirstChild(list); c; c = OutlGetNextSibling(c))
    if (ItypIsWindowKind(OutlItemType(c))) out.push_back(c);
  return out;
}

std::vector<HITEM> Classes() {
  std::vector<HITEM> out;
  // The callback is a plain function without captures, so the vector travels through the context
  // pointer.
  ClsForEachClass([](HITEM cls, void* ctx) {
    ((std::vector<HITEM>*)ctx)->push_back(cls);
    return TRUE;
  }, &out);
  return out;
}

// ---- the variables pass -----------------------------------------------------------------------

// A declaration in a variable list (not a comment line); every variable kind has a data class.
bool IsVariable(HITEM item) {
  WORD t = OutlItemType(item);
  return !OutlIsSkippedLine(item) && (t == ITYP_ClsObjFunction || CmpTypeDataClass(t, nullptr) != RDC_NONE);
}

// The kinds a statement pass compiles (and marks compiled).
bool IsStatementKind(WORD t) {
  // Else is left out: it has no expression and is not marked compiled, so an incremental compile
  // runs CompileStatement on it again and checks afresh that it follows an If or Else If.
  return t == ITYP_BreakStmt || t == ITYP_CheckWhen || t == ITYP_EnableWhen || t == ITYP_ElseIfStmt ||
         t == ITYP_IfStmt || t == ITYP_WhileStmt || t == ITYP_FunctionCall || t == ITYP_JumpCase ||
         t == ITYP_JumpStmt || t == ITYP_ReturnStmt || t == ITYP_SetStmt;
}

// Lays out one variable at *at: its bounds, offset and element size written, its descriptor
// appended when describe is set.
BOOL LayoutVariable(HITEM var, DWORD* at, bool describe, bool windowParameter) {
  CmpNoteCurrentItem(var);
  WORD element = 0, slot = 0;
  if (!ClsVariableSize(var, &element, &slot)) return FALSE;
  LONG lower = 0, upper = 0;
  // Whether the variable is an array is read from its text, as in a name followed by [1:5]. The
  // two bounds are kept as longs, the lower at byte 0 and the upper at byte 4.
  BOOL array = CmpParseArrayBounds(Text(var).c_str(), &lower, &upper);
  if (array) {
    BYTE b[8];
    SetDword(b, 0, (DWORD)lower);
    SetDword(b, 4, (DWORD)upper);
    if (!AttrSet(var, ATAG_ARRAYBOUNDS, b, 8)) return CmpReportError(var, 0, IDS_NOMEM_ITEMDATA);
  } else if (AttrHasTag(var, ATAG_ARRAYBOUNDS)) {
    // Bounds left from an earlier compile must go, because CmpItemIsArray and CmpDescribeVariable
    // take the mere presence of the tag as the sign of an array.
    AttrRemoveTagInDoc(DocGetCurrent(), var, ATAG_ARRAYBOUNDS);
  }
  // The offset is the position before this variable's size is added. Both values must be stored
  // before the description below, which reads them back from the item.
  if (!SetWordAttr(var, ATAG_VAROFFSET, (WORD)*at) || !SetWordAttr(var, ATAG_INT, element))
    return CmpReportError(var, 0, IDS_NOMEM_ITEMDATA);
  if (describe) {
    // A single object has no descriptor of its own: its class's instance variables are described
    // one by one from the object's offset. An array of objects gets one descriptor like other
    // arrays.
    HITEM cls = OutlItemType(var) == ITYP_ClsObjFunction ? ClsGetItemClass(var, TRUE) : 0;
    if (cls && !array) {
      if (!ClsCollectInstanceVars(cls, (WORD)*at)) return CmpReportError(var, 0, IDS_NOMEM_ITEMDATA);
    } else {
      BYTE d[18];
      WORD len = 0;
      if (!CmpDescribeVariable(var, 0, d, &len) || !CmpAppendVarDescriptor(d, len))
        return CmpReportError(var, 0, IDS_NOMEM_ITEMDATA);
    }
  }
  // The space taken differs from the element size stored above. A receive parameter of a window
  // takes 4 bytes, array or not, and another array takes 2 for its handle. From offset 2, a plain
  // variable of 13 bytes moves the position to 15 and an array of such elements then to 17.
  WORD size = windowParameter && CmpIsReceiveType(OutlItemType(var)) ? 4 : array ? 2 : element;
  *at += size;
  // The position is a DWORD so that it can pass the 16-bit range without wrapping and be refused
  // here. The highest end accepted is 0xFFFE.
  return *at < 0xFFFF;
}

// The variables of a container from *at; the container's VAROFFSET gets the size it describes.
BOOL LayoutList(HITEM list, DWORD* at, bool describe, bool windowParameters) {
  // A container that is absent takes no space and is no error.
  if (!list) return TRUE;
  DWORD start = *at;
  for (HITEM v = OutlGetFirstChild(list); v; v = OutlGetNextSibling(v))
    if (IsVariable(v) && !LayoutVariable(v, at, describe, windowParameters)) return FALSE;
  // On a container VAROFFSET means a size, not a place: a list laid out from 2 to 17 stores 15.
  // CompileFunctions later reads the sizes of locals and parameters from here.
  return SetWordAttr(list, ATAG_VAROFFSET, (WORD)(*at - start));
}

BOOL LayoutFunctions(HITEM functions, DWORD* globalAt) {
  for (HITEM f = OutlGetFirstChild(functions); f; f = OutlGetNextSibling(f)) {
    if (OutlItemType(f) != ITYP_IntFunName) continue;
    // Locals and parameters are two separate blocks, both starting at 0 for each function. Static
    // variables continue the global block through the shared counter instead, and of the three
    // they alone get descriptors.
    DWORD locals = 0, params = 0;
    if (!LayoutList(Child(f, ITYP_IntLocals), &locals, false, false) ||
        !LayoutList(Child(f, ITYP_IntParameters), &params, false, false) ||
        !LayoutList(Child(f, ITYP_StaticVars), globalAt, true, false))
      return FALSE;
  }
  return TRUE;
}

BOOL LayoutWindow(HITEM window, DWORD* globalAt) {
  // Positions in a window's block start at 2, so no variable in it has offset 0, which
  // CmpItemVarOffset also returns for an item without the attribute.
  DWORD at = 2;
  WORD type = OutlItemType(window);
  // The data of the window's class comes first, so with a class of 20 bytes the window's next data
  // starts at 22.
  if (HITEM cls = ClsGetItemClass(window, FALSE)) {
    WORD size = 0;
    if (!ClsClassDataSize(cls, &size)) return FALSE;
    at += size;
  }
  // Class-based controls keep their class data in the window's block, at their VAROFFSET.
  HITEM contents = Child(window, ItypChildListType(type));
  for (HITEM c = OutlGetFirstChild(contents); c; c = OutlGetNextSibling(c)) {
    WORD ct = OutlItemType(c);
    if (ItypIsWindowKind(ct)) {
      // A child window has a block of its own, counted from 2 in its own call, and adds nothing to
      // the parent's size. The global counter is passed on because its functions' static variables
      // belong to the one global block.
      if (!LayoutWindow(c, globalAt)) return FALSE;
      continue;
    }
    // A functional-class object (or an array of them) is laid out as a variable: its class's
    // data, or the 2-byte handle of an array with its bounds.
    if (ct == ITYP_ClsObjFunction) {
      if (IsVariable(c) && !LayoutVariable(c, &at, false, false)) return FALSE;
      continue;
    }
    HITEM cls = ItypIsWindowObject(ct) ? ClsGetItemClass(c, FALSE) : 0;
    if (!cls) continue;
    WORD size = 0;
    if (!ClsClassDataSize(cls, &size)) return FALSE;
    // The offset written is where the control's class data begins, so it is stored before the size
    // is added.
    if (!SetWordAttr(c, ATAG_VAROFFSET, (WORD)at)) return CmpReportError(c, 0, IDS_NOMEM_ITEMDATA);
    at += size;
  }
  // The parameters come last and are the one list laid out with the 4-byte rule for receive types.
  // The limit is tested again here because class sizes were added above without LayoutVariable's
  // check.
  if (!LayoutList(Child(window, ITYP_FormVariables), &at, false, false) ||
      !LayoutList(Child(window, ITYP_WindowParameters), &at, false, true) || at >= 0xFFFF)
    return FALSE;
  // For the window item this is the size of its whole block, with the two bytes at the start
  // counted in.
  if (!SetWordAttr(window, ATAG_VAROFFSET, (WORD)at)) return CmpReportError(window, 0, IDS_NOMEM_ITEMDATA);
  if (!LayoutFunctions(Child(window, ITYP_WindowFunctions), globalAt)) return FALSE;
  if (type == ITYP_MDIWindow)
    for (HITEM w : Windows(Child(window, ITYP_MDIContents)))
      if (!LayoutWindow(w, globalAt)) return FALSE;
  return Pump();
}

BOOL StoreVarDescTable() {
  HITEM vars = Child(Globals(), ITYP_Variables);
  if (!vars) return TRUE;
  HOUTLINE doc = DocGetCurrent();
  BYTE b[2] = {0, 0};
  // The entry of an earlier compile is used again, so a recompile replaces the table's data and
  // adds no second entry.
  WORD entry = AttrGet(vars, ATAG_RESOURCE, b, 2) ? GetWord(b, 0) : 0;
  DWORD size = 0;
  const BYTE* data = CmpVarDescData(&size);
  // The table's first word is its number of descriptors. With none, the old entry is released and
  // the attribute is set to 0 so that it does not point to a released entry.
  if (!data || GetWord(data, 0) == 0) {
    if (entry) ResRelease(doc, entry);
    return SetWordAttr(vars, ATAG_RESOURCE, 0);
  }
  if (!entry) entry = ResAddByName(doc, nullptr, 0);
  if (!entry || !ResSetData(doc, entry, data, size, FALSE)) return FALSE;
  return SetWordAttr(vars, ATAG_RESOURCE, entry);
}

BOOL VariablesPass() {
  CmpVarDescReset();
  // One counter runs through the whole pass: the global variables, then the class variables and
  // statics of the class functions, then statics of the global functions, and last those of the
  // window functions. The order of these steps therefore fixes the offsets.
  DWORD global = 2;
  if (!LayoutList(Child(Globals(), ITYP_Variables), &global, true, false)) return FALSE;
  // The global block's size is the whole Variables item's VAROFFSET; LayoutList wrote its
  // own size, so it is written again at the end.
  ClsResetDataSizes();
  for (HITEM cls : Classes()) {
    // The size is not needed at this point, but a class whose size cannot be worked out ends the
    // pass before anything is placed for it.
    WORD size = 0;
    if (!ClsClassDataSize(cls, &size) || !LayoutList(Child(cls, ITYP_ClassVars), &global, true, false) ||
        !LayoutFunctions(Child(cls, ITYP_ClassFunctions), &global))
      return FALSE;
  }
  if (!LayoutFunctions(Child(Globals(), ITYP_IntFunctions), &global)) return FALSE;
  for (HITEM w : Windows(App()))
    if (!LayoutWindow(w, &global)) return FALSE;
  // The stored size includes the two bytes before the first variable. It can be written only now,
  // as the window functions' statics were the last to enlarge the block.
  if (global >= 0xFFFF || !SetWordAttr(Child(Globals(), ITYP_Variables), ATAG_VAROFFSET, (WORD)global))
    return FALSE;
  return StoreVarDescTable();
}

// ---- the symbol table -------------------------------------------------------------------------

BOOL Declare(HITEM item, HITEM scope, BYTE storage, BOOL constantPass = FALSE) {
  // The declaring call takes no scope or storage of its own; they are set here just before it and
  // stay set until the next item replaces them.
  SymSetDeclareContext(scope, storage, constantPass);
  int r = SymDeclareOutlineItem(item);
  // The four failure codes become message ids. Another result gives 0 and counts as declared.
  UINT id = r == SYM_DUPLICATE ? IDS_DUPLICATE : r == SYM_ILLEGAL ? IDS_ILLEGAL
          : r == SYM_NO_EQUAL ? IDS_NO_EQUAL : r == SYM_CLASS_PARAMETER ? 3163u : 0u;
  if (id) {
    CmpNoteCurrentItem(item);
    return CmpReportError(item, 0, id);
  }
  return Pump();
}

BOOL DeclareList(HITEM list, HITEM scope, BYTE storage, BOOL constantPass = FALSE) {
  for (HITEM c = OutlGetFirstChild(list); c; c = OutlGetNextSibling(c))
    if (!Declare(c, scope, storage, constantPass)) return FALSE;
  return TRUE;
}

// The function's name goes into the surrounding scope, its parameters, locals and statics into the
// function's own. Statics have global storage, to match LayoutFunctions, which placed them in the
// global block, though their names belong to the function.
BOOL DeclareFunctions(HITEM functions, HITEM scope) {
  for (HITEM f = OutlGetFirstChild(functions); f; f = OutlGetNextSibling(f)) {
    if (OutlItemType(f) != ITYP_IntFunName) continue;
    if (!Declare(f, scope, SC_GLOBAL) || !DeclareList(Child(f, ITYP_IntParameters), f, SC_PARAMETER) ||
        !DeclareList(Child(f, ITYP_IntLocals), f, SC_LOCAL) || !DeclareList(Child(f, ITYP_StaticVars), f, SC_GLOBAL))
      return FALSE;
  }
  return TRUE;
}

BOOL DeclareWindow(HITEM window, HITEM scope, BYTE storage) {
  WORD type = OutlItemType(window);
  if (!Declare(window, scope, storage) || !DeclareFunctions(Child(window, ITYP_WindowFunctions), window))
    return FALSE;
  bool mdi = type == ITYP_MDIWindow;
  // The storage class of the window's variables, and further down of its tool bar items, depends
  // on whether the window is an MDI window.
  if (!DeclareList(Child(window, ITYP_FormVariables), window, mdi ? 6 : SC_WINDOW)) return FALSE;
  if (mdi) {
    for (HITEM w : Windows(Child(window, ITYP_MDIContents)))
      if (!DeclareWindow(w, window, SC_GLOBAL)) return FALSE;
  } else {
    for (HITEM c = OutlGetFirstChild(Child(window, ItypChildListType(type))); c; c = OutlGetNextSibling(c)) {
      // A child window is declared with its parent as the scope and then opens a scope itself for
      // its own children; other children are single declarations.
      if (ItypIsWindowKind(OutlItemType(c)) ? !DeclareWindow(c, window, SC_WINDOW) : !Declare(c, window, SC_WINDOW))
        return FALSE;
    }
  }
  // The bar opens no scope: its items are declared directly under the window, so they share a name
  // space with the window's children.
  if (HITEM bar = Child(window, ITYP_FormToolBar))
    if (!DeclareList(Child(bar, ItypChildListType(ITYP_FormToolBar)), window, mdi ? 7 : 8)) return FALSE;
  return DeclareList(Child(window, ITYP_WindowParameters), window, SC_WINDOW_PARAMETER);
}

BOOL BuildSymbolTable() {
  if (!SymLoadSystemSymbols()) return CmpReportError(0, 0, IDS_NOMEM_CODE);
  HITEM globals = Globals();
  HITEM constants = Child(globals, ITYP_Constants);
  // The first list that fails stops the rest through ok, in this chain and in the loops below, so
  // one declaration error is reported and not a series of them.
  BOOL ok = DeclareList(Child(constants, ITYP_SystemConstants), 0, SC_GLOBAL, TRUE) &&
            DeclareList(Child(constants, ITYP_UserConstants), 0, SC_GLOBAL, TRUE) &&
            DeclareList(Child(globals, ITYP_Variables), 0, SC_GLOBAL) &&
            DeclareList(Child(globals, ITYP_Resources), 0, SC_GLOBAL);
  for (HITEM lib = OutlGetFirstChild(Child(globals, ITYP_ExtFunctions)); ok && lib; lib = OutlGetNextSibling(lib))
    ok = DeclareList(lib, 0, SC_GLOBAL);
  ok = ok && DeclareFunctions(Child(globals, ITYP_IntFunctions), 0);
  for (HITEM cls : Classes()) {
    ok = ok && Declare(cls, 0, SC_GLOBAL) && DeclareList(Child(cls, ITYP_InstanceVars), cls, SC_INSTANCE) &&
         DeclareFunctions(Child(cls, ITYP_ClassFunctions), cls) && DeclareList(Child(cls, ITYP_ClassVars), cls, SC_GLOBAL);
  }
  for (HITEM w : Windows(App())) ok = ok && DeclareWindow(w, 0, SC_GLOBAL);
  // The failing declaration has been reported already, or the user has cancelled, so just the
  // half-built heaps are released here.
  if (!ok) {
    SymFreeBuildHeaps();
    return FALSE;
  }
  // Freezing comes after the last declaration; the passes that follow look names up in the
  // finished table.
  if (!SymFreezeTable()) return CmpReportError(0, 0, IDS_NOMEM_CODE);
  return TRUE;
}

// ---- statements -------------------------------------------------------------------------------

// Parses, binds and emits text with a start token on the current item; the code block (in the
// tree area) or 0 after an error (reported). dataClass gets the bound root's class.
// The statement list whose items' scopes are open (siblings share their scopes).
HITEM g_contextList;

const BYTE* CompileText(HITEM item, const std::string& text, int start, bool truth, BYTE* dataClass,
                        HITEM list = 0) {
  // Siblings see the same scopes, so setting the context is skipped while the list stays the same.
  // After nested statements the list differs and the context is set again for the next sibling.
  // Constants and message numbers pass no list, which forces it.
  if (!list || list != g_contextList) SymSetContextItem(item);
  g_contextList = list;
  CmpNoteCurrentItem(item);
  OutlNoteCompiledItem(item);
  // One reference for the catch's function, which then needs no allocation.
  struct {
    HITEM item;
    const char* text;
    int start;
    bool truth;
    BYTE* dataClass;
    const BYTE* block;
  } job = {item, text.c_str(), start, truth, dataClass, nullptr};
  // The work is done by calls that leave through an error code on failure, and CmpCatch turns that
  // into a nonzero result. The parse tree goes from the parser to the binder to the emitter, and
  // block stays null unless the last step succeeds.
  int code = CmpCatch([&job] {
    HGLOBAL tree = PrsParseTextForItem(job.text, job.start, job.item);
    BYTE cls = 0;
    tree = CmpBindParseTree(tree, &cls, job.truth);
    // The class is handed out before code is made, so a caller may rely on it only when a block
    // comes back.
    if (job.dataClass) *job.dataClass = cls;
    if (EmitGenerateCodeOrThrow(tree)) job.block = CmpTreeArea();
  });
  // The block lies in the compiler's tree area and is not a copy. Callers store or decode it
  // before they compile the next text.
  return code ? nullptr : job.block;
}

// The value of a code block that is a Number constant, as a long.
bool ConstantToLong(const BYTE* block, BYTE dataClass, LONG* value) {
  if (!block || dataClass != RDC_NUMBER) return false;
  // The word at byte 1 of a block is the offset of its root node, counted from the start of the
  // block, as is the value's offset within the node.
  const BYTE* root = block + GetWord(block, 1);
  // Opcode 0 marks a constant node. A Number expression whose root is another operation is refused
  // here, and the caller reports that a constant is needed.
  if (root[RN_OPCODE] != 0) return false;
  *value = NumToLong(block + GetWord(root, RN_VALUE));
  return true;
}

BOOL StoreCode(HITEM item, const BYTE* block) {
  WORD size = GetWord(block, 3);
  static std::vector<BYTE> code;
  // The block is read-only for this method, so the root's opcode is changed in a copy. The static
  // vector keeps its memory from one statement to the next.
  code.assign(block, block + size);
  BYTE* root = code.data() + GetWord(block, 1);
  // Just the root is changed, and just for this one conversion; the same opcode deeper in the
  // block stays as it is.
  if (root[RN_OPCODE] == OP_CNVHSTRINGHSTRING) root[RN_OPCODE] = OP_CNVUNREF;
  // The code's length is kept beside it in the INT attribute, and the caller marks the item
  // compiled only when both are stored.
  if (!AttrSet(item, ATAG_CODE, code.data(), size) || !SetWordAttr(item, ATAG_INT, size))
    return CmpReportError(item, 0, IDS_NOMEM_CODE);
  return TRUE;
}

BOOL CompileStatements(HITEM list);

BOOL CompileStatement(HITEM item, HITEM list) {
  WORD type = OutlItemType(item);
  const std::string& text = StatementText(item, type);
  int start = 0;
  bool truth = false;
  switch (type) {
    case ITYP_BreakStmt:
      // A Break has no expression to compile; its result is the link to its loop, so it bypasses
      // CompileText.
      if (!CmpResolveBreak(item)) return FALSE;
      OutlSetCompiled(item, TRUE);
      return TRUE;
    case ITYP_ElseIfStmt: case ITYP_ElseStmt: {
      // The test looks at one sibling back, which is enough for a chain: in If, Else If, Else each
      // part checks the one before it. An Else after another Else fails, since Else is not an
      // accepted predecessor.
      HITEM prev = OutlGetPrevSibling(item);
      WORD pt = prev ? OutlItemType(prev) : 0;
      if (pt != ITYP_IfStmt && pt != ITYP_ElseIfStmt) {
        CmpNoteCurrentItem(item);
        return CmpReportError(item, 0, IDS_ELSE_ALONE);
      }
      if (type == ITYP_ElseStmt) return TRUE;
      start = LEX_START_EXPRESSION;
      truth = true;
      break;
    }
    case ITYP_CheckWhen: case ITYP_EnableWhen:
      // An empty condition compiles to nothing: the entry keeps its default.
      if (text.find_first_not_of(" \t") == std::string::npos) {
        // Code from an earlier, nonempty condition has to be removed, or the emptied entry would
        // go on using it.
        AttrRemoveTagInDoc(DocGetCurrent(), item, ATAG_CODE);
        SetWordAttr(item, ATAG_INT, 0);
        OutlSetCompiled(item, TRUE);
        return TRUE;
      }
      start = LEX_START_EXPRESSION;
      truth = true;
      break;
    // A condition is bound with the truth flag set, while the Jump statements compile the same
    // kind of expression without it.
    case ITYP_IfStmt: case ITYP_WhileStmt: start = LEX_START_EXPRESSION; truth = true; break;
    case ITYP_FunctionCall: start = LEX_START_CALL; break;
    case ITYP_JumpCase: case ITYP_JumpStmt: start = LEX_START_EXPRESSION; break;
    case ITYP_ReturnStmt: start = LEX_START_RETURN; break;
    case ITYP_SetStmt: start = LEX_START_SET; break;
    // Items of other kinds have nothing to compile themselves. TRUE lets CompileStatements go on
    // to their children, where statements may follow.
    default: return TRUE;
  }
  BYTE cls = 0;
  const BYTE* block = CompileText(item, text, start, truth, &cls, list);
  if (!block) return FALSE;
  // A case keeps its value as a long in place of code: a case of 3 stores the four bytes of 3. An
  // expression that does not end as a Number constant is an error.
  if (type == ITYP_JumpCase) {
    LONG value = 0;
    if (!ConstantToLong(block, cls, &value)) return CmpReportError(item, 0, IDS_NEED_CONSTANT);
    BYTE b[4];
    SetDword(b, 0, (DWORD)value);
    if (!AttrSet(item, ATAG_LONG, b, 4)) return CmpReportError(item, 0, IDS_NOMEM_CODE);
  } else if (!StoreCode(item, block)) {
    return FALSE;
  }
  // The mark is set after all is stored, so a statement that failed is compiled again by the next
  // incremental compile.
  OutlSetCompiled(item, TRUE);
  return TRUE;
}

BOOL CompileStatements(HITEM list) {
  HITEM c = OutlGetFirstChild(list);
  if (!c) return TRUE;
  const BYTE* record = DocCurRecord();
  // Statements are skipped only when the outline has a finished earlier compile behind it. In a
  // full compile the items' own marks are ignored, since offsets and symbols may have changed.
  bool incremental = record && (GetWord(record, drOutlineFlags) & DOCF_COMPILED);
  for (; c; c = OutlGetNextSibling(c)) {
    if (!(incremental && OutlIsCompiled(c) && IsStatementKind(OutlItemType(c))))
      if (!CompileStatement(c, list)) return FALSE;
    // The children are visited even when the statement itself was skipped, because a compiled If
    // can hold a line that is not compiled yet. The order is parent first, then its children, then
    // the next sibling.
    if (!Pump() || !CompileStatements(c)) return FALSE;
  }
  return TRUE;
}

BOOL CompileFunctions(HITEM functions) {
  for (HITEM f = OutlGetFirstChild(functions); f; f = OutlGetNextSibling(f)) {
    if (OutlItemType(f) != ITYP_IntFunName) continue;
    HITEM actions = Child(f, ITYP_DoActions), params = Child(f, ITYP_IntParameters), locals = Child(f, ITYP_IntLocals);
    if (!CompileStatements(actions)) return FALSE;
    HITEM ret = OutlGetFirstChild(Child(f, ITYP_IntReturns));
    // The function's descriptor has 18 bytes: the items of its actions, parameters and locals at
    // 0, 4 and 8, the class of its return value at 12, and the sizes of locals and parameters at
    // 14 and 16.
    BYTE d[18];
    SetDword(d, 0, actions);
    SetDword(d, 4, params);
    SetDword(d, 8, locals);
    // A function that declares no return value is described with class 1, the Number class.
    SetWord(d, 12, ret ? CmpTypeDataClass(OutlItemType(ret), nullptr) : 1);
    // These are the totals that LayoutList left on the two containers, so the variables pass must
    // have run, in this compile or in the one an incremental compile builds on.
    SetWord(d, 14, CmpItemVarOffset(locals));
    SetWord(d, 16, CmpItemVarOffset(params));
    if (!AttrSet(f, ATAG_STRUCT, d, 18)) return CmpReportError(f, 0, IDS_NOMEM_CODE);
  }
  return TRUE;
}

// A window's Icon File: the whole file read into the outline's resources (3201 when it cannot be
// read, 3202 when it is no icon file: reserved word 0, type 1, at least one image).
BOOL CompileIcon(HITEM window) {
  if (!ItypHasAttrType(OutlItemType(window), ITYP_IconFile)) return TRUE;
  char file[RES_MAX_NAME + 1] = "";
  AttrGetChildText(window, ITYP_IconFile, file, sizeof file);
  if (!file[0]) return TRUE;
  CmpNoteCurrentItem(window);
  // The text is emptied first, because a text found in it after loading is what tells a failed
  // load.
  g_resourceText[0] = 0;
  // The handler is a function without captures and so writes to a file-level buffer. While it is
  // installed, reports from the resource layer are kept for this method; the previous handler is
  // put back before any return.
  ResErrorHandler previous = ResSetErrorHandler([](const char* text) { lstrcpyn(g_resourceText, text ? text : "", sizeof g_resourceText); });
  WORD entry = AttrSetResourceInDoc(0, window, ITYP_IconFile, file, RES_ICON, nullptr, 0);
  BOOL loaded = entry && ResRefresh(0, entry) && !g_resourceText[0];
  ResSetErrorHandler(previous);
  DWORD size = 0;
  BYTE* data = loaded ? ResGetData(0, entry, &size) : nullptr;
  bool icon = data && size >= 6 && GetWord(data, 0) == 0 && GetWord(data, 2) == 1 && GetWord(data, 4) > 0;
  // The data is released before an error is reported. From here on the pointer serves just to tell
  // a file that could not be read from one that is no icon.
  if (data) MemFreeHeadered(data);
  if (!data) return CmpReportError(window, 0, IDS_NO_ICON_FILE);
  if (!icon) return CmpReportError(window, 0, IDS_BAD_ICON_FILE);
  return TRUE;
}

// The picture file of a Pushbutton, Picture or Option Button, stored through the form engine.
BOOL LoadPicture(HITEM item) {
  WORD t = OutlItemType(item);
  // Without the form engine's hook the pictures are left out and the compile still succeeds.
  if (!g_loadPicture || (t != ITYP_PushButton && t != ITYP_Pict && t != ITYP_OptButton)) return TRUE;
  CmpNoteCurrentItem(item);
  return g_loadPicture(item);
}

// A window: its message actions, its children (child windows like windows), its menus, then
// its functions; an MDI window then every window of its contents.
BOOL CompileWindow(HITEM window) {
  WORD type = OutlItemType(window);
  if (!CompileStatements(Child(window, ITYP_OnActions))) return FALSE;
  for (HITEM c = OutlGetFirstChild(window); c; c = OutlGetNextSibling(c)) {
    WORD t = OutlItemType(c);
    // These three are compiled by their own steps: the actions above, the functions and the MDI
    // contents below. Compiling them here too would do the work twice, and functions would lack
    // their descriptor.
    if (t == ITYP_OnActions || t == ITYP_WindowFunctions || t == ITYP_MDIContents) continue;
    if (t == ItypChildListType(type)) {
      for (HITEM w = OutlGetFirstChild(c); w; w = OutlGetNextSibling(w)) {
        if (!LoadPicture(w)) return FALSE;
        // For a child that is no window, compilation starts with the items below it, as the child
        // itself is no statement. Its picture is loaded before that, for child windows and plain
        // children alike.
        if ((ItypIsWindowKind(OutlItemType(w)) ? !CompileWindow(w) : !CompileStatements(w)) || !Pump()) return FALSE;
      }
    } else if (!CompileStatements(c)) {
      return FALSE;
    }
  }
  // A class-based window without a menu of its own takes its class's.
  HITEM menuClass = 0;
  // This runs after the loop over the window's own parts, so a menu belonging to the window has
  // been compiled by then.
  if (ClsGetItemClass(window, FALSE) && !ClsResolveInheritedMenu(window, &menuClass)) return FALSE;
  if (!CompileIcon(window)) return FALSE;
  if (!CompileFunctions(Child(window, ITYP_WindowFunctions))) return FALSE;
  if (type == ITYP_MDIWindow)
    for (HITEM w : Windows(Child(window, ITYP_MDIContents)))
      if (!CompileWindow(w)) return FALSE;
  return TRUE;
}

// ---- resources ----------------------------------------------------------------------------------


// Every Bitmap, Icon and Cursor item's file loaded into the outline's resource table (its entry
// in the item's RESOURCE attribute); one already loaded is only marked in use. The entries no
// item marked are refreshed from their files afterwards.
BOOL CompileResources() {
  Status(ST_RESOURCES);
  HOUTLINE doc = DocGetCurrent();
  // The marks of the last compile are cleared first; at the end a missing mark then shows that no
  // item claimed the entry. The callback yields TRUE whatever the call returns, so the enumeration
  // goes through to the end.
  ResEnum(0, [](HOUTLINE, WORD h, WORD) -> BOOL { return ResSetFlag(0, h, FALSE) || TRUE; });
  ResErrorHandler previous = ResSetErrorHandler([](const char* text) { lstrcpyn(g_resourceText, text ? text : "", sizeof g_resourceText); });
  BOOL ok = TRUE;
  for (HITEM r = OutlGetFirstChild(Child(Globals(), ITYP_Resources)); r && ok; r = OutlGetNextSibling(r)) {
    WORD t = OutlItemType(r);
    if (t != ITYP_ResBitmap && t != ITYP_ResIcon && t != ITYP_ResCursor) continue;
    CmpNoteCurrentItem(r);
    BYTE b[2] = {0, 0};
    WORD entry = AttrGet(r, ATAG_RESOURCE, b, 2) ? GetWord(b, 0) : 0;
    // All three conditions are needed to keep an entry: an item that was changed, or an entry
    // without data, has to be loaded from its file again.
    if (entry && OutlIsCompiled(r) && ResGetDataLength(doc, entry)) {
      ResSetFlag(doc, entry, TRUE);
      continue;
    }
    char file[RES_MAX_NAME + 1] = "";
    if (HITEM name = Child(r, ITYP_ResFile)) AttrCopyValueText(name, ATTR_OWN, file, sizeof file);
    WORD kind = t == ITYP_ResBitmap ? RES_BITMAP : t == ITYP_ResIcon ? RES_ICON : RES_CURSOR;
    // The old entry is given back before the file is added, since the item is to hold one entry,
    // not two.
    if (entry) ResRelease(doc, entry);
    g_resourceText[0] = 0;
    // An empty file name gives no entry and so ends in the message for a missing resource.
    entry = file[0] ? ResAddByName(doc, file, kind) : 0;
    bool loaded = entry && ResRefresh(doc, entry);
    // A report from the resource layer comes first, even if the load returned an entry, because
    // its text tells the developer more than the general message.
    if (g_resourceText[0]) {
      ok = CmpReportErrorStr(r, 0, IDS_RES_FORMAT, g_resourceText);
    } else if (!loaded || !ResGetDataLength(doc, entry)) {
      ok = CmpReportError(r, 0, IDS_NO_RESOURCE);
    } else if (!SetWordAttr(r, ATAG_RESOURCE, entry)) {
      ok = CmpReportError(r, 0, IDS_NOMEM_ITEMDATA);
    } else {
      ResSetFlag(doc, entry, TRUE);
      OutlSetCompiled(r, TRUE);
    }
    // A failed load leaves no entry behind, and the attribute is set to 0 so that the next compile
    // does not take the released number for a loaded resource.
    if (!ok && entry) {
      ResRelease(doc, entry);
      SetWordAttr(r, ATAG_RESOURCE, 0);
    }
    ok = ok && Pump();
  }
  ResSetErrorHandler(previous);
  if (!ok) return FALSE;
  // The previous error handler is back by now, so reports about these entries go to it. Whether a
  // refresh succeeds does not affect the compile.
  ResEnum(0, [](HOUTLINE, WORD h, WORD) -> BOOL {
    if (!ResGetFlag(0, h)) {
      ResRefresh(0, h);
      ResSetFlag(0, h, TRUE);
    }
    return TRUE;
  });
  return TRUE;
}

BOOL CompileActions() {
  HITEM app = App(), globals = Globals();
  // Resources come first, and a failure there ends the compile before a statement is looked at.
  if (!CompileResources()) return FALSE;
  Status(ST_FUNCTIONS);
  if (!CompileFunctions(Child(globals, ITYP_IntFunctions))) return FALSE;
  if (HITEM named = Child(globals, ITYP_NamedPopupMenuList)) {
    Status(ST_NAMED_MENUS);
    if (!CompileStatements(named)) return FALSE;
  }
  Status(ST_APP_ACTIONS);
  if (!CompileStatements(Child(globals, ITYP_AppActions))) return FALSE;
  Status(ST_CLASS_ACTIONS);
  for (HITEM cls : Classes()) {
    // The functions are passed over here because they need CompileFunctions, which also writes
    // their descriptors; the other parts of a class are plain statement trees.
    for (HITEM c = OutlGetFirstChild(cls); c; c = OutlGetNextSibling(c))
      if (OutlItemType(c) != ITYP_ClassFunctions && !CompileStatements(c)) return FALSE;
    if (!CompileFunctions(Child(cls, ITYP_ClassFunctions))) return FALSE;
  }
  Status(ST_WINDOW_ACTIONS);
  for (HITEM w : Windows(app))
    if (!CompileWindow(w)) return FALSE;
  return TRUE;
}

// ---- constants and message numbers -------------------------------------------------------------

// The value of a constant's block: through the run time's evaluator when one is installed, else
// only a constant node's value.
BOOL (*g_constantEvaluator)(const BYTE* block, BYTE dataClass, BYTE* value) = nullptr;

bool ConstantValue(const BYTE* block, BYTE dataClass, int size, BYTE* value) {
  if (g_constantEvaluator) return g_constantEvaluator(block, dataClass, value);
  const BYTE* root = block + GetWord(block, 1);
  // Without an evaluator nothing is computed, so a root that is still an operation has no value to
  // give.
  if (root[RN_OPCODE] != 0) return false;
  const BYTE* v = block + GetWord(root, RN_VALUE);
  // The word at byte 3 is the block's length. A value that would reach past it is refused before
  // the copy.
  if (v + size > block + GetWord(block, 3)) return false;
  memcpy(value, v, (size_t)size);
  return true;
}

BOOL CompileConstants() {
  HITEM constants = Child(Globals(), ITYP_Constants);
  for (WORD group : {(WORD)ITYP_SystemConstants, (WORD)ITYP_UserConstants}) {
    for (HITEM c = OutlGetFirstChild(Child(constants, group)); c; c = OutlGetNextSibling(c)) {
      // Comment lines and items without a data class declare no constant and are passed over.
      if (OutlIsSkippedLine(c) || !CmpTypeDataClass(OutlItemType(c), nullptr)) continue;
      BYTE cls = 0;
      const BYTE* block = CompileText(c, Text(c), LEX_START_CONSTANT, false, &cls);
      if (!block) return FALSE;
      BYTE value[13];
      // The slot size follows from the class of the compiled expression, not from the declared
      // type. It must fit the 13-byte buffer, which is why it is tested before the value is
      // fetched.
      int size = CmpClassSlotSize(cls);
      if (size < 1 || size > 13 || !ConstantValue(block, cls, size, value))
        return CmpReportError(c, 0, IDS_NOT_CONSTANT);
      // The value goes to STRUCT and its size to INT. ClearConstants later sets that size to 0 to
      // mark the value as gone.
      if (!AttrSet(c, ATAG_STRUCT, value, (WORD)size) || !SetWordAttr(c, ATAG_INT, (WORD)size))
        return CmpReportError(c, 0, IDS_NOMEM_ITEMDATA);
      if (!Pump()) return FALSE;
    }
  }
  return TRUE;
}

BOOL CompileMessageNumbers(HITEM actions) {
  std::vector<std::pair<HITEM, WORD>> seen;
  for (HITEM on = OutlGetFirstChild(actions); on; on = OutlGetNextSibling(on)) {
    if (OutlItemType(on) != ITYP_OnMessage) continue;
    BYTE cls = 0;
    const BYTE* block = CompileText(on, Text(on), LEX_START_EXPRESSION, false, &cls);
    if (!block) return FALSE;
    LONG value = 0;
    if (!ConstantToLong(block, cls, &value)) return CmpReportError(on, 0, IDS_NEED_CONSTANT);
    // Numbers are compared as the 16-bit values that get stored. The list of seen numbers belongs
    // to one set of actions, so two windows may handle the same message.
    for (auto& s : seen)
      if (s.second == (WORD)value) return CmpReportError(on, 0, IDS_DUPLICATE_ON);
    seen.push_back({on, (WORD)value});
    if (!SetWordAttr(on, ATAG_INT, (WORD)value)) return CmpReportError(on, 0, IDS_NOMEM_CODE);
    if (!Pump()) return FALSE;
  }
  return TRUE;
}

BOOL WindowMessageNumbers(HITEM window) {
  // The end is the first item after the window's subtree, and 0 when the subtree reaches the end
  // of the outline; the loop stops in both cases.
  const HITEM end = OutlNextAfterSubtreeRaw(window);
  for (HITEM item = window; item && item != end; item = OutlNextInTreeRaw(item)) {
    // The walk finds the actions of child windows and controls too, and those of windows inside an
    // MDI window, so MessageNumbersPass need not go down into them.
    if (OutlItemType(item) == ITYP_OnActions && !CompileMessageNumbers(item)) return FALSE;
  }
  return TRUE;
}

BOOL MessageNumbersPass() {
  for (HITEM cls : Classes())
    if (!WindowMessageNumbers(cls)) return FALSE;
  if (!CompileMessageNumbers(Child(Globals(), ITYP_AppActions))) return FALSE;
  for (HITEM w : Windows(App()))
    if (!WindowMessageNumbers(w)) return FALSE;
  return TRUE;
}

// ---- class resolution -------------------------------------------------------------------------

BOOL ResolveItemClasses() {
  HITEM app = App();
  const HITEM end = app ? OutlNextAfterSubtreeRaw(app) : 0;
  for (HITEM item = app ? OutlNextInTreeRaw(app) : 0; item && item != end; item = OutlNextInTreeRaw(item)) {
    WORD type = OutlItemType(item);
    // Class definitions are left out because they are no users of a class here; ClsCheckClasses
    // has dealt with classes before this pass runs.
    if (!OutlIsClassItem(item) || ItypIsClassDef(type) || !ItypIsWindowObject(type)) continue;
    HITEM cls = ClsGetItemClass(item, TRUE);
    if (!cls) {
      CmpNoteCurrentItem(item);
      return CmpReportError(item, 0, IDS_BAD_CLASS);
    }
    // The class that was found is stored on the item, so that later passes can ask for it without
    // a new resolution.
    if (!ClsSetItemClass(item, cls)) return CmpReportError(item, 0, IDS_NOMEM_ITEMDATA);
  }
  return TRUE;
}

void ClearConstants() {
  HITEM constants = Child(Globals(), ITYP_Constants);
  for (WORD group : {(WORD)ITYP_SystemConstants, (WORD)ITYP_UserConstants})
    for (HITEM c = OutlGetFirstChild(Child(constants, group)); c; c = OutlGetNextSibling(c))
      if (AttrHasTag(c, ATAG_INT)) SetWordAttr(c, ATAG_INT, 0);
}

void SetFlags(WORD set, WORD clear) {
  // Clearing is applied last, so a bit given in both arguments ends up clear. Without a current
  // document nothing happens.
  if (BYTE* r = DocCurRecord()) SetWord(r, drOutlineFlags, (WORD)((GetWord(r, drOutlineFlags) | set) & ~clear));
}

// The way out for a compile that failed once its progress display was open. Callers pass true when
// the failure may not have been reported, which shows the memory message unless the user
// cancelled, and false when the failing step reports for itself.
BOOL Fail(bool memory) {
  SymCacheLookups(FALSE);
  if (memory && !g_cancelled) MsgErrorBox(0, IDS_NOMEM_CODE);
  SymFreeTables();
  ClearConstants();
  // The symbol tables and constants were just discarded, so an incremental compile has nothing to
  // build on. Without this flag the next compile is a full one.
  SetFlags(0, DOCF_COMPILED);
  DocSetCompileMark(FALSE);
  if (g_hooks && g_hooks->freeHeaps) g_hooks->freeHeaps();
  if (g_hooks && g_hooks->progressClose) g_hooks->progressClose();
  CmpVarDescFree();
  return FALSE;
}

}  // namespace

void CmpSetDriverHooks(const CmpDriverHooks* hooks) { g_hooks = hooks; }
void CmpSetConstantEvaluator(BOOL (*evaluate)(const BYTE* block, BYTE dataClass, BYTE* value)) {
  g_constantEvaluator = evaluate;
}
void CmpSetRunHooks(const CmpRunHooks* hooks) { g_run = hooks; }
void CmpSetPictureHook(BOOL (*loadPicture)(HITEM item)) { g_loadPicture = loadPicture; }

BOOL CmpRunApplication(WORD* statementsOnly) {
  if (statementsOnly) *statementsOnly = 0;
  BYTE* r = DocCurRecord();
  if (!r) return FALSE;
  // Read before compiling, which sets the same flag on success. The run hook is thus told whether
  // the outline was already up to date or has just been compiled.
  BOOL wasCurrent = (GetWord(r, drOutlineFlags) & DOCF_CURRENT) != 0;
  if (!wasCurrent && !CmpCompileApplication(statementsOnly)) return FALSE;
  // The descriptors have been saved as a resource of the outline by the variables pass, so the
  // working copy can go before the run.
  CmpVarDescFree();
  SymResetScopes();
  return g_run && g_run->startUserMode ? g_run->startUserMode(wasCurrent) : FALSE;
}

void CmpEndRun() {
  if (g_run && g_run->endUserMode) g_run->endUserMode();
}

DWORD CmpCompileProgressTotal() {
  BYTE* r = DocCurRecord();
  if (!r) return 0;
  DWORD count = 0;
  // The total has to match the kind of compile that follows: all items for a full one, and for an
  // incremental one just the statements that are not compiled yet.
  bool incremental = GetWord(r, drOutlineFlags) & DOCF_COMPILED;
  for (HITEM item = OutlDocRoot(); item; item = OutlNextInTreeRaw(item))
    if (!incremental || (IsStatementKind(OutlItemType(item)) && !OutlIsCompiled(item))) count++;
  if (!incremental) {
    LONG weighted = DocGetCompileProgressTotal();
    // A weighted total replaces the plain count when the document has one; zero or less means
    // there is none.
    if (weighted > 0) return (DWORD)weighted;
  }
  return count;
}

BOOL CmpCompileApplication(WORD* statementsOnly) {
  if (statementsOnly) *statementsOnly = 0;
  g_cancelled = false;
  // A list handle left from an earlier compile could equal one in this outline, and CompileText
  // would then skip setting the context.
  g_contextList = 0;
  if (!DocCurRecord() || !App()) return FALSE;
  // The edit is committed before the test below, so that a change still in the editor can count
  // when deciding whether the outline is up to date.
  if (g_hooks && g_hooks->commitPendingEdit && !g_hooks->commitPendingEdit()) return FALSE;
  if (GetWord(DocCurRecord(), drOutlineFlags) & DOCF_CURRENT) return TRUE;
  if (!CmpHaveWorkAreas()) return FALSE;
  // Up to this point a failure just returns. Once the progress display is open, failures go
  // through Fail, which closes it and releases the tables.
  if (g_hooks && g_hooks->progressOpen && !g_hooks->progressOpen(CmpCompileProgressTotal())) {
    MsgErrorBox(0, IDS_NOMEM_CODE);
    return FALSE;
  }
  Status(ST_COMPILING);
  SymResetScopes();
  *SymContext() = SymContextItems{};
  SymSetDeclareContext(0, 0, FALSE);
  // The design-time settings the binder follows.
  HITEM settings = Child(App(), ITYP_DesignOptions);
  auto setting = [&](WORD type) { return AttrGetChoiceOrDefault(Child(settings, type), ATTR_OWN) == 1; };
  CmpSetBindSettings(setting(ITYP_QualifyExtReferences), setting(ITYP_DoRuntimeExtVarChecks));
  if (!ClsCheckClasses()) return Fail(false);
  if (!ResolveItemClasses()) return Fail(true);
  // The outline was compiled before but is no longer current. Layout, symbols, constants and
  // control ids are then kept, and just message numbers, message tables, resources and uncompiled
  // statements are handled.
  bool incremental = GetWord(DocCurRecord(), drOutlineFlags) & DOCF_COMPILED;
  if (incremental) {
    if (g_hooks && g_hooks->heapsFromOutline && !g_hooks->heapsFromOutline()) return Fail(true);
    if (statementsOnly) *statementsOnly = 1;
  } else {
    if (g_hooks && g_hooks->resetHeaps && !g_hooks->resetHeaps()) return Fail(true);
    Status(ST_VARIABLES);
    // The steps of a full compile build on one another: the layout gives the variables their
    // offsets, the symbol table makes the names known, and the constants need those names to
    // compile.
    if (!VariablesPass()) {
      // A cancelled layout also returns FALSE, and it should not be shown as an error in the
      // variables.
      if (!g_cancelled) CmpReportError(0, 0, IDS_VARIABLES);
      return Fail(false);
    }
    Status(ST_SYMBOLS);
    if (!BuildSymbolTable()) return Fail(false);
    Status(ST_CONSTANTS);
    if (!CompileConstants()) return Fail(false);
    Status(ST_FIELDS);
    if (!CmpAssignAllControlIds()) return Fail(true);
    for (HITEM cls : Classes()) AttrRemoveTagInDoc(DocGetCurrent(), cls, ATAG_VIRTFUN);
  }
  Status(ST_MESSAGES);
  // The message numbers are stored before the message tables are built, and both come before the
  // statements.
  if (!MessageNumbersPass()) return Fail(false);
  Status(ST_CLASS_MESSAGES);
  if (!ClsBuildAllMessageTables()) return Fail(true);
  Status(ST_CODE);
  // The statements change neither the symbol table nor the classes: each name is looked up
  // once for the scopes of a statement list.
  SymCacheLookups(TRUE);
  BOOL compiled = CompileActions();
  SymCacheLookups(FALSE);
  // Late-bound calls are merged after all statements are compiled, when the code of every class
  // and window has been gone through.
  if (!compiled || !ClsMergeAllLateBound()) return Fail(false);
  if (g_hooks && g_hooks->bindMessageVariables && !g_hooks->bindMessageVariables()) return Fail(true);
  if (g_hooks && g_hooks->saveHeaps && !g_hooks->saveHeaps()) return Fail(true);
  Status(ST_FINISHED);
  if (g_hooks && g_hooks->setCompiledFlag) g_hooks->setCompiledFlag(TRUE);
  // Both flags are set at the very end, so a compile that stops earlier cannot leave the outline
  // marked as current.
  SetFlags(DOCF_COMPILED | DOCF_CURRENT, 0);
  DocSetCompileMark(TRUE);
  if (g_hooks && g_hooks->progressClose) g_hooks->progressClose();
  return TRUE;
}

// ---- array bounds -----------------------------------------------------------------------------

BOOL CmpParseArrayBounds(const char* text, LONG* lower, LONG* upper) {
  const char* p = text ? strchr(text, '[') : nullptr;
  if (!p) return FALSE;
  p++;
  // Both helpers move the shared position p forward, so the order of the calls below is the order
  // in which the text is read.
  auto blanks = [&] { while (*p == ' ' || *p == '\t') p++; };
  // One bound: a number or "*".
  auto bound = [&](LONG* v, bool* star) {
    blanks();
    *star = false;
    if (*p == '*') {
      p++;
      *star = true;
      return true;
    }
    bool negative = *p == '-';
    if (negative) p++;
    if (*p < '0' || *p > '9') return false;
    long long n = 0;
    while (*p >= '0' && *p <= '9') {
      n = n * 10 + (*p++ - '0');
      // Tested after every digit, so the 64-bit sum cannot overflow however long the number is.
      // 2147483647 is the largest size accepted, with or without a minus sign.
      if (n > 0x7FFFFFFF) return false;
    }
    *v = (LONG)(negative ? -n : n);
    return true;
  };
  LONG a = 0, b = 0;
  bool starA = false, starB = false;
  if (!bound(&a, &starA)) return FALSE;
  blanks();
  if (*p == ':') {
    p++;
    // Only the upper bound may be open: [1:*] is accepted and [*:5] is not.
    if (starA || !bound(&b, &starB)) return FALSE;
    blanks();
  }
  if (*p != ']') return FALSE;
  const char* colon = strchr(text, ':');
  bool two = colon && colon < p;
  // After the bracket just blanks may follow, up to the end or to a "!", which begins a remark
  // that is not examined.
  for (const char* q = p + 1; *q && *q != '!'; q++)
    if (*q != ' ' && *q != '\t') return FALSE;
  // Two bounds are taken as written, so [1:5] runs from 1 to 5. A single number is a count from 0,
  // so [5] runs from 0 to 4, and [*] starts at 0 with a dynamic upper bound.
  if (two) {
    *lower = a;
    *upper = starB ? (LONG)CMP_DYNAMIC_BOUND : b;
  } else {
    *lower = 0;
    *upper = starA ? (LONG)CMP_DYNAMIC_BOUND : a - 1;
  }
  return TRUE;
}

// ---- Break ------------------------------------------------------------------------------------

namespace {
// A loop name: at most 40 characters, the blanks at its end removed.
std::string LoopName(const std::string& text) {
  // The cut comes before the blanks are removed, so a blank left at the end by the cut goes too.
  // Both sides of the comparison pass through here, and names that differ after 40 characters
  // count as equal.
  std::string s = text.substr(0, 40);
  size_t end = s.find_last_not_of(" \t");
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}
}  // namespace

BOOL CmpResolveBreak(HITEM breakItem) {
  CmpNoteCurrentItem(breakItem);
  std::string name = LoopName(Text(breakItem));
  // The search goes outward from the Break, so the innermost match wins.
  for (HITEM a = OutlGetParent(breakItem); a; a = OutlGetParent(a)) {
    WORD t = OutlItemType(a);
    // Without a name the nearest Jump, Loop or While is left. A name is compared with Loop items
    // alone, so a named Break passes over the other two kinds on its way out.
    bool target = name.empty() ? (t == ITYP_JumpStmt || t == ITYP_LoopStmt || t == ITYP_WhileStmt)
                               : (t == ITYP_LoopStmt && LoopName(Text(a)) == name);
    if (!target) continue;
    BYTE b[4];
    // The target's item handle is stored in the LONG attribute, where a case statement keeps its
    // value.
    SetDword(b, 0, a);
    if (!AttrSet(breakItem, ATAG_LONG, b, 4)) return CmpReportError(breakItem, 0, IDS_NOMEM_CODE);
    return TRUE;
  }
  return CmpReportError(breakItem, 0, IDS_BAD_BREAK);
}

// ---- the variable-descriptor table ------------------------------------------------------------

namespace {
// The table starts with a word that counts the records. Records of 10 bytes, or 18 for arrays,
// follow without gaps in the order in which they were appended.
std::vector<BYTE> g_desc;
}

void CmpVarDescReset() { g_desc.assign(2, 0); }
// Swapping with an empty vector gives the memory back, which clearing alone would not do.
void CmpVarDescFree() { std::vector<BYTE>().swap(g_desc); }

BOOL CmpAppendVarDescriptor(const BYTE* record, WORD size) {
  // After CmpVarDescFree the count word is gone, so it is made anew before the first record.
  if (g_desc.size() < 2) CmpVarDescReset();
  // The count is a 16-bit word and would wrap to 0 after 0xFFFF records, so a further one is
  // refused, as is a table of more than 0xFFFFFF bytes.
  if (g_desc.size() + size > 0xFFFFFFu || GetWord(g_desc.data(), 0) == 0xFFFF) return FALSE;
  g_desc.insert(g_desc.end(), record, record + size);
  SetWord(g_desc.data(), 0, (WORD)(GetWord(g_desc.data(), 0) + 1));
  return TRUE;
}

const BYTE* CmpVarDescData(DWORD* size) {
  if (size) *size = (DWORD)g_desc.size();
  // Null means that there is no table at all; a table without records still has its two-byte
  // count.
  return g_desc.size() >= 2 ? g_desc.data() : nullptr;
}

BOOL CmpDescribeVariable(HITEM var, WORD base, BYTE* d, WORD* length) {
  WORD type = OutlItemType(var);
  BOOL array = AttrHasTag(var, ATAG_ARRAYBOUNDS);
  HITEM cls = type == ITYP_ClsObjFunction ? ClsGetItemClass(var, TRUE) : 0;
  BYTE b[8] = {};
  // The element size is the one LayoutVariable stored, so an item must be laid out before it is
  // described. If the attribute is missing, the zeroed buffer gives 0.
  AttrGet(var, ATAG_INT, b, 2);
  WORD element = GetWord(b, 0);
  memset(d, 0, 18);
  // The offset is relative to the block that holds the variable. For an instance variable, base is
  // the place of its object: base 20 and offset 4 give 24.
  SetWord(d, 0, (WORD)(base + CmpItemVarOffset(var)));
  SetByte(d, 2, cls ? (BYTE)RDC_OBJECT : CmpTypeDataClass(type, nullptr));
  // An array of objects whose class has no data would have elements of size 0; it is described
  // with size 1.
  SetWord(d, 3, cls && array && !element ? 1 : element);
  SetByte(d, 5, array ? 1 : 0);
  SetDword(d, 6, cls);
  *length = 10;
  if (array) {
    AttrGet(var, ATAG_ARRAYBOUNDS, b, 8);
    // The bounds follow the 10 fixed bytes in the same form as the attribute, which makes 18 in
    // all.
    memcpy(d + 10, b, 8);
    *length = 18;
  }
  return TRUE;
}

namespace {
BOOL CollectOne(HITEM var, WORD base, void*) {
  HITEM cls = OutlItemType(var) == ITYP_ClsObjFunction ? ClsGetItemClass(var, TRUE) : 0;
  // An object inside an object is opened up in turn, with its own place as the new base. With base
  // 20 and a member object at 4, a variable at 6 in that object is described at 30.
  if (cls && !AttrHasTag(var, ATAG_ARRAYBOUNDS))
    return ClsCollectInstanceVars(cls, (WORD)(base + CmpItemVarOffset(var)));
  BYTE d[18];
  WORD len = 0;
  return CmpDescribeVariable(var, base, d, &len) && CmpAppendVarDescriptor(d, len);
}
}  // namespace

BOOL ClsCollectInstanceVars(HITEM cls, WORD baseOffset) {
  // Together with CollectOne this goes down through nested objects, so the table receives plain
  // variables and arrays with their final offsets.
  return ClsForEachInstanceVar(cls, CollectOne, baseOffset, nullptr);
}
