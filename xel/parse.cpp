// The formula parser: a precedence parser over the scanner's tokens that builds the typed
// parse tree of a formula, a range or a set, checking every node against the context's items,
// operator overrides and options as it is built. Owns the grammar, the type rules, the checks
// of calls and the error record; exports XELPARSESTRING, XELPARSEFORMULA and XELVALIDNAME.
// The block loader (block.cpp) and the context copy parse through it.
#include "xel/xelint.h"

#include <cstring>
#include <set>

namespace {
using NodeP = std::unique_ptr<XelNode>;

// One token of lookahead sits in tok: each grammar method expects its first token there and leaves
// the first token it doesn't use. A method that fails records the error through Fail and returns
// null, and callers test failed before they touch a returned node.
struct Parser {
  XelContext* c;
  XelScanner sc;
  XelToken tok;
  XELERRORINFO err{0, 0, 0};
  // Once set it stays set for the life of the parser; loops and callers stop on it, so no method
  // tries to resume after an error.
  bool failed = false;
  // Set when only the form of a name is tested; InputItem then accepts names the context doesn't
  // know.
  bool nameCheck = false;
  int depth = 0;

  void Next() { XelScan(&sc, &tok); }

  // The first error wins. Callers unwinding after a failure may call this again with a later
  // position, and those calls must not replace the original cause. Negative positions become 0
  // because the record holds unsigned words.
  void Fail(int code, int start, int length) {
    if (failed) return;
    failed = true;
    err.code = (WORD)code;
    err.start = (WORD)(start < 0 ? 0 : start);
    err.length = (WORD)(length < 0 ? 0 : length);
  }
  // An operator, range or set node carries the position of its operator, AND or first comma, so an
  // error on such a node marks that sign and not the whole subexpression.
  void FailAt(int code, const XelNode* n) { Fail(code, n->start, n->length); }

  // Picks the code for a token the grammar can't use. The scanner's overflow comes first because
  // it has its own position, which needn't be that of the current token.
  void SyntaxError() {
    if (sc.overflow) Fail(112, sc.overflowStart, sc.overflowLength);
    else if (tok.code == tkBadChar) Fail(110, tok.start, tok.length);
    else if (tok.code == tkMemError) Fail(121, tok.start, tok.length);
    else Fail(109, tok.start, tok.length);
  }

  // Moves on only if the current token matches; otherwise the parse has failed and the token stays
  // where it is.
  bool Expect(int code) {
    if (tok.code != code) {
      SyntaxError();
      return false;
    }
    Next();
    return true;
  }

  // Takes its position from the current token, so it must run before Next replaces that token.
  NodeP Leaf(WORD kind, SHORT type) {
    auto n = std::make_unique<XelNode>();
    n->kind = kind;
    n->type = type;
    n->start = (WORD)tok.start;
    n->length = (WORD)tok.length;
    return n;
  }

  // The range test comes before the table access, so a type outside 0 to 3 counts as having no
  // override and is never used as an index.
  bool Override(int op, int type) const {
    return type >= 0 && type <= 3 && c->operators[op][type].value != 0;
  }

  // Decides on the left operand's type alone; Operator checks the right operand afterwards.
  // Numbers need a flag for % and an override for concatenation, while their other operators are
  // always open. Dates take only + and -, and strings never take %.
  bool Allowed(WORD kind, int type) const {
    int op = XelOperatorIndex(kind);
    WORD f = c->flags;
    if (type == XEL_NUMBER) {
      if (kind == ndMod) return f & XEL_PERCENT;
      if (kind == ndConcat) return Override(op, 0);
      return true;
    }
    if (type == XEL_DATETIME) return (kind == ndAdd || kind == ndSub) && !(f & XEL_NO_DATE_MATH);
    if (type == XEL_STRING) {
      if (kind == ndMod) return false;
      if (kind == ndConcat) return !(f & XEL_NO_CONCAT);
      if (kind == ndAdd) return Override(op, 2) || (f & XEL_STR_PLUS);
      return Override(op, 2);
    }
    if (type >= 3 && type <= 255) return kind != ndMod && Override(op, type);
    return false;
  }

