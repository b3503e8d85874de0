// The evaluation built-ins (see strings.h): language text compiled and evaluated at run time in a
// saved interpreter context, and the contexts themselves.
//
// A context string is 36 bytes: the statement item (long, offset 0), the window item (long, 4),
// hWndItem (word, 8), hWndForm (word, 10), hWndMDI (word, 12), wParam (word, 14), lParam (long,
// 16), the SQL context item (long, 20), and zeros. It holds no data addresses: the form window's
// variables are found again from hWndForm when the context is loaded, so a context that outlives
// its window gives an error rather than reading freed variables.
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builtins/args.h"
#include "builtins/strings.h"
#include "compiler/binder.h"
#include "compiler/compiler.h"
#include "compiler/datatypes.h"
#include "compiler/emit.h"
#include "compiler/lexer.h"
#include "compiler/parser.h"
#include "compiler/scope.h"
#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "runtime/eval.h"
#include "runtime/exec.h"
#include "runtime/strheap.h"

namespace {

constexpr LONG kContextSize = 36;
enum : int { ctxStatement = 0, ctxWindowItem = 4, ctxItem = 8, ctxForm = 10, ctxMdi = 12,
             ctxWParam = 14, ctxLParam = 16, ctxSqlContext = 20 };
enum : LONG { EVAL_Error = 0, EVAL_Number = 1, EVAL_String = 2, EVAL_Date = 3, EVAL_Handle = 4,
              EVAL_Template = 5, EVAL_NoValue = 10, EVAL_Set = 99, EVAL_If = 100 };

// The context when the debugger last stopped; all zeros until it does.
BYTE g_breakContext[kContextSize] = {};

// A String argument's bytes (its NUL included), its reference released.
std::string TakeBytes(HSTRING h) {
  LONG size = 0;
  const char* p = HSLock(h, &size);
  std::string bytes = p && size > 0 ? std::string(p, (size_t)size) : "";
  if (p) HSUnlock(h);
  if (h) HSRelease(h);
  return bytes;
}

void SaveContext(BYTE* out) {
  RunContextFrame f{};
  RunSaveContext(&f);
  memset(out, 0, kContextSize);
  SetDword(out, ctxStatement, f.statement);
  SetDword(out, ctxWindowItem, f.windowItem);
  SetWord(out, ctxItem, f.hWndItem);
  SetWord(out, ctxForm, f.hWndForm);
  SetWord(out, ctxMdi, f.hWndMDI);
  SetWord(out, ctxWParam, f.wParam);
  SetDword(out, ctxLParam, (DWORD)f.lParam);
  SetDword(out, ctxSqlContext, f.sqlContext);
}
// Loads the registers from a context; a form window whose variables cannot be found is 3621.
void LoadContext(const BYTE* in) {
  RunContextFrame f{};
  RunSaveContext(&f);
  f.statement = GetDword(in, ctxStatement);
  f.windowItem = GetDword(in, ctxWindowItem);
  f.hWndItem = GetWord(in, ctxItem);
  f.hWndForm = GetWord(in, ctxForm);
  f.hWndMDI = GetWord(in, ctxMdi);
  f.wParam = GetWord(in, ctxWParam);
  f.lParam = (LONG)GetDword(in, ctxLParam);
  f.sqlContext = GetDword(in, ctxSqlContext);
  f.form = nullptr;
  f.object = nullptr;
  f.outer = nullptr;
  f.sql = nullptr;
  RunRestoreContext(&f);
  if (f.hWndForm) RunRegs().form = RunWindowVariables(f.hWndForm);
}

// "SET " and "IF " begin assignments and conditions, in any case.
bool Begins(const std::string& text, const char* word) {
  size_t n = strlen(word);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; i++)
    if (toupper((unsigned char)text[i]) != word[i]) return false;
  return true;
}

// Compiles text in the scope of item: the code block, and the kind of result. A String
// expression is compiled as its assignment to the pseudo-variable at offset 0 of the SQL
// register, so that the value is stored with its reference as any assignment stores it.
int Compile(const std::string& text, HITEM scope, std::vector<BYTE>* code, LONG* kind, BYTE* cls) {
  std::string body = text;
  int start = LEX_START_EXPRESSION;
  bool truth = false;
  *kind = 0;
  if (Begins(text, "SET ")) {
    body = text.substr(4);
    start = LEX_START_SET;
    *kind = EVAL_Set;
  } else if (Begins(text, "IF ")) {
    body = text.substr(3);
    truth = true;
    *kind = EVAL_If;
  }
  return CmpCatch([&] {
    SymSetContextItem(scope);
    CmpNoteCurrentItem(scope);
    HGLOBAL tree = PrsParseTextForItem(body.c_str(), start, scope);
    tree = CmpBindParseTree(tree, cls, truth ? TRUE : FALSE);
    if (*kind == 0 && *cls == RDC_STRING) {
      CmpSetSqlPseudoVariable(TRUE, 0, *cls);
      BYTE unused = 0;
      tree = PrsParseTextForItem(("__B = " + body).c_str(), LEX_START_SET, scope);
      tree = CmpBindParseTree(tree, &unused, FALSE);
    }
    const BYTE* block = EmitGenerateCode(tree) ? CmpTreeArea() : nullptr;
    if (!block) CmpThrow(3301);
    code->assign(block, block + GetWord(block, 3));
  });
}

