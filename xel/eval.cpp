// The evaluator: computes the value of an expression by walking its parse tree, asking the
// host for input values and calling functions through their entry points, with the host's
// operator overrides for numbers; and the extended text, the formula text with every named
// formula written out and date literals rewritten in the context's pictures. Owns the value
// record and the result buffers handed to the host. Hosts call the XELEVALUATE* and
// XELGETEXTENDED* exports; the function library's entry points are called from here.
#include "xel/xelint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/fennic/date.h"

namespace {
// Starting size in bytes of a text result. A callee that needs more has to grow the buffer itself,
// as FUNSTRVARRESULT does with realloc.
enum { kStringBuffer = 50 };

// The result for "no value": a failed evaluation and a refused host call both end here. It differs
// from a value whose number is null, which still has its has flag set.
XelValue None() { return XelValue(); }

XelValue NumberValue(SHORT type, const BYTE* v) {
  XelValue r;
  r.has = true;
  r.type = type;
  NumCopy(r.num, v);
  return r;
}

// Turns a doubled quote or a backslash and quote into one quote, so it''s becomes it's. A
// backslash before another character stays as it is, and so does a single quote at the very end,
// since a pair needs a following character.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if ((s[i] == '\'' || s[i] == '\\') && i + 1 < s.size() && s[i + 1] == '\'') {
      out += '\'';
      i++;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A result buffer by type: 13 bytes for numbers and dates, a growable text for the others.
struct ResultBuffer {
  // Only one of the two members is handed out, chosen by the type. Types from 2 up go out as an
  // XELSTRBUF, lower ones as a NUMBER that starts as null.
  NUMBER num;
  XELSTRBUF str{nullptr, 0};
  bool text;
  explicit ResultBuffer(int type) : text(type >= 2) {
    NumSetNull(num);
    if (text) {
      // The memory must come from the malloc family because the callee may realloc it and the
      // destructor frees whatever pointer is there afterwards. If the allocation fails, size stays
      // 0 and text stays null, which callers test before making the call.
      str.text = (char*)calloc(kStringBuffer, 1);
      str.size = str.text ? kStringBuffer : 0;
    }
  }
  ~ResultBuffer() { free(str.text); }
  void* Ptr() { return text ? (void*)&str : (void*)num; }
  WORD Size() const { return text ? str.size : (WORD)NUM_SIZE; }
  // Copies the result out before the buffer is freed. The length is bounded by str.size, so a text
  // left without a terminator is not read past its buffer.
  XelValue Take(SHORT type) {
    XelValue v;
    v.has = true;
    v.type = type;
    if (text) v.str.assign(str.text ? str.text : "", str.text ? strnlen(str.text, str.size) : 0);
    else NumCopy(v.num, num);
    return v;
  }
};

// Maps argument i to the parameter that describes it when a call has more arguments than declared
// parameters. With a repeat index R inside the list, the parameters from R on cycle: for P = 4 and
// R = 2, arguments 4, 5 and 6 map to 2, 3 and 2. Without one, further arguments share the last
// parameter. With no parameters i comes back unchanged, so the caller has to bound it.
int ParamIndex(const XelItemRec* f, int i) {
  int P = f->paramCount < 0 ? 0 : f->paramCount, R = f->repeat;
  if (i < P || P == 0) return i;
  if (R > 0 && R < P) return R + (i - R) % (P - R);
  return P - 1;
}

// Computes one number operation. A host override gets the operands as they are, nulls included,
// while the built-in path changes nulls to zero first.
XelValue Arithmetic(XelContext* c, HEC hec, HEXP cur, const XelNode* n, XelValue& l,
                    XelValue& r) {
  int op = XelOperatorIndex(n->kind);
  intptr_t fn = (n->left->type == XEL_NUMBER) ? c->operators[op][0].value : 0;
  NUMBER out;
  // Starting from zero gives the override's result a defined value even if the override writes
  // nothing to it.
  NumSetZero(out);
  if (fn) {
    ((XELOPERATORPROC)fn)(hec, cur, 0, NUM_SIZE, l.num, NUM_SIZE, r.num, NUM_SIZE, out);
    return NumberValue(XEL_NUMBER, out);
  }
  NumNullToZero(l.num);
  NumNullToZero(r.num);
  switch (n->kind) {
    case ndAdd: NumAdd(out, l.num, r.num); break;
    case ndSub: NumSub(out, l.num, r.num); break;
    case ndMul: NumMul(out, l.num, r.num); break;
    case ndDiv:
      // A zero divisor gives 0 instead of an error, so 5 / 0 is 0. Because nulls were turned to
      // zero above, dividing by null gives 0 too.
      if (NumIsZero(l.num) || NumIsZero(r.num)) NumSetZero(out);
      else NumDiv(out, l.num, r.num);
      break;
  }
  return NumberValue(XEL_NUMBER, out);
}
}  // namespace