  // Takes ownership of both operands and returns the typed node, or null after recording an error.
  // The operands must be non-null, which the callers ensure by leaving their loops when failed is
  // set. The date unit is kept in the node's flags, with 0 for none.
  NodeP Operator(WORD kind, NodeP l, NodeP r, int unit, int opStart, int opLength) {
    if (failed) return nullptr;
    auto n = std::make_unique<XelNode>();
    n->kind = kind;
    n->start = (WORD)opStart;
    n->length = (WORD)opLength;
    n->flags = (WORD)unit;
    for (const XelNode* o : {l.get(), r.get()})
      if (o->kind == ndSet || o->kind == ndRange) {
        FailAt(136, o);
        return nullptr;
      }
    // These types are read before the operands are moved into the node, and the left one selects
    // both the rule and the error code.
    int lt = l->type, rt = r->type;
    if (!Allowed(kind, lt)) {
      int code = lt == XEL_NUMBER ? 111 : lt == XEL_DATETIME ? 114 : lt == XEL_STRING ? 113 : 132;
      Fail(code, opStart, opLength);
      return nullptr;
    }
    // Date arithmetic is the one case where the operand types may differ. A date plus or minus a
    // number is a date, and a date minus a date is a number. A string on the right of a minus is
    // accepted only under XEL_DATE_MINUS_STR.
    if (lt == XEL_DATETIME) {
      if (kind == ndAdd) {
        if (rt != XEL_NUMBER) return FailAt(100, r.get()), nullptr;
        n->type = XEL_DATETIME;
      } else if (rt == XEL_NUMBER) {
        n->type = XEL_DATETIME;
      } else if (rt == XEL_DATETIME || (rt == XEL_STRING && (c->flags & XEL_DATE_MINUS_STR))) {
        n->type = XEL_NUMBER;
      } else {
        FailAt(128, r.get());
        return nullptr;
      }
    } else {
      // Outside dates nothing is converted: both sides must have the same type, which is also the
      // result's type.
      if (rt != lt) {
        FailAt(lt == XEL_NUMBER ? 100 : lt == XEL_STRING ? 115 : 106, r.get());
        return nullptr;
      }
      n->type = (SHORT)lt;
    }
    // A unit says what the number counts, so it fits only a date plus or minus a number. Date
    // minus date with a unit fails here with 129, although the subtraction itself is allowed.
    if (unit && !(lt == XEL_DATETIME && rt == XEL_NUMBER && (kind == ndAdd || kind == ndSub))) {
      Fail(129, opStart, opLength);
      return nullptr;
    }
    if (!Height(n.get(), {l.get(), r.get()})) return nullptr;
    n->left = std::move(l);
    n->right = std::move(r);
    return n;
  }

  // The node's height from its children's; too deep a tree is too complex (122).
  bool Height(XelNode* n, std::initializer_list<const XelNode*> kids) {
    // Null children count as height 0, so a call without arguments gets height 1. With children of
    // heights 2 and 4 the node gets 5.
    int h = 0;
    for (const XelNode* k : kids) h = k && k->height > h ? k->height : h;
    n->height = (WORD)(h + 1);
    if (n->height > XEL_MAX_HEIGHT) {
      Fail(122, n->start, n->length);
      return false;
    }
    return true;
  }

  // expr: + and -, lowest; a date-part keyword may follow the right operand.
  NodeP Expr() {
    // Expr is entered again for each parenthesis and each call argument, so this bounds the
    // recursion before the tree exists; Height bounds the finished tree. The early return skips
    // the decrement, which doesn't matter because the parse has already failed.
    if (++depth > 150) {   // as deep as the parser stack of 150 entries allows
      Fail(122, tok.start, tok.length);
      return nullptr;
    }
    NodeP l = Term();
    // The loop makes the operators left-associative: 9 - 3 - 2 first builds 9 - 3, which then
    // becomes the left operand of the second minus, giving 4.
    while (!failed && (tok.code == '+' || tok.code == '-')) {
      WORD kind = tok.code == '+' ? ndAdd : ndSub;
      // The operator's position is saved now because Next and Term overwrite tok before the node
      // is built.
      int s = tok.start, len = tok.length;
      Next();
      NodeP r = Term();
      if (failed) break;
      int unit = 0;
      if (tok.code == tkDatePart) {
        unit = tok.unit;
        Next();
      }
      l = Operator(kind, std::move(l), std::move(r), unit, s, len);
    }
    depth--;
    return failed ? nullptr : std::move(l);
  }