// Evaluates an expression and hands its value to the Receive variable of its class; the result
// code. A String comes through its assignment to the pseudo-variable, whose reference moves into
// the variable.
LONG Deliver(const std::vector<BYTE>& code, BYTE cls, BYTE* number, HSTRING* string, BYTE* date,
             BYTE* window) {
  if (cls == RDC_STRING) {
    BYTE value[NUM_SIZE] = {};
    RunRegisters& regs = RunRegs();
    BYTE* saved = regs.sql;
    regs.sql = value;
    int failure = RunCatch([&] { RunEvalExpression(code.data(), FALSE); });
    regs.sql = saved;
    if (failure) RunThrow(failure);
    if (KorVar(string)) HSRelease(KorVar(string));
    KorSetVar(string, GetDword(value, 0));
    return EVAL_String;
  }
  if (cls == RDC_NONE) {
    RunEvalExpression(code.data(), FALSE);
    return EVAL_NoValue;
  }
  const BYTE* v = RunEvalBlockValue(code.data());
  switch (cls) {
    case RDC_NUMBER: memcpy(number, v, NUM_SIZE); return EVAL_Number;
    case RDC_DATETIME: memcpy(date, v, NUM_SIZE); return EVAL_Date;
    case RDC_HANDLE: SetWord(window, 0, GetWord(v, 0)); return EVAL_Handle;
    case RDC_TEMPLATE: NumFromULong(number, GetDword(v, 0)); return EVAL_Template;
    default: return EVAL_NoValue;
  }
}

// Compiles and evaluates text with the registers that load sets; the result kind, with the
// error number and position of a failure.
LONG EvaluateText(std::string text, const std::function<void()>& load, BOOL inhibit, BYTE* error,
                  BYTE* position, BYTE* number, HSTRING* string, BYTE* date, BYTE* window) {
  BOOL wasInhibited = RunErrorsInhibited();
  RunPushContext();
  RunSetInhibitErrors(inhibit ? TRUE : FALSE);
  CmpSetReportsQuiet(inhibit ? TRUE : FALSE);
  LONG kind = 0, code = EVAL_Error;
  int failure = 0;
  bool compileFailed = false;
  std::vector<BYTE> block;
  failure = RunCatch([&] {
    load();
    BYTE cls = 0;
    int compiled = Compile(text, RunStatementItem(), &block, &kind, &cls);
    if (compiled) {
      compileFailed = true;
      RunThrow(compiled);
    }
    if (kind == EVAL_If) {
      NumFromLong(number, RunEvalExpression(block.data(), TRUE));
      code = EVAL_If;
    } else if (kind == EVAL_Set) {
      RunEvalExpression(block.data(), FALSE);
      code = EVAL_Set;
    } else {
      code = Deliver(block, cls, number, string, date, window);
    }
  });
  if (failure) {
    code = EVAL_Error;
    NumFromLong(error, failure);
    LONG at = compileFailed ? CmpLastReportPosition() - 1 : 0;
    if (compileFailed && kind == EVAL_Set) at += 4;
    if (compileFailed && kind == EVAL_If) at += 3;
    NumFromLong(position, at < 0 ? 0 : at);
  }
  CmpSetReportsQuiet(FALSE);
  RunSetInhibitErrors(wasInhibited);
  RunPopContext();
  return code;
}

BYTE* KorCompileAndEvaluate(HSTRING textArg, BYTE* error, BYTE* position, BYTE* number,
                            HSTRING* string, BYTE* date, BYTE* window, WORD inhibit,
                            HSTRING contextArg, BYTE* r) {
  std::string text = TakeBytes(textArg), context = TakeBytes(contextArg);
  if (!text.empty()) text.pop_back();   // the NUL
  // Only a whole context, as KorContextCurrent and KorContextBreak make it, is loaded.
  if ((LONG)context.size() != kContextSize) return KorNumberResult(r, EVAL_Error);
  LONG code = EvaluateText(text, [&] { LoadContext((const BYTE*)context.data()); }, inhibit, error,
                           position, number, string, date, window);
  return KorNumberResult(r, code);
}

HSTRING KorContextCurrent() {
  BYTE ctx[kContextSize];
  SaveContext(ctx);
  return KorNewBytes(ctx, kContextSize);
}
HSTRING KorContextBreak() { return KorNewBytes(g_breakContext, kContextSize); }

}  // namespace

void KorNoteBreakContext() { SaveContext(g_breakContext); }

LONG KorEvaluateInFrame(const char* text, const RunContextFrame* frame, BOOL watch, KorEvalOutcome* out) {
  *out = KorEvalOutcome{};
  BYTE error[NUM_SIZE] = {}, position[NUM_SIZE] = {}, window[2] = {};
  HSTRING string = 0;
  // The frame holds the registers as they were; the form's variables are found again from its
  // window, which may have gone since.
  out->kind = EvaluateText(text ? text : "", [&] {
    RunRestoreContext(frame);
    if (frame->hWndForm && !frame->form) RunRegs().form = RunWindowVariables(frame->hWndForm);
  }, watch, error, position, out->number, &string, out->date, window);
  out->error = NumToLong(error);
  out->position = NumToLong(position);
  out->string = string;
  out->handle = GetWord(window, 0);
  if (out->kind != EVAL_String && string) {
    HSRelease(string);
    out->string = 0;
  }
  return out->kind;
}

void KorFillEvaluationBuiltins(FARPROC* t) {
  t[169 - 1] = KrnProc(&KorCompileAndEvaluate);
  t[171 - 1] = KrnProc(&KorContextBreak);
  t[172 - 1] = KrnProc(&KorContextCurrent);
}
