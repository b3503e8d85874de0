// xeldemo: a small host of the formula library, playing the query tool's part. It loads a
// context from a block file, declares input items and adds formulas given on the command
// line, lists every formula with its value for the input values given as NAME=VALUE, and
// saves the context. Input items carry their type in their extra string ("N:Price",
// "D:Shipped", "S:City"), which the resolver turns into the matching value callback.
//
//   xeldemo [-f FILE] [-i N|D|S:NAME]... [-a NAME=FORMULA]... [-w] [-o OUTFILE] [NAME=VALUE]...
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/fennic/date.h"
#include "platform/vantor/number.h"
#include "xel/xel20.h"

namespace {
// Input values by item name, shared by the value callbacks and CheckValues. main fills it while
// reading the arguments, before anything is evaluated. A name given twice keeps its last value.
std::map<std::string, std::string> g_values;

// Null means that no value was given, which differs from an empty one. The pointer is into the
// map's own string, so it holds only while that entry stays unchanged.
const char* ValueOf(const char* name) {
  auto it = g_values.find(name);
  return it == g_values.end() ? nullptr : it->second.c_str();
}

// Answers nonzero only when a value was given and its text converts; the && keeps a null text away
// from NumFromText.
int NumberValue(HEC, HEXP, uint16_t, void* result, const char* name) {
  const char* text = ValueOf(name);
  return text && NumFromText((BYTE*)result, text);
}

int DateValue(HEC, HEXP, uint16_t, void* result, const char* name) {
  const char* text = ValueOf(name);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // sscanf counts the fields it filled, and the first three make a date. "1996-03-20" gives 3 and
  // leaves the time at the zeros set above; "1996-03" gives 2 and is refused.
  if (!text || sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 3) return 0;
  // The order here is month, day, year, unlike the year-first text.
  DateParts p = {(WORD)mo, (WORD)d, (WORD)y, (WORD)h, (WORD)mi, (WORD)s, 0, 0};
  return DatMake((BYTE*)result, &p);
}

int TextValue(HEC, HEXP, uint16_t size, void* result, const char* name) {
  const char* text = ValueOf(name);
  return text && FUNSTRVARRESULT((XELSTRBUF*)result, size, text);
}

// The first two characters choose the callback, whose address travels as an integer: "N:Price"
// gives NumberValue. An unknown prefix gives 0.
intptr_t Resolve(const char* extra) {
  if (strncmp(extra, "N:", 2) == 0) return (intptr_t)&NumberValue;
  if (strncmp(extra, "D:", 2) == 0) return (intptr_t)&DateValue;
  if (strncmp(extra, "S:", 2) == 0) return (intptr_t)&TextValue;
  return 0;
}

// Every message of xeldemo is one line on standard error that ends with a full stop.
int LoadError(HEC, const char* text, const XELERRORINFO* e) {
  fprintf(stderr, "xeldemo: formula \"%s\": %s (at %u).\n", text, XELERRORTEXT(e->code),
          e->start);
  return 0;
}

// Appends to out without clearing it, so the caller passes an empty vector.
bool ReadFile(const char* path, std::vector<uint8_t>* out) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  fclose(f);
  return true;
}

bool WriteFile(const char* path, const std::vector<uint8_t>& data) {
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose comes first so that the file is closed even after a short write. Its result counts too,
  // because buffered bytes may fail to reach the disk only at that point.
  return fclose(f) == 0 && ok;
}

// The result buffer is untyped bytes; the expression's data type decides how they are read.
std::string Show(HEC hec, HEXP h) {
  int type = XELGETEXPRESSIONDATATYPE(hec, h);
  uint8_t out[1024];
  if (!XELEVALUATEEXPRESSION(hec, h, sizeof out, out)) return "(no value)";
  // Strings leave here, before the null test, which reads the buffer as a number or date rather
  // than as text.
  if (type == XEL_STRING) return "'" + std::string((char*)out) + "'";
  if (NumIsNull(out)) return "(null)";
  char buf[NUM_TEXT_MAX];
  if (type == XEL_DATETIME) {
    DateParts p;
    if (!DatSplit(out, &p)) return "(invalid date)";
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
             p.minute, p.second);
    return buf;
  }
  NumToText(out, buf, sizeof buf);
  return buf;
}