  // Multiplication and division bind tighter than + and - because Expr gets its operands from
  // here.
  NodeP Term() {
    NodeP l = Factor();
    while (!failed && (tok.code == '*' || tok.code == '/')) {
      WORD kind = tok.code == '*' ? ndMul : ndDiv;
      int s = tok.start, len = tok.length;
      Next();
      NodeP r = Factor();
      if (failed) break;
      l = Operator(kind, std::move(l), std::move(r), 0, s, len);
    }
    return failed ? nullptr : std::move(l);
  }

  // The % operator has its own level above * and /, so 2 * 7 % 4 is read as 2 * (7 % 4), which is
  // 6, and not as 14 % 4, which is 2.
  NodeP Factor() {
    NodeP l = Joined();
    while (!failed && tok.code == '%') {
      int s = tok.start, len = tok.length;
      Next();
      NodeP r = Joined();
      if (failed) break;
      l = Operator(ndMod, std::move(l), std::move(r), 0, s, len);
    }
    return failed ? nullptr : std::move(l);
  }

  // Concatenation binds tightest of the binary operators, since its operands come straight from
  // Primary.
  NodeP Joined() {
    NodeP l = Primary();
    while (!failed && tok.code == tkConcat) {
      int s = tok.start, len = tok.length;
      Next();
      NodeP r = Primary();
      if (failed) break;
      l = Operator(ndConcat, std::move(l), std::move(r), 0, s, len);
    }
    return failed ? nullptr : std::move(l);
  }

  NodeP Primary() {
    switch (tok.code) {
      // Parentheses leave no node behind; the inner tree is returned as it is, with its own
      // position.
      case '(': {
        Next();
        NodeP e = Expr();
        if (failed || !Expect(')')) return nullptr;
        return e;
      }
      // A leading minus belongs to a numeral only and is folded into the constant, so a minus
      // before a name or a parenthesis is a syntax error. The leaf is made after the minus is
      // skipped, so its position is the numeral's.
      case '-': {
        Next();
        if (tok.code != tkNumeral) {
          SyntaxError();
          return nullptr;
        }
        NodeP n = Leaf(ndNumber, XEL_NUMBER);
        NumCopy(n->num, tok.num);
        NumNegate(n->num);
        Next();
        return n;
      }
      case tkNumeral: {
        NodeP n = Leaf(ndNumber, XEL_NUMBER);
        NumCopy(n->num, tok.num);
        Next();
        return n;
      }
      case tkString: {
        NodeP n = Leaf(ndString, XEL_STRING);
        n->text = tok.text;
        n->flags = (WORD)tok.unit;
        Next();
        return n;
      }
      case tkDate: {
        NodeP n = Leaf(ndDate, XEL_DATETIME);
        n->text = tok.text;
        // The converted value is thrown away: the conversion only proves that the literal is a
        // date, and the node keeps the text.
        NUMBER d;
        if (!XelDateFromText(n->text.c_str(), d)) {
          FailAt(123, n.get());
          return nullptr;
        }
        Next();
        return n;
      }
      case tkName: return InputItem();
      // A name without parentheses may be a function called without arguments or another named
      // formula; Call decides which.
      case tkIdent: {
        NodeP n = Leaf(ndCall, 0);
        n->text = tok.text;
        Next();
        std::vector<NodeP> none;
        return Call(std::move(n), false, 0, std::move(none));
      }
      case tkFunc: return FuncCall();
      case tkMemError: Fail(121, tok.start, tok.length); return nullptr;
      default: SyntaxError(); return nullptr;
    }
  }

  NodeP InputItem() {
    NodeP n = Leaf(ndInput, -1);
    n->text = tok.text;
    Next();
    // The context's items are searched before its variables, so an item hides a variable of the
    // same name.
    if (XelItemRec* it = XelFindItem(c, 1, n->text.c_str())) n->type = it->type;
    else if (XelItemRec* v = XelFindVariable(c, n->text.c_str())) n->type = v->type;
    else if (nameCheck) n->type = XEL_ANY;
    else {
      FailAt(102, n.get());
      return nullptr;
    }
    return n;
  }

