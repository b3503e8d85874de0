// fdxrc's expressions: numbers, #defined names, parentheses and the C operators by C precedence,
// plus NOT (bitwise complement; in a style list it removes bits, see rcparse.cpp). Used for ids,
// coordinates, styles, data values and #if conditions (where unknown names count as 0).
#include "tools/rc/rc.h"

static bool IsPunct(const RcToken& t, const char* p) { return t.kind == rtPunct && t.text == p; }

static bool IsNot(const RcToken& t) {
  return t.kind == rtIdent && (t.text == "NOT" || t.text == "not");
}

// Binary operators and their precedence (higher binds tighter).
static int Precedence(const RcToken& t) {
  if (t.kind != rtPunct) return -1;
  static const struct { const char* op; int prec; } kOps[] = {
    {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6},
    {"<", 7}, {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8},
    {"+", 9}, {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
  for (const auto& o : kOps)
    if (t.text == o.op) return o.prec;
  return -1;
}

static RcValue ParseUnary(RcLexer& lx) {
  RcToken t = RcNext(lx);
  if (t.kind == rtNumber) return RcValue{t.value, t.fLong};
  if (IsPunct(t, "(")) {
    RcValue v = RcParseExpr(lx);
    RcToken c = RcNext(lx);
    if (!IsPunct(c, ")")) RcFailAt(c, "expected ')'");
    return v;
  }
  if (IsPunct(t, "-")) {
    RcValue v = ParseUnary(lx);
    return RcValue{-v.v, v.fLong};
  }
  if (IsPunct(t, "+")) return ParseUnary(lx);
  if (IsPunct(t, "~") || IsNot(t)) {
    RcValue v = ParseUnary(lx);
    return RcValue{(int64_t)(~(uint32_t)v.v), v.fLong};
  }
  if (IsPunct(t, "!")) {
    RcValue v = ParseUnary(lx);
    return RcValue{v.v == 0, v.fLong};
  }
  if (t.kind == rtIdent) {
    if (lx.fInIf) return RcValue{0, false};
    RcFailAt(t, "undefined symbol '" + t.text + "'");
  }
  if (t.kind == rtEnd) RcFailAt(t, "expected an expression");
  RcFailAt(t, "expected an expression, found '" + t.text + "'");
}

RcValue RcParseExpr(RcLexer& lx, int minPrec) {
  RcValue left = ParseUnary(lx);
  for (;;) {
    const RcToken& op = RcPeek(lx);
    int prec = Precedence(op);
    if (prec < 0 || prec < minPrec) return left;
    RcToken opTok = RcNext(lx);
    RcValue right = RcParseExpr(lx, prec + 1);
    int64_t a = left.v, b = right.v, r = 0;
    const std::string& o = opTok.text;
    if (o == "||") r = a || b;
    else if (o == "&&") r = a && b;
    else if (o == "|") r = (int64_t)((uint32_t)a | (uint32_t)b);
    else if (o == "^") r = (int64_t)((uint32_t)a ^ (uint32_t)b);
    else if (o == "&") r = (int64_t)((uint32_t)a & (uint32_t)b);
    else if (o == "==") r = a == b;
    else if (o == "!=") r = a != b;
    else if (o == "<") r = a < b;
    else if (o == ">") r = a > b;
    else if (o == "<=") r = a <= b;
    else if (o == ">=") r = a >= b;
    else if (o == "<<") r = (b < 0 || b > 31) ? 0 : (int64_t)((uint32_t)a << b);
    else if (o == ">>") r = (b < 0 || b > 31) ? 0 : (int64_t)((uint32_t)a >> b);
    else if (o == "+") r = a + b;
    else if (o == "-") r = a - b;
    else if (o == "*") r = a * b;
    else {
      if (b == 0) RcFailAt(opTok, "division by zero");
      r = o == "/" ? a / b : a % b;
    }
    // Keep values in 32 bits, as the resource formats hold at most a DWORD.
    if (r > 0xFFFFFFFFll || r < -0x80000000ll) r = (int64_t)(uint32_t)r;
    left = RcValue{r, left.fLong || right.fLong};
  }
}