const char kUsage[] =
    "usage: xeldemo [-f FILE] [-i N|D|S:NAME]... [-a NAME=FORMULA]... [-w] [-o OUTFILE] "
    "[NAME=VALUE]...\n"
    "Keeps named formulas over input items, lists each with its value for the input values\n"
    "given, and saves them.\n"
    "  -f FILE            load the formulas and input items saved in FILE\n"
    "  -i N|D|S:NAME      declare a Number, DateTime or String input item\n"
    "  -a NAME=FORMULA    add a formula, or replace the formula of that name\n"
    "  -o OUTFILE         save everything to OUTFILE; -w saves it back to FILE\n"
    "  NAME=VALUE         the value of an input item (19.95, 1996-03-20, 1996-03-20 10:30:00)\n"
    "  --help             show this text\n";

// The answer is the exit status: 0 when help was asked for, 2 for a wrong command line.
int Usage(bool asked = false) {
  fputs(kUsage, asked ? stdout : stderr);
  return asked ? 0 : 2;
}

// Adds the program's name and the full stop, so fmt carries neither. It answers 1 so that a caller
// can return it directly as the exit status. The attribute has the compiler check the arguments
// against fmt.
__attribute__((format(printf, 1, 2))) int Fail(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  fprintf(stderr, "xeldemo: ");
  vfprintf(stderr, fmt, ap);
  fprintf(stderr, ".\n");
  va_end(ap);
  return 1;
}

// Checks the input values given as NAME=VALUE: each names an input item of the context and
// reads as a value of its type. Answers 0, or 1 after saying what is wrong.
int CheckValues(HEC hec) {
  for (const auto& [name, text] : g_values) {
    XELERRORINFO e;
    int16_t type = -1;
    // Parsing the name as a formula yields both a handle and the type. "Price+1" may parse as
    // well, but the simple input test then turns it down.
    HEXP h = XELPARSESTRING(hec, name.c_str(), nullptr, &e, &type);
    bool input = h && XELISEXPRESSIONSIMPLEINPUT(hec, h);
    // The handle was needed only for the test; it is released before the check below can return.
    if (h) XELDESTROYEXP(hec, h);
    if (!input) return Fail("%s is not an input item (declare it with -i)", name.c_str());
    // Scratch space: only the success of the conversion matters. Strings get no check, since any
    // text will do.
    BYTE value[32];
    if (type == XEL_NUMBER && !NumberValue(hec, 0, sizeof value, value, name.c_str()))
      return Fail("%s=%s: the value is not a number", name.c_str(), text.c_str());
    if (type == XEL_DATETIME && !DateValue(hec, 0, sizeof value, value, name.c_str()))
      return Fail("%s=%s: the value is not a date such as 1996-03-20 or 1996-03-20 10:30:00",
                  name.c_str(), text.c_str());
  }
  return 0;
}
}  // namespace