// Evaluates one node and its children recursively. The hec and cur handles are passed along for
// the host callbacks, and depth grows by one per level. A missing node or too deep a nesting gives
// no value, which also stops named formulas that refer to each other in a circle.
XelValue XelEval(XelContext* c, HEC hec, HEXP cur, const XelNode* n, int depth) {
  if (!n || depth > XEL_MAX_DEPTH) return None();
  switch (n->kind) {
    case ndNumber: return NumberValue(XEL_NUMBER, n->num);
    case ndString: {
      XelValue v;
      v.has = true;
      v.type = XEL_STRING;
      // Flag bit 0 marks a literal that still contains escaped quotes; other literals are taken
      // unchanged.
      v.str = (n->flags & 1) ? Unescape(n->text) : n->text;
      return v;
    }
    case ndDate: {
      NUMBER d;
      if (!XelDateFromText(n->text.c_str(), d)) return None();
      return NumberValue(XEL_DATETIME, d);
    }
    case ndAdd:
    case ndSub:
    case ndMul:
    case ndDiv:
    case ndConcat: {
      XelValue l = XelEval(c, hec, cur, n->left.get(), depth + 1);
      XelValue r = XelEval(c, hec, cur, n->right.get(), depth + 1);
      // Both operands are evaluated before this test, so host callbacks on the right side run even
      // when the left has no value. One missing operand leaves the whole operation without a
      // value.
      if (!l.has || !r.has) return None();
      if (n->kind == ndConcat) {
        if (n->type != XEL_STRING) return None();
        XelValue v;
        v.has = true;
        v.type = XEL_STRING;
        v.str = l.str + r.str;
        return v;
      }
      // The static types set by the parser choose the operation. Number with number is tried
      // first, so a numeric result with a left operand of another type can only be the date
      // difference below.
      if (n->type == XEL_NUMBER && n->left->type == XEL_NUMBER) return Arithmetic(c, hec, cur, n, l, r);
      if (n->type == XEL_NUMBER && n->kind == ndSub) {
        // days between two dates, the time of day ignored; a text is read as a date
        NUMBER right;
        if (n->right->type == XEL_STRING) {
          if (!XelDateFromText(r.str.c_str(), right)) return None();
        } else {
          NumCopy(right, r.num);
        }
        if (NumIsNull(l.num) || NumIsNull(right)) return None();
        NUMBER out;
        // Whole days are taken from each side before subtracting, so 10:00 on the 3rd minus 23:00
        // on the 1st gives 2, not 1.
        NumFromLong(out, DatWholeDays(l.num) - DatWholeDays(right));
        return NumberValue(XEL_NUMBER, out);
      }
      if (n->type == XEL_DATETIME && (n->kind == ndAdd || n->kind == ndSub)) {
        NUMBER out;
        // The node's flags go in the argument where DateAddDay passes 1, and the last argument
        // turns the move backwards for a subtraction.
        XelMoveDate(out, l.num, r.num, n->flags, n->kind == ndSub);
        return NumberValue(XEL_DATETIME, out);
      }
      return None();
    }
    case ndInput: {
      // The type decides how the result buffer is laid out, so a type outside 0 to 3 is refused
      // before the host is called.
      if (n->type < 0 || n->type > 3) return None();
      XelItemRec* it = XelFindItem(c, 1, n->text.c_str());
      if (!it || !it->value) return None();
      std::string name = it->name;
      ResultBuffer buf(n->type);
      if (buf.text && !buf.str.text) return None();
      // A zero return from the host means the input has no value, and whatever it wrote to the
      // buffer is dropped.
      if (!((XELVALUEPROC)it->value)(hec, cur, buf.Size(), buf.Ptr(), name.c_str())) return None();
      return buf.Take(n->type);
    }
    case ndCall: {
      if (n->type < 0 || n->type > 3) return None();
      XelItemRec* f = XelFindItem(c, 0, n->text.c_str());
      if (!f || !f->value) return None();
      intptr_t entry = f->value;
      std::string name = f->name;
      // Sized once and not resized, because args holds pointers into these elements until the call
      // is made.
      std::vector<XelValue> values(n->list.size());
      // One slot more than there are arguments, so the array ends in a null pointer and data() is
      // valid for a call without arguments.
      std::vector<const void*> args(n->list.size() + 1, nullptr);
      for (size_t i = 0; i < n->list.size(); i++) {
        const XelNode* a = n->list[i].get();
        XELPARAM p = f->params.empty() ? XELPARAM{0, 5, 0}
                     : f->params[std::min<size_t>(ParamIndex(f, (int)i), f->params.size() - 1)];
        // A parameter of kind 1 receives the name of the input item rather than its value, so the
        // host is not asked for the value here.
        if (p.kind == 1 && a->kind == ndInput) {
          values[i].has = true;
          values[i].type = XEL_STRING;
          values[i].str = a->text;
        } else {
          values[i] = XelEval(c, hec, cur, a, depth + 1);
          // Evaluating an argument can run host code, so the context is looked up again from its
          // handle, and the call is given up if it no longer exists.
          c = XelCtx(hec);
          if (!c) return None();
        }
        // The slot stays null for an argument without a value. The function is still called and
        // decides for itself; the library's functions test for this with Missing.
        if (!values[i].has) continue;
        args[i] = values[i].type >= 2 ? (const void*)values[i].str.c_str() : (const void*)values[i].num;
      }
      ResultBuffer buf(n->type);
      if (buf.text && !buf.str.text) return None();
      if (!((XELFUNCPROC)entry)(hec, cur, buf.Size(), buf.Ptr(), name.c_str(), args.data()))
        return None();
      return buf.Take(n->type);
    }
    case ndFormula: {
      HEXP h = XelFindExprByName(c, n->text.c_str());
      XelExpr* e = XelExp(c, h);
      if (!e) return None();
      // The named formula is evaluated under its own handle h, so callbacks made inside it receive
      // that handle and not the one of the formula that refers to it.
      return XelEval(c, hec, h, e->root.get(), depth + 1);
    }
    default: return None();
  }
}