  // No opening parenthesis is expected here, because the tkFunc token already includes it. What
  // follows is a star, an optional distinct keyword with arguments, or the closing parenthesis.
  NodeP FuncCall() {
    NodeP n = Leaf(ndCall, 0);
    n->text = tok.text;
    Next();
    bool star = false;
    int distinct = 0;
    std::vector<NodeP> args;
    if (tok.code == '*') {
      Next();
      star = true;
      if (!Expect(')')) return nullptr;
      return Call(std::move(n), true, 0, std::move(args));
    }
    if (tok.code == tkDistinct) {
      distinct = tok.unit;
      Next();
    }
    if (tok.code != ')') {
      for (;;) {
        NodeP a = Expr();
        if (failed) return nullptr;
        args.push_back(std::move(a));
        if (tok.code != ',') break;
        Next();
      }
    }
    if (!Expect(')')) return nullptr;
    return Call(std::move(n), star, distinct, std::move(args));
  }

  // An index beyond the declared parameters yields a neutral record instead of reading past the
  // vector.
  static XELPARAM Param(const XelItemRec* f, int g) {
    if (g >= 0 && g < (int)f->params.size()) return f->params[g];
    return XELPARAM{0, 5, 0};
  }

  // Resolves the name and checks the arguments in order: the use of star and distinct, the count,
  // then each argument's type and kind. Only a call that passes them all takes over the arguments.
  // Bit 2 in the node's flags marks a star, bit 4 a distinct.
  NodeP Call(NodeP n, bool star, int distinct, std::vector<NodeP> args) {
    if (failed) return nullptr;
    XelItemRec* f = XelFindItem(c, 0, n->text.c_str());
    if (star) n->flags |= 2;
    if (distinct) n->flags |= 4;
    // Functions are looked up first, so a named formula is reached only if no function has its
    // name. Such a reference takes the formula's type and accepts no arguments. A formula holding
    // a set or range can't be used inside another.
    if (!f) {
      HEXP h = XelFindExprByName(c, n->text.c_str());
      XelExpr* e = XelExp(c, h);
      if (!e) return FailAt(103, n.get()), nullptr;
      if (e->root && (e->root->kind == ndSet || e->root->kind == ndRange))
        return FailAt(136, n.get()), nullptr;
      if (!args.empty() || star || distinct) return FailAt(124, n.get()), nullptr;
      n->kind = ndFormula;
      n->type = e->type;
      return n;
    }
    int count = (int)args.size();
    if (distinct && !(f->options & 0x13)) return FailAt(129, n.get()), nullptr;
    // Option 0x10 demands a star or a distinct keyword, but refuses the keyword whose unit is 2.
    if ((f->options & 0x10) && ((distinct == 0 && !star) || distinct == 2))
      return FailAt(130, n.get()), nullptr;
    // R is the number of leading arguments before the repeating part. R of 0 means exactly P
    // arguments, unless V is nonzero, which also permits none. With R set and V of 0 there is a
    // minimum of P and no maximum.
    int P = f->paramCount < 0 ? 0 : f->paramCount, R = f->repeat, V = f->limit;
    if (count == 0) {
      if (star) {
        if (f->params.empty() || f->params[0].type != 5) return FailAt(109, n.get()), nullptr;
      } else if (!(P == 0 || (R == 0 && V != 0))) {
        return FailAt(117, n.get()), nullptr;
      }
    } else {
      if (star) return FailAt(109, n.get()), nullptr;
      if (R == 0) {
        if (count < P) return FailAt(117, n.get()), nullptr;
        if (count > P) return FailAt(105, n.get()), nullptr;
      } else if (V == 0) {
        if (count < P) return FailAt(117, n.get()), nullptr;
      } else {
        // With P = 2, R = 1 and V = 4 this gives 5, so one to five arguments are accepted.
        int most = P > R + V ? P : R + V;
        if (count < R) return FailAt(117, n.get()), nullptr;
        if (count > most) return FailAt(105, n.get()), nullptr;
      }
    }
    // Gives 5, which the type check below lets pass, when the argument to compare with doesn't
    // exist.
    auto argType = [&](int k) -> int { return k >= 0 && k < count ? args[k]->type : 5; };
    // For each argument, g becomes the declared parameter it stands for and expected the type it
    // must have. Type 5 accepts anything. Type 4 ties an argument to an earlier one where the
    // branches below replace it with that argument's type, and is unchecked where it remains 4.
    for (int i = 0; i < count; i++) {
      int g, expected;
      if (R == 0 || i < R) {
        g = i;
        expected = Param(f, i).type;
      } else if (i == R) {
        g = i;
        expected = (P - R < 2) ? Param(f, i).type : argType(R - 1);
      } else if (R < P - 1) {
        // Later arguments cycle through parameters R to P - 1. With P = 3 and R = 1, arguments 1,
        // 2, 3, 4 stand for parameters 1, 2, 1, 2. A last argument that would open a new group
        // takes the group's second place instead, so with four arguments the last, index 3, stands
        // for parameter 2.
        int o = (i - R) % (P - R);
        if (o == 0 && i == count - 1) o = 1;
        g = R + o;
        int t = Param(f, g).type;
        // In the first group a tied second place is free and sets the type; in later groups it
        // must match that first one. A tied first place must match the last argument before the
        // repetition, index R - 1.
        if (t == 4) expected = o != 0 ? (i < P ? t : argType(g)) : argType(R - 1);
        else expected = t;
      } else {
        // Here at most one parameter repeats, and a tied type means that of the first repeated
        // argument.
        g = R;
        int t = Param(f, R).type;
        expected = t == 4 ? argType(R) : t;
      }
      XelNode* a = args[i].get();
      if (expected != 4 && expected != 5 && a->type != expected) {
        int code = expected == 0 ? 118 : expected == 1 ? 120 : expected == 2 ? 119 : 133;
        return FailAt(code, a), nullptr;
      }
      XELPARAM pg = Param(f, g);
      // Such a parameter wants a plain input item. Option 0x04 admits other expressions, and 0x08
      // admits them only without distinct. A subclass, if declared, must equal the repeat field of
      // the item or variable.
      if (pg.kind == 1) {
        bool any = (f->options & 0x04) || ((f->options & 0x08) && !distinct);
        if (a->kind != ndInput) {
          if (!any) return FailAt(101, a), nullptr;
        } else if (pg.subclass) {
          XelItemRec* it = XelFindItem(c, 1, a->text.c_str());
          if (!it) it = XelFindVariable(c, a->text.c_str());
          if (!it || it->repeat != pg.subclass) return FailAt(137, a), nullptr;
        }
      }
    }
    n->type = f->type;
    // This function type stands for a result that depends on the arguments: the repeat field of
    // the variable named first if that argument's type is above 255, otherwise the last argument's
    // type.
    if (f->type == XEL_KEYWORD) {
      if (count > 0 && args[0]->type > 255) {
        XelItemRec* v = XelFindVariable(c, args[0]->text.c_str());
        n->type = v ? v->repeat : (SHORT)XEL_ANY;
      } else if (count > 0) {
        n->type = args[count - 1]->type;
      }
    }
    // Height takes a list fixed at compile time, so the tallest argument is found first and passed
    // alone. It must be done before the arguments are moved into the node.
    const XelNode* tallest = nullptr;
    for (const auto& a : args)
      if (!tallest || a->height > tallest->height) tallest = a.get();
    if (!Height(n.get(), {tallest})) return nullptr;
    n->list = std::move(args);
    return n;
  }