// Arguments are only collected at first, then applied in a fixed order: load, declare inputs, add
// formulas, check values, list, save. So -a may come before the -i that its formula needs.
int main(int argc, char** argv) {
  const char* file = nullptr;
  const char* output = nullptr;
  bool writeBack = false;
  std::vector<std::string> inputs, formulas;
  if (argc < 2) return Usage();
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--help") return Usage(true);
    // Makes sure that the argv[++i] below stays inside the arguments.
    if ((a == "-f" || a == "-i" || a == "-a" || a == "-o") && i + 1 >= argc) return Usage();
    if (a == "-f") file = argv[++i];
    else if (a == "-o") output = argv[++i];
    else if (a == "-i") inputs.push_back(argv[++i]);
    else if (a == "-a") formulas.push_back(argv[++i]);
    else if (a == "-w") writeBack = true;
    else if (a.find('=') != std::string::npos && a[0] != '-') g_values[a.substr(0, a.find('='))] = a.substr(a.find('=') + 1);
    else {
      fprintf(stderr, a[0] == '-' ? "xeldemo: unknown option %s.\n"
                                  : "xeldemo: %s is no NAME=VALUE.\n", argv[i]);
      return Usage();
    }
  }
  HEC hec = XELCREATEEC(0, Resolve, nullptr, 0);
  if (!hec || !FUNDEFINEFUNCTIONS(hec)) {
    return Fail("the formula library could not make a context");
  }
  // A failed item or formula sets this to 1 but does not stop the run: the rest is still listed
  // and saved.
  int status = 0;
  std::vector<uint8_t> block;
  if (file) {
    if (!ReadFile(file, &block)) {
      XELDESTROYEC(hec);
      return Fail("cannot read %s", file);
    }
    if (!XELSETECCONTENTS(hec, (uint32_t)block.size(), block.data(), 1, LoadError)) {
      XELDESTROYEC(hec);
      return Fail("%s is not a formula block that can be loaded", file);
    }
  }
  for (const std::string& in : inputs) {
    // The shortest declaration is like "N:X". The length is tested first, so the indexing that
    // follows stays in range.
    if (in.size() < 3 || in[1] != ':' || !strchr("NDS", in[0])) {
      XELDESTROYEC(hec);
      return Usage();
    }
    XELITEM it;
    memset(&it, 0, sizeof it);
    it.kind = XEL_KIND_INPUT;
    it.type = (int16_t)(in[0] == 'N' ? XEL_NUMBER : in[0] == 'D' ? XEL_DATETIME : XEL_STRING);
    // The whole "N:Price" is kept, as Resolve needs the prefix; the name below starts after it, at
    // "Price". The text lives in inputs, which lasts until main returns.
    it.extra = in.c_str();
    snprintf(it.name, sizeof it.name, "%s", in.c_str() + 2);
    XELDELEXPITEMNOCHECK(hec, XEL_KIND_INPUT, it.name);   // a declaration replaces a loaded one
    if (!XELADDEXPRESSIONITEM(hec, &it)) {
      Fail("input item %s could not be added", it.name);
      status = 1;
    }
  }
  for (const std::string& f : formulas) {
    // The first '=' splits: "A=B=C" names A with the formula "B=C". Without one, the whole text is
    // an unnamed formula.
    size_t eq = f.find('=');
    std::string name = eq == std::string::npos ? "" : f.substr(0, eq);
    std::string text = eq == std::string::npos ? f : f.substr(eq + 1);
    XELERRORINFO e;
    int16_t type;
    // The handle of an existing formula makes the parse replace it; 0 adds a new one.
    HEXP old = name.empty() ? 0 : XELHEXPFROMNAME(hec, name.c_str());
    if (!XELPARSEFORMULA(hec, old, text.c_str(), name.empty() ? nullptr : name.c_str(), &e, &type)) {
      fprintf(stderr, "xeldemo: \"%s\": %s (at %u, length %u).\n", text.c_str(),
              XELERRORTEXT(e.code), e.start, e.length);
      status = 1;
    }
  }
  // Runs once all items are declared, and before any output: a bad value ends the run with nothing
  // listed or saved.
  if (CheckValues(hec)) {
    XELDESTROYEC(hec);
    return 1;
  }
  // Indexed by the data type code, so the order matters; codes outside 0 to 2 print as "Other".
  static const char* const kTypes[] = {"Number", "DateTime", "String"};
  for (int i = 0; i < XELGETEXPRESSIONCOUNT(hec); i++) {
    HEXP h = XELHEXPFROMORDINAL(hec, i);
    char name[80], text[1024];
    XELGETEXPRESSIONNAME(hec, h, sizeof name, name);
    XELGETEXPRESSIONTEXT(hec, h, sizeof text, text);
    int type = XELGETEXPRESSIONDATATYPE(hec, h);
    printf("%s = %s : %s -> %s\n", name, text, type >= 0 && type <= 2 ? kTypes[type] : "Other",
           Show(hec, h).c_str());
  }
  // -o wins over -w. With -w but no -f, file is null and nothing is saved.
  const char* target = output ? output : writeBack ? file : nullptr;
  if (target) {
    std::vector<uint8_t> out(XELGETECBLOCKSIZE(hec, 1));
    // The first call gave the room needed; the vector is then cut to the length really written.
    out.resize(XELGETECBLOCK(hec, (uint32_t)out.size(), out.data()));
    // The block is complete in memory before the target is opened and emptied, which matters when
    // -w writes over the loaded file.
    if (!WriteFile(target, out)) {
      Fail("%s could not be written", target);
      status = 1;
    }
  }
  XELDESTROYEC(hec);
  return status;
}
