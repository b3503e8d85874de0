// The library's string table: message texts of the parse errors, the default names, the type
// names and the captions the library shows. Owns the table; every file of xel/ reads it
// through XelString, hosts through XELERRORTEXT.
#include "xel/xelint.h"

namespace {
// Pairs a message id with its literal; the id is stored in the entry, so an entry's position in
// the table carries no meaning and gaps between ids, such as 138 to 206, need no filler.
struct StringEntry {
  int id;
  const char* text;
};
// Ids 227 to 231 follow the order of the type codes XEL_NUMBER (0) to XEL_KEYWORD (4), so 227 plus
// a type code is the id of its name: XEL_STRING is 2, and 229 holds "String". Keep the two in
// step.
const StringEntry kStrings[] = {
    {100, "ERR_TYPENUM: Input item, constant, or function must be Number data type."},
    {101, "ERR_PARM: Parameter must be a input item."},
    {102, "ERR_VAR: Unknown input item."},
    {103, "ERR_FUNC: Unknown function."},
    {104, "Formula Information"},
    {105, "ERR_NUMPARMSHI: Too many parameters for this function."},
    {106, "ERR_GENERAL: Error while parsing formula."},
    {107, "ERR_NAME: Invalid Formula Name."},
    {108, "ERR_INPUT: Invalid Input item Name."},
    {109, "ERR_SYNTAX: Incomplete or invalid formula"},
    {110, "ERR_UNKNOWNCHAR: This character is not allowed here."},
    {111, "ERR_OPERATORNUM: This Operator does not work with Numbers."},
    {112, "ERR_MAXTOKEN: Text exceeds maximum length."},
    {113, "ERR_OPERATORSTR: This Operator does not work with Strings."},
    {114, "ERR_OPERATORDATE: This Operator does not work with Dates."},
    {115, "ERR_TYPESTR: Literal or function must be String data type."},
    {116, "ERR_TYPEDATE: Input item or function must be of a Date data type."},
    {117, "ERR_NUMPARMSLO: Not enough Parameters for this function."},
    {118, "ERR_PARMNUM: Parameter must be Number input item, literal or function."},
    {119, "ERR_PARMSTR : Parameter must be String input item, literal or function."},
    {120, "ERR_PARMDATE: Parameter must be Date input item or function."},
    {121, "ERR_MEMORY: Not enough resources to evaluate formula."},
    {122, "ERR_TOCOMPLEX: This Formula too complex to evaluate."},
    {123, "ERR_INVALIDDATE: Invalid Date constant."},
    {124, "ERR_EXPPARMS: Named Formulas can not have parameters."},
    {125, "ERR_RECURSIVE: Formula referrences parent Formula, recursion not supported."},
    {126, "ERR_DUPNAME: Duplicate Formula Name."},
    {127, "ERR_EXPDATATYPE: Formula return DataType can not be changed."},
    {128, "ERR_TYPENUMDATE: Input item or function must be of a Date or Number data type."},
    {129, "ERR_KEYWORD: Misplaced Key Word."},
    {130, "ERR_MISKEYWORD: Missing DISTINCT Key Word."},
    {131, "ERR_MEMLOW: Error creating dialog box, memory critically low."},
    {132, "ERR_OPERATORKEYWORD: This Operator does not work with Keywords."},
    {133, "ERR_PARMKEYWORD: Parameter must be a valid keyword."},
    {134, "ERR_RANGETYPE: Range data type conflict."},
    {135, "ERR_BETWEEN: Data types must match."},
    {136, "ERR_IMBEDDEDRANGE: Can not use a range formula in another formula."},
    {137, "ERR_SUBCLASS: Parmeter variable must be of expected type."},
    {207, "Formula Editor"},
    {208, "Formula"},
    {209, "Expression"},
    {212, "Range Editor"},
    {213, "Set Editor"},
    {214, "Range"},
    {215, "Set"},
    {227, "Number"},
    {228, "DateTime"},
    {229, "String"},
    {230, "Any"},
    {231, "Keyword"},
};
}  // namespace

// The result points at a string literal, so it stays valid for the whole run and must be neither
// written to nor freed.
const char* XelString(int id) {
  // Linear search that stops at the first match; were an id entered twice, the later entry would
  // never be returned.
  for (const StringEntry& e : kStrings)
    if (e.id == id) return e.text;
  // An unknown id gives an empty text rather than null, so the result can be used as a string
  // without a check.
  return "";
}

extern "C" const char* XELERRORTEXT(int code) {
  // Lets through just the parse error codes. 104 lies inside the range but is a caption, and 207
  // and up are captions and type names, so both give "" here although XelString finds them. A new
  // message 138 would need the upper bound raised too.
  if (code < 100 || code > 137 || code == 104) return "";
  return XelString(code);
}