  // Ranges and sets exist only at this top level and only under XEL_RANGES. Each form must end at
  // tkEnd, so text left over after a complete expression is an error.
  NodeP Formula() {
    NodeP first = Expr();
    if (failed) return nullptr;
    if (tok.code == tkAnd) {
      int s = tok.start, len = tok.length;
      if (!(c->flags & XEL_RANGES)) return SyntaxError(), nullptr;
      Next();
      NodeP r = Expr();
      if (failed) return nullptr;
      if (tok.code != tkEnd) return SyntaxError(), nullptr;
      if (first->kind == ndSet || first->kind == ndRange) return FailAt(136, first.get()), nullptr;
      if (r->kind == ndSet || r->kind == ndRange) return FailAt(136, r.get()), nullptr;
      if (r->type != first->type) return FailAt(135, r.get()), nullptr;
      auto n = std::make_unique<XelNode>();
      n->kind = ndRange;
      n->type = first->type;
      n->start = (WORD)s;
      n->length = (WORD)len;
      n->left = std::move(first);
      n->right = std::move(r);
      return n;
    }
    if (tok.code == ',') {
      int s = tok.start, len = tok.length;
      if (!(c->flags & XEL_RANGES)) return SyntaxError(), nullptr;
      auto n = std::make_unique<XelNode>();
      n->kind = ndSet;
      n->start = (WORD)s;
      n->length = (WORD)len;
      n->list.push_back(std::move(first));
      while (tok.code == ',') {
        Next();
        NodeP e = Expr();
        if (failed) return nullptr;
        n->list.push_back(std::move(e));
      }
      if (tok.code != tkEnd) return SyntaxError(), nullptr;
      n->type = n->list[0]->type;
      // The first member fixes the set's type, and the first member that differs is the one
      // reported.
      for (auto& e : n->list) {
        if (e->kind == ndSet || e->kind == ndRange) return FailAt(136, e.get()), nullptr;
        if (e->type != n->type) return FailAt(e->type < 255 ? 134 : 129, e.get()), nullptr;
      }
      return n;
    }
    if (tok.code != tkEnd) return SyntaxError(), nullptr;
    if (first->type > 255) return Fail(129, 0, 1000), nullptr;
    return first;
  }
};

// Whether the tree names the formula `name`, directly or through other formulas.
const XelNode* RefersTo(XelContext* c, const XelNode* n, const std::string& name,
                        std::set<HEXP>* seen, int depth) {
  // The limit counts tree levels and steps into other formulas together; beyond it the search
  // gives up and reports no reference.
  if (!n || depth > XEL_MAX_DEPTH) return nullptr;
  if (n->kind == ndFormula) {
    if (n->text == name) return n;
    HEXP h = XelFindExprByName(c, n->text.c_str());
    XelExpr* e = XelExp(c, h);
    // Each formula is entered once, so formulas shared by several branches aren't searched again
    // and loops among others end.
    if (!e || !seen->insert(h).second) return nullptr;
    // Returns the reference in the tree being searched, not the one found deeper, so the error
    // position fits the new text. If A is set to B + 1 and B uses A, the node returned is B in A's
    // text.
    return RefersTo(c, e->root.get(), name, seen, depth + 1) ? n : nullptr;
  }
  if (const XelNode* r = RefersTo(c, n->left.get(), name, seen, depth + 1)) return r;
  if (const XelNode* r = RefersTo(c, n->right.get(), name, seen, depth + 1)) return r;
  for (const auto& a : n->list)
    if (const XelNode* r = RefersTo(c, a.get(), name, seen, depth + 1)) return r;
  return nullptr;
}

void SetErr(XELERRORINFO* e, int code, int start, int length) {
  if (!e) return;
  e->code = (WORD)code;
  e->start = (WORD)start;
  e->length = (WORD)length;
}

XelContext* DefaultContext() {
  // Created at first use, and again if the stored handle no longer resolves to a context.
  if (!XelCtx(g_xelDefaultContext)) g_xelDefaultContext = XELCREATEEC(0, nullptr, nullptr, 0);
  return XelCtx(g_xelDefaultContext);
}

// A name is valid if the parser reads the whole text as a single input item. Thus 12 or a + b
// fail, while a name unknown to the context gets past the lookup.
bool ValidName(XelContext* c, const char* text) {
  if (!c || !text || strlen(text) > XEL_NAME_MAX) return false;
  XELERRORINFO e;
  NodeP n = XelParseTree(c, text, true, &e);
  return n && n->kind == ndInput;
}

HEXP Append(XelContext* c, std::unique_ptr<XelExpr> e) {
  HEXP h = XelNewExpr(c, std::move(e));
  if (!h) return 0;
  if (!XelListAppend(c->itemHeap, &c->expressions, h)) {
    // Without its place in the list the new expression would be unreachable, so it is freed before
    // 0 is returned.
    XelFreeExpr(c, h);
    return 0;
  }
  return h;
}
}  // namespace