namespace {
// Common start of the two evaluate exports. Only root types 0 to 2 are accepted, so the exports
// need to tell apart just numbers and dates (below 2) and text (2).
bool EvalRoot(HEC hec, HEXP hexp, XelValue* v) {
  XelContext* c = XelCtx(hec);
  XelExpr* e = XelExp(c, hexp);
  if (!e || !e->root || e->type < 0 || e->type > 2) return false;
  *v = XelEval(c, hec, hexp, e->root.get(), 0);
  return v->has;
}

// The text of a formula with its named formulas written out and, when asked, its date
// literals rewritten; replacements go from the last position to the first.
bool Expand(XelContext* c, const XelExpr* e, bool dates, int depth, std::string* out) {
  if (depth > XEL_MAX_DEPTH) return false;
  struct Span {
    size_t start, end;
    std::string with;
  };
  std::vector<Span> spans;
  bool ok = true;
  std::vector<const XelNode*> stack{e->root.get()};
  while (!stack.empty() && ok) {
    const XelNode* n = stack.back();
    stack.pop_back();
    if (!n) continue;
    if (n->kind == ndDate && dates) {
      std::string s;
      // A literal that cannot be formatted gets no span and keeps its original text.
      if (XelFormatDateLiteral(c, n->text.c_str(), &s))
        spans.push_back({n->start, (size_t)n->start + n->length, s});
    } else if (n->kind == ndFormula) {
      XelExpr* f = XelExp(c, XelFindExprByName(c, n->text.c_str()));
      // The node's range may stop short of the closing parenthesis of the reference, so the end is
      // moved on to it. If there is none, or the formula is unknown, the whole expansion fails.
      size_t end = (size_t)n->start + n->length;
      while (end < e->text.size() && e->text[end] != ')') end++;
      if (!f || end >= e->text.size()) {
        ok = false;
        break;
      }
      std::string inner;
      if (!Expand(c, f, dates, depth + 1, &inner)) ok = false;
      // The parentheses keep the meaning of the surrounding formula: with 1+2 written out before
      // *3, the text must read (1+2)*3.
      spans.push_back({n->start, end + 1, "(" + inner + ")"});
    }
    stack.push_back(n->left.get());
    stack.push_back(n->right.get());
    for (const auto& a : n->list) stack.push_back(a.get());
  }
  if (!ok) return false;
  // The walk finds spans in no useful order. Sorting by falling start means a replacement that
  // changes the length shifts only text already dealt with, and the remaining positions stay
  // right.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start > b.start; });
  std::string text = e->text;
  for (const Span& s : spans)
    if (s.end <= text.size() && s.start <= s.end) text.replace(s.start, s.end - s.start, s.with);
  *out = text;
  return true;
}
}  // namespace

