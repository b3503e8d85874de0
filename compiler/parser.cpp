// The parser's driver and its semantic actions. The driver is the classic table-driven LALR(1)
// loop: a state stack and a value stack of CMP_STACK_DEPTH entries each (the start state plus at
// most 100 more), default reductions before any error is found, and yacc-style recovery: on an
// error the stacks are popped to the innermost state that can shift the error token; every
// error rule of the grammar reports its message at once, so the statement ends there. Success is
// the accept action, which ends the driver with the root; PrsParseText then writes the tree's
// header. (Success does not unwind: a throw per statement would cost more than the parse.)
//
// A parser value (13 bytes, as a token value) holds a node's offset in the tree area in its
// first word for nodes, the token number for operators, the Number of a number or date/time
// token, the far address of the token text for identifiers and strings, and the caller's item
// for the start token of a constant definition.
#include "compiler/parser.h"

#include <cstring>

#include "platform/vantor/number.h"
#include "platform/win/kernel/kernel.h"
#include "prs_tables.h"

namespace {

using namespace prs_tables;

constexpr UINT kErrSyntax = 3158, kErrConstant = 3002, kErrStringSpace = 3021,
               kErrNoWorkAreas = 3206;
constexpr int kValueSize = LEX_VALUE_SIZE;

WORD g_root;
BOOL g_accepted;

BYTE* Node(WORD offset) { return CmpTreeArea() + offset; }

// The text a name or string token's value points to: mostly the token buffer, which stays
// locked in place, so its far address needs no translation.
const char* TokenText(const BYTE* value) {
  FARPTR p = GetDword(value, 0);
  return p == CmpTokenBufferFar() ? (const char*)CmpTokenBuffer() : (const char*)FarToNative(p);
}

WORD NodeOf(const BYTE* value) { return GetWord(value, 0); }

void SetNodeValue(BYTE* value, WORD node) {
  memset(value, 0, kValueSize);
  SetWord(value, 0, node);
}

struct OpcodeEntry {
  int token = 0;
  BYTE checkClass = 0;
  BYTE opcode = 0;
};
constexpr OpcodeEntry kOpcodes[] = {
    {LEX_PLUS, PCC_ARITHMETIC, OPC_PLUS},        {LEX_MINUS, PCC_ARITHMETIC, OPC_SUBTRACT},
    {LEX_TIMES, PCC_ARITHMETIC, OPC_TIMES},      {LEX_DIVIDE, PCC_ARITHMETIC, OPC_DIVIDE},
    {LEX_AMPERSAND, PCC_ARITHMETIC, OPC_LOGICALAND}, {LEX_BAR, PCC_ARITHMETIC, OPC_LOGICALOR},
    {LEX_CONCAT, PCC_CONCAT, OPC_CONCAT},        {LEX_EQUAL, PCC_COMPARISON, OPC_EQN},
    {LEX_NOTEQUAL, PCC_COMPARISON, OPC_NOTEQN},  {LEX_LESS, PCC_COMPARISON, OPC_LESSN},
    {LEX_GREATER, PCC_COMPARISON, OPC_GREATERN}, {LEX_LESSEQ, PCC_COMPARISON, OPC_LESSEQN},
    {LEX_GREATEREQ, PCC_COMPARISON, OPC_GREATEREQN}, {LEX_OR, PCC_LOGICAL, OPC_OR},
    {LEX_AND, PCC_LOGICAL, OPC_AND},
};

// A constant node whose value slot of size bytes gets the value.
WORD NewConstant(const BYTE* value, BYTE size, BYTE dataClass) {
  WORD node = PrsNewNode(pnHeaderSize, PNK_EMPTY);
  WORD slot = CmpTreeAlloc(size);
  memcpy(Node(slot), value, size);
  BYTE* n = Node(node);
  SetByte(n, pnKind, PNK_CONSTANT);
  SetWord(n, pnValueOffset, slot);
  SetByte(n, pnValueSize, size);
  SetByte(n, pnDataClass, dataClass);
  return node;
}

// A new cell of an index or argument list after prev (0 for the first).
WORD NewCell(BYTE kind, WORD expression, WORD prev) {
  WORD cell = PrsNewNode(pnCellSize, kind);
  SetWord(Node(cell), pnCellExpr, expression);
  SetWord(Node(cell), pnCellFirst, prev ? GetWord(Node(prev), pnCellFirst) : cell);
  if (prev) SetWord(Node(prev), pnCellNext, cell);
  return cell;
}

WORD NewCall(WORD callee, WORD lastArgument) {
  WORD call = PrsNewNode(pnCallSize, PNK_CALL);
  SetWord(Node(call), pnCallee, callee);
  if (lastArgument) SetWord(Node(call), pnFirstArgument, GetWord(Node(lastArgument), pnCellFirst));
  return call;
}

// Runs the action of a rule over its right-hand values, which lie one after the other from v,
// into result (v itself, which holds the value of the first symbol already).
void RunAction(int action, BYTE* v) {
  BYTE* const result = v;
  auto V = [v](int i) { return v + i * kValueSize; };
  switch (action) {
    case act_accept:
      g_root = NodeOf(V(0));
      g_accepted = TRUE;
      break;
    case act_err3002:
      PrsErrorStr(kErrConstant, LexRemainingText());
    case act_err3005: PrsError(3005);
    case act_err3006: PrsError(3006);
    case act_err3007: PrsError(3007);
    case act_err3011: PrsError(3011);
    case act_err3106: PrsError(3106);
    case act_err3157: PrsError(3157);
    case act_second:
      memcpy(result, V(1), kValueSize);
      break;
    case act_assignment: {
      WORD node = PrsNewNode(pnPairSize, PNK_ASSIGNMENT);
      SetWord(Node(node), pnTarget, NodeOf(V(1)));
      SetWord(Node(node), pnExpression, NodeOf(V(3)));
      SetNodeValue(result, node);
      break;
    }
    case act_constant_definition: {
      WORD name = NodeOf(V(1));
      SetDword(Node(name), pnBoundItem, GetDword(V(0), 0));
      WORD node = PrsNewNode(pnPairSize, PNK_CONSTDEF);
      SetWord(Node(node), pnConstName, name);
      SetWord(Node(node), pnExpression, NodeOf(V(3)));
      SetNodeValue(result, node);
      break;
    }
    case act_call_statement: {
      WORD call = NodeOf(V(1));
      SetByte(Node(call), pnCallFlags, GetByte(Node(call), pnCallFlags) | PCF_STATEMENT);
      SetNodeValue(result, call);
      break;
    }
    case act_return: {
      WORD node = PrsNewOperatorNode(1, PCC_RETURN, OPC_PUTRETURNNUM);
      SetWord(Node(node), pnChildren, NodeOf(V(1)));
      SetNodeValue(result, node);
      break;
    }
    case act_binary:
      SetNodeValue(result, PrsOperatorToOpcode(NodeOf(V(0)), GetWord(V(1), 0), NodeOf(V(2))));
      break;
    case act_not: {
      WORD node = PrsNewOperatorNode(1, PCC_LOGICAL, OPC_NOT);
      SetByte(Node(node), pnKind, PNK_NOT);
      SetWord(Node(node), pnChildren, NodeOf(V(1)));
      SetNodeValue(result, node);
      break;
    }
    case act_negate: {
      WORD node = PrsNewOperatorNode(1, PCC_NEGATION, OPC_NEGATE);
      SetWord(Node(node), pnChildren, NodeOf(V(1)));
      SetNodeValue(result, node);
      break;
    }
    case act_number:
      SetNodeValue(result, NewConstant(V(0), NUM_SIZE, 1));
      break;
    case act_datetime:
      SetNodeValue(result, NewConstant(V(0), NUM_SIZE, 4));
      break;
    case act_string: {
      const char* text = TokenText(V(0));
      DWORD handle = CmpNewStringConstant(text);
      if (!handle) PrsError(kErrStringSpace);
      BYTE slot[4];
      SetDword(slot, 0, handle);
      SetNodeValue(result, NewConstant(slot, 4, 2));
      break;
    }
    case act_qualify: {
      WORD node = NodeOf(V(2));
      WORD late = GetWord(V(1), 0) == LEX_PERIOD2 ? 1 : 0;
      SetWord(Node(node), pnQualifier, NodeOf(V(0)));
      SetWord(Node(node), pnLateBound, late);
      if (GetByte(Node(node), pnKind) == PNK_PARENREF) {
        WORD inner = GetWord(Node(node), pnInner);
        BYTE kind = GetByte(Node(inner), pnKind);
        if (kind == PNK_NAME || kind == PNK_PARENREF) {
          SetWord(Node(inner), pnQualifier, NodeOf(V(0)));
          SetWord(Node(inner), pnLateBound, late);
        }
      }
      SetNodeValue(result, node);
      break;
    }
    case act_column: {
      WORD node = PrsNewNode(pnNameSize, PNK_NAME);
      SetWord(Node(node), pnNameText, NodeOf(V(2)));
      SetWord(Node(node), pnQualifier, NodeOf(V(0)));
      SetWord(Node(node), pnColumnFlag, 1);
      SetNodeValue(result, node);
      break;
    }
    case act_late_bound:
      SetWord(Node(NodeOf(V(1))), pnLateBound, 1);
      memcpy(result, V(1), kValueSize);
      break;
    case act_parenthesized: {
      WORD node = PrsNewNode(pnNameSize, PNK_PARENREF);
      SetWord(Node(node), pnInner, NodeOf(V(1)));
      SetNodeValue(result, node);
      break;
    }
    case act_name: {
      const char* text = TokenText(V(0));
      size_t len = text ? strnlen(text, LEX_NAME_MAX) : 0;
      WORD node = PrsNewNode(pnNameSize, PNK_NAME);
      WORD copy = CmpTreeAlloc((UINT)len + 1);
      if (len) memcpy(Node(copy), text, len);
      SetWord(Node(node), pnNameText, copy);
      SetNodeValue(result, node);
      break;
    }
    case act_subscript: {
      WORD node = PrsNewNode(pnSubscriptSize, PNK_SUBSCRIPT);
      SetWord(Node(node), pnArray, NodeOf(V(0)));
      SetWord(Node(node), pnFirstIndex, GetWord(Node(NodeOf(V(2))), pnCellFirst));
      SetNodeValue(result, node);
      break;
    }
    case act_first_index:
      SetNodeValue(result, NewCell(PNK_INDEX, NodeOf(V(0)), 0));
      break;
    case act_next_index:
      SetNodeValue(result, NewCell(PNK_INDEX, NodeOf(V(2)), NodeOf(V(0))));
      break;
    case act_first_argument:
      SetNodeValue(result, NewCell(PNK_ARGUMENT, NodeOf(V(0)), 0));
      break;
    case act_next_argument:
      SetNodeValue(result, NewCell(PNK_ARGUMENT, NodeOf(V(2)), NodeOf(V(0))));
      break;
    case act_call_empty:
      SetNodeValue(result, NewCall(NodeOf(V(0)), 0));
      break;
    case act_call:
      SetNodeValue(result, NewCall(NodeOf(V(0)), NodeOf(V(2))));
      break;
    default:
      break;
  }
}

// Unit chains. Most reductions of an expression go by rules of one symbol without an action
// (factor : reference, term : factor, ... expression : and_expression): they change only the
// top state, and every one of them goes to a state over the same state below. So the state
// the driver reaches after a reduction, through every such rule that follows it, is a function
// of the state below, the reduced nonterminal and the pending token; the table holds it, built
// once from the parser's tables. Column kNoToken is for no pending token: it follows only
// states that reduce without reading. A chain ends at the first state that shifts, reduces by
// another rule, fails or would need a token; the driver goes on from there as it would have.
constexpr int kNoToken = kTerminals, kUnknownToken = kTerminals + 1, kChainColumns = kTerminals + 2;
constexpr BYTE kNoState = 255;   // no goto: the driver stops
static_assert(kStates < kNoState, "chain states are bytes");
static_assert(TerminalOf(LEX_IDENT) == 2 && TerminalOf(LEX_START_CONSTANT) == LEX_START_CONSTANT - LEX_IDENT + 2,
              "the lexer's tokens are the columns from 2 on");

BOOL g_unitChains = TRUE;

// The driver's choice in state s for a column: a shift (> 0), a reduction (-rule), an error (0),
// or kNeedsToken.
constexpr int kNeedsToken = 1 << 20;
int ChoiceOf(int s, int column) {
  if (!kReads[s]) return -kDefault[s];
  if (column == kNoToken) return kNeedsToken;
  int act = column == kUnknownToken ? 0 : kAction[s][column];
  return act != 0 ? act : -kDefault[s];
}

struct UnitChainTable {
  BYTE to[kStates][kNonterminals][kChainColumns];
  // The state after a shift from a state by a terminal, through the chain that follows when
  // the shifted state reduces at once, without a token, by a one-symbol rule without an action
  // (additive_operator : PLUS, ...).
  BYTE shifted[kStates][kTerminals];
  UnitChainTable() : to(), shifted() {
    for (int below = 0; below < kStates; below++)
      for (int lhs = 0; lhs < kNonterminals; lhs++) {
        if (kGoto[below][lhs] < 0) {
          memset(to[below][lhs], kNoState, kChainColumns);
          continue;
        }
        for (int column = 0; column < kChainColumns; column++) {
          int s = kGoto[below][lhs];
          for (int steps = 0; steps < kNonterminals; steps++) {
            int choice = ChoiceOf(s, column);
            if (choice >= 0) break;   // a shift, an error or a token to read
            const Rule& r = kRuleTable[-choice];
            if (r.length != 1 || r.action != actNone || kGoto[below][r.lhs] < 0) break;
            s = kGoto[below][r.lhs];
          }
          to[below][lhs][column] = (BYTE)s;
        }
      }
    for (int from = 0; from < kStates; from++)
      for (int column = 0; column < kTerminals; column++) {
        if (kAction[from][column] <= 0) continue;
        int s = kAction[from][column] - 1;
        const int rule = kReads[s] ? 0 : kDefault[s];
        if (rule > 0) {
          const Rule& r = kRuleTable[rule];
          if (r.length == 1 && r.action == actNone && kGoto[from][r.lhs] >= 0)
            s = to[from][r.lhs][kNoToken];
        }
        shifted[from][column] = (BYTE)s;
      }
  }
};

const UnitChainTable& UnitChains() {
  static const UnitChainTable table;
  return table;
}

// The driver: returns when the sentence is accepted, or when the parse fails without an error
// rule (or the stack is full); errors with a message leave by a throw.
void PrsRunParser() {
  const UnitChainTable* chains = g_unitChains ? &UnitChains() : nullptr;
  WORD* states = CmpStateStack();
  BYTE* values = CmpValueStack();
  auto valueAt = [values](int i) { return values + i * kValueSize; };
  int top = 0;
  int state = 0;              // states[top]
  states[0] = 0;
  memset(valueAt(0), 0, kValueSize);
  int token = -1;             // the pending token, -1 none
  int terminal = -1;          // its column in the action table, -1 none
  // The pending token's value is the lexer's: nothing scans between a read and its shift.
  const BYTE* const tokenValue = LexValue();
  int recovering = 0;

  auto push = [&](int next, const BYTE* value) {
    if (top + 1 >= (int)CMP_STACK_DEPTH) return false;
    top++;
    state = next;
    states[top] = (WORD)next;
    memcpy(valueAt(top), value, kValueSize);
    return true;
  };

  for (;;) {
    int act = 0;
    if (kReads[state]) {
      if (token < 0) {
        token = LexNextToken();
        // The lexer's tokens are columns 2 on; TerminalOf maps the rest.
        const unsigned lexical = (unsigned)(token - LEX_IDENT);
        if (lexical <= (unsigned)(LEX_START_CONSTANT - LEX_IDENT)) {
          terminal = (int)lexical + 2;
        } else {
          if (token < 0) token = 0;
          terminal = TerminalOf(token);
        }
      }
      act = terminal < 0 ? 0 : kAction[state][terminal];
      if (act > 0) {
        const int from = state;
        if (!push(act - 1, tokenValue)) return;
        token = -1;
        if (recovering > 0) recovering--;
        if (chains) states[top] = (WORD)(state = chains->shifted[from][terminal]);
        continue;
      }
    }
    int rule = act < 0 ? -act : kDefault[state];
    if (rule > 0) {
      // The value of the first right-hand symbol becomes the rule's value in place: the actions
      // read their operands before they write it. A chain rule without an action only changes
      // the state.
      const Rule& r = kRuleTable[rule];
      int first = top - r.length + 1;
      if (r.action != actNone) {
        RunAction(r.action, valueAt(first));
        if (g_accepted) return;
      }
      const int below = states[first - 1];
      int next;
      if (chains) {
        next = chains->to[below][r.lhs][token < 0 ? kNoToken : terminal < 0 ? kUnknownToken : terminal];
        if (next == kNoState) return;
      } else {
        next = kGoto[below][r.lhs];
        if (next < 0) return;
      }
      top = first;
      state = next;
      states[top] = (WORD)next;
      continue;
    }
    // An unacceptable token.
    if (recovering < 3) {
      recovering = 3;
      while (top >= 0 && kAction[states[top]][1] <= 0) top--;
      if (top < 0) return;
      BYTE errorValue[kValueSize] = {};
      if (!push(kAction[states[top]][1] - 1, errorValue)) return;
      continue;
    }
    if (token == 0) return;
    token = -1;   // discarded while recovering
  }
}

}  // namespace