std::unique_ptr<XelNode> XelParseTree(XelContext* c, const char* text, bool nameCheck,
                                      XELERRORINFO* err) {
  Parser p;
  p.c = c;
  p.nameCheck = nameCheck;
  XelScanReset(&p.sc, c, text, nameCheck);
  // Loads the lookahead token, without which Formula would start on an empty one.
  p.Next();
  NodeP root = p.Formula();
  if (p.failed || !root) {
    // A bad date noted by the scanner explains the failure better than the parser's follow-up
    // error, so it replaces any code but 112. It has no effect when the parse succeeds.
    if (p.sc.badDate >= 0 && p.err.code != 112)
      p.err = {123, (WORD)p.sc.badDate, (WORD)p.sc.badDateLength};
    if (err) *err = p.err;
    return nullptr;
  }
  return root;
}

std::unique_ptr<XelExpr> XelParseText(XelContext* c, const char* text, const char* name,
                                      XELERRORINFO* err) {
  int len = (int)strlen(text ? text : "");
  // Positions are stored in 16-bit words, so longer text couldn't be addressed in the error
  // record.
  if (len > 0xFFF0) {
    SetErr(err, 112, 0, len);
    return nullptr;
  }
  NodeP root = XelParseTree(c, text, false, err);
  if (!root) return nullptr;
  auto e = std::make_unique<XelExpr>();
  e->type = root->type;
  e->text = text;
  // A missing or empty name gets a generated one, which depends on the root's kind and must
  // therefore be made before root is moved away.
  e->name = (name && *name) ? std::string(name) : XelGeneratedName(c, root->kind);
  e->root = std::move(root);
  if (!ValidName(c, e->name.c_str())) {
    SetErr(err, 107, 0, len);
    return nullptr;
  }
  // Checked before the expression is stored, so a formula that would refer to itself never enters
  // the context through this path.
  std::set<HEXP> seen;
  if (const XelNode* r = RefersTo(c, e->root.get(), e->name, &seen, 0)) {
    SetErr(err, 125, r->start, r->length);
    return nullptr;
  }
  return e;
}