// For a number or date, size is not looked at, and out must have room for NUM_SIZE bytes.
extern "C" int XELEVALUATEEXPRESSION(HEC hec, HEXP hexp, uint16_t size, void* out) {
  XelValue v;
  if (!out || !EvalRoot(hec, hexp, &v)) return 0;
  if (v.type < 2) {
    memcpy(out, v.num, NUM_SIZE);
    return 1;
  }
  size_t need = v.str.size() + 1;
  // A size of 0 asks only for the needed length with the terminator, stored as a WORD in out: a
  // text of 9 characters gives 10. Lengths over 0xFFFF are reported as 0xFFFF.
  if (size == 0) {
    SetWord(out, 0, (WORD)std::min<size_t>(need, 0xFFFF));
    return 1;
  }
  // Text that does not fit is cut and still terminated: size 5 with "abcdef" stores "abcd". The
  // return value does not show the cut.
  size_t n = std::min<size_t>(size - 1, v.str.size());
  memcpy(out, v.str.data(), n);
  ((char*)out)[n] = 0;
  return 1;
}

// Puts text into a buffer that grows as needed and numbers or dates into number. The pointer in
// *text must be null or come from an earlier call, since it is passed to realloc; the host
// releases it with XELFREETEXT.
extern "C" int XELEVALUATEEXPRESSIONEXT(HEC hec, HEXP hexp, uint32_t* length, char** text,
                                        uint8_t* number) {
  XelValue v;
  if (!EvalRoot(hec, hexp, &v)) return 0;
  if (v.type < 2) {
    if (!number) return 0;
    memcpy(number, v.num, NUM_SIZE);
    return 1;
  }
  if (!text) return 0;
  char* p = (char*)realloc(*text, v.str.size() + 2);
  // When realloc fails, the old block is still valid and *text still points to it.
  if (!p) return 0;
  memcpy(p, v.str.c_str(), v.str.size() + 1);
  *text = p;
  // The length includes the terminator, so "abc" gives 4. It is set for text results only.
  if (length) *length = (uint32_t)v.str.size() + 1;
  return 1;
}

extern "C" void XELFREETEXT(char* text) { free(text); }

// The length is without the terminator, so a buffer for XELGETEXTENDEDTEXT needs one byte more. 0
// stands for a failure as well as for an empty text.
extern "C" int XELGETEXTENDEDTEXTLENGTH(HEC hec, HEXP hexp, int convertDates) {
  XelContext* c = XelCtx(hec);
  XelExpr* e = XelExp(c, hexp);
  std::string s;
  if (!e || !Expand(c, e, convertDates != 0, 0, &s)) return 0;
  return (int)s.size();
}

extern "C" int XELGETEXTENDEDTEXT(HEC hec, HEXP hexp, int size, char* buf, int convertDates) {
  if (!buf || size <= 0) return 0;
  // Set before anything can fail, so the host finds an empty string in the buffer when the result
  // is 0.
  buf[0] = 0;
  XelContext* c = XelCtx(hec);
  XelExpr* e = XelExp(c, hexp);
  std::string s;
  if (!e || !Expand(c, e, convertDates != 0, 0, &s)) return 0;
  // One byte is kept for the terminator. A longer text is cut, and the return value is the number
  // of characters stored, not the full length.
  int n = std::min<int>((int)s.size(), size - 1);
  memcpy(buf, s.data(), n);
  buf[n] = 0;
  return n;
}