void PrsUseUnitChains(BOOL on) { g_unitChains = on; }

WORD PrsOperatorToOpcode(WORD left, int token, WORD right) {
  // The entry of each token from LEX_ERROR on (check class 0 for none).
  static constexpr struct ByToken {
    OpcodeEntry of[LEX_START_CONSTANT - LEX_ERROR + 1];
    constexpr ByToken() : of() {
      for (const OpcodeEntry& e : kOpcodes) of[e.token - LEX_ERROR] = e;
    }
  } kByToken;
  if (token < LEX_ERROR || token > LEX_START_CONSTANT || !kByToken.of[token - LEX_ERROR].checkClass)
    PrsError(kErrSyntax);
  const OpcodeEntry& e = kByToken.of[token - LEX_ERROR];
  WORD node = PrsNewOperatorNode(2, e.checkClass, e.opcode);
  if (token == LEX_OR || token == LEX_AND) SetByte(Node(node), pnKind, PNK_ANDOR);
  SetWord(Node(node), pnChildren, left);
  SetWord(Node(node), pnChildren + 2, right);
  return node;
}

HGLOBAL PrsParseText(const char* text, int startToken) {
  if (!CmpHaveWorkAreas()) {
    CmpReportError(CmpCurrentItem(), 0, kErrNoWorkAreas);
    CmpThrow((int)kErrNoWorkAreas);
  }
  CmpTreeReset();
  LexSetText(text);
  LexSetStartToken(startToken);
  g_root = 0;
  g_accepted = FALSE;
  // A report unwinds to the caller's recovery point as it would from one set here, which would
  // only pass it on.
  int code = 0;
  if (CmpInRecovery()) PrsRunParser();
  else code = CmpCatch([] { PrsRunParser(); });
  if (code == 0 && g_accepted) return EmitFinishBlock(g_root, 0);
  if (code == 0) PrsError(kErrSyntax);
  CmpThrow(code);
}

HGLOBAL PrsParseTextForItem(const char* text, int startToken, HITEM item) {
  memset(LexValue(), 0, LEX_VALUE_SIZE);
  SetDword(LexValue(), 0, item);
  return PrsParseText(text, startToken);
}

HGLOBAL PrsParseCall(const char* text) { return PrsParseText(text, LEX_START_CALL); }
HGLOBAL PrsParseExpression(const char* text) { return PrsParseText(text, LEX_START_EXPRESSION); }
HGLOBAL PrsParseCondition(const char* text) { return PrsParseText(text, LEX_START_EXPRESSION); }
HGLOBAL PrsParseReturn(const char* text) { return PrsParseText(text, LEX_START_RETURN); }
HGLOBAL PrsParseAssignment(const char* text) { return PrsParseText(text, LEX_START_SET); }
HGLOBAL PrsParseConstant(const char* text, HITEM item) {
  return PrsParseTextForItem(text, LEX_START_CONSTANT, item);
}