extern "C" HEXP XELPARSESTRING(HEC hec, const char* text, const char* name, XELERRORINFO* err,
                               int16_t* type) {
  XelContext* c = XelCtx(hec);
  if (!c || !text) {
    SetErr(err, 106, 0, 0);
    return 0;
  }
  auto e = XelParseText(c, text, name, err);
  if (!e) return 0;
  e->context = hec;
  // Read now because Append takes ownership of e.
  SHORT t = e->type;
  HEXP h = Append(c, std::move(e));
  if (!h) {
    SetErr(err, 121, 0, (int)strlen(text));
    return 0;
  }
  if (type) *type = t;
  return h;
}

extern "C" HEXP XELPARSEFORMULA(HEC hec, HEXP hexp, const char* text, const char* name,
                                XELERRORINFO* err, int16_t* type) {
  XelContext* c = XelCtx(hec);
  if (!c || !text) {
    SetErr(err, 106, 0, 0);
    return 0;
  }
  XelExpr* old = nullptr;
  // A handle means replace that formula in place, and 0 means add a new one. The handle must
  // belong to this context's own list.
  if (hexp) {
    old = XelExp(c, hexp);
    if (!old || XelListFind(c->expressions, hexp) < 0) {
      SetErr(err, 106, 0, (int)strlen(text));
      return 0;
    }
  }
  auto e = XelParseText(c, text, name, err);
  if (!e) return 0;
  e->context = hec;
  int len = (int)strlen(text);
  if (!old) {
    if (!XelNameUnique(c, 0, e->name.c_str())) return SetErr(err, 126, 0, len), 0;
    SHORT t = e->type;
    HEXP h = Append(c, std::move(e));
    if (!h) return SetErr(err, 121, 0, len), 0;
    if (type) *type = t;
    return h;
  }
  if (!XelNameUnique(c, hexp, e->name.c_str())) return SetErr(err, 126, 0, len), 0;
  if (old->type != e->type && XELISNAMEDFORMULAUSED(hec, e->name.c_str()))
    return SetErr(err, 127, 0, len), 0;
  if (c->renameNotify && old->name != e->name) {
    // The callback runs host code that may change the context or free the formula. The names are
    // therefore copied first, and both pointers are looked up again afterwards.
    std::string was = old->name, now = e->name;
    c->renameNotify(hec, was.c_str(), now.c_str());
    c = XelCtx(hec);
    old = XelExp(c, hexp);
    if (!old) return SetErr(err, 106, 0, len), 0;
  }
  // Only now is the old formula changed, so every earlier error return leaves its content as it
  // was. Its handle stays valid for whoever holds it.
  old->root = std::move(e->root);
  old->text = std::move(e->text);
  old->name = std::move(e->name);
  old->type = e->type;
  if (type) *type = old->type;
  return hexp;
}

extern "C" int XELVALIDNAME(HEC hec, const char* text, XELERRORINFO* err) {
  XelContext* c = hec ? XelCtx(hec) : DefaultContext();
  // The record is filled before the test, so the return value and not err tells whether the name
  // is valid.
  SetErr(err, 108, 0, text ? (int)strlen(text) : 0);
  return ValidName(c, text) ? 1 : 0;
}
