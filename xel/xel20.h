/* The formula library XEL20: the C interface a host program calls to keep named formulas in
 * expression contexts, parse and evaluate them, and save and load a context as one block of
 * bytes. Owns the handle types, the item record the host passes in, the error record and the
 * callback forms. Hosts (the query tool, apps/xeldemo) include it; everything else of the
 * library is internal.
 *
 * Handles are 16-bit numbers into the library's tables; 0 is never valid, and an unknown
 * handle makes a call fail (0) rather than touch memory. Pointers and callbacks that cross to
 * the host are native. Numbers and dates are 13-byte NUMBERs (platform/vantor/number.h). */
#ifndef XEL20_H
#define XEL20_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t HEC;   /* an expression context */
typedef uint16_t HEXP;  /* an expression (named formula, range or set) within a context */
typedef uint16_t XELHITEM;

enum { XEL_NUMBER = 0, XEL_DATETIME = 1, XEL_STRING = 2, XEL_ANY = 3, XEL_KEYWORD = 4 };
enum { XEL_KIND_FUNCTION = 0, XEL_KIND_INPUT = 1, XEL_KIND_FORMULA = 2, XEL_KIND_VARIABLE = 3 };

/* Context flags of XELCREATEEC. */
enum {
  XEL_LIST_SIMPLE = 0x01,      /* the editor also lists single literals and input items */
  XEL_NO_CONCAT = 0x02,        /* '||' does not join strings */
  XEL_DISTINCT = 0x04,         /* DISTINCT and ALL are keywords inside calls */
  XEL_DATE_MINUS_STR = 0x08,   /* DateTime - String is accepted (result Number) */
  XEL_STR_PLUS = 0x10,         /* '+' between strings */
  XEL_NO_DATE_MATH = 0x20,     /* no date arithmetic, no date-part keywords */
  XEL_PERCENT = 0x40,          /* '%' between numbers */
  XEL_RANGES = 0x80            /* ranges and sets; date literals validated while scanning */
};

enum { XEL_MAX_PARAMS = 16, XEL_NAME_MAX = 64 };

typedef struct XELPARAM {
  int16_t kind;      /* 0 a value, 1 an input item named as argument */
  int16_t type;      /* 0-3; 4 the type of another argument; 5 anything, also "(*)" */
  int16_t subclass;  /* required subclass of an input-item argument, 0 = any */
} XELPARAM;

/* An item the host adds: a function, an input item or a function variable. The library keeps
 * a copy. value is the entry point of a function (XELFUNCPROC) or the value callback of an
 * input item (XELVALUEPROC) cast to intptr_t; 0 asks the resolver with the extra string. */
typedef struct XELITEM {
  int16_t kind;
  int16_t type;            /* result type; value type; class (256 and up) of a variable */
  const char* extra;       /* the host's reference for the item, or NULL */
  intptr_t value;
  char name[XEL_NAME_MAX + 1];
  int16_t paramCount;      /* a negative count keeps one parameter entry */
  int16_t repeat;          /* functions: repeat index; input items and variables: subclass */
  int16_t limit;           /* functions: limit after repeat, or callable without arguments;
                              variables: nonzero = case-sensitive name */
  int16_t options;         /* 0x01 0x02 DISTINCT/ALL accepted, 0x10 DISTINCT required,
                              0x04 / 0x08 input-item parameters accept any expression */
  XELPARAM params[XEL_MAX_PARAMS];
} XELITEM;

typedef struct XELERRORINFO {
  uint16_t code;     /* message code 100-137 */
  uint16_t start;    /* offset of the offending text */
  uint16_t length;
} XELERRORINFO;

/* A growable string result: the callee writes NUL-terminated text into text (size bytes), or
 * calls FUNSTRVARRESULT to have it enlarged. */
typedef struct XELSTRBUF {
  char* text;
  uint16_t size;
} XELSTRBUF;

/* Callbacks of the host. A result buffer is a 13-byte NUMBER for Number and DateTime, an
 * XELSTRBUF for String and Any. Arguments of a function arrive as NUMBER pointers, as text for
 * String and for input items named as arguments, or NULL when an argument has no value. */
typedef intptr_t (*XELRESOLVEPROC)(const char* text);
typedef int (*XELVALUEPROC)(HEC hec, HEXP hexp, uint16_t size, void* result, const char* name);
typedef int (*XELFUNCPROC)(HEC hec, HEXP hexp, uint16_t size, void* result, const char* name,
                           const void* const* args);
typedef void (*XELOPERATORPROC)(HEC hec, HEXP hexp, uint16_t type, uint16_t lsize,
                                const uint8_t* left, uint16_t rsize, const uint8_t* right,
                                uint16_t size, uint8_t* result);
typedef void (*XELRENAMEPROC)(HEC hec, const char* oldName, const char* newName);
typedef int (*XELDELETEPROC)(HEC hec, HEXP hexp, XELHITEM item);
typedef int (*XELENUMITEMPROC)(HEC hec, const char* name, uint16_t user1, uint16_t user2);
typedef int (*XELENUMEXPPROC)(HEC hec, HEXP hexp, int position);
typedef int (*XELLOADERRORPROC)(HEC hec, const char* text, const XELERRORINFO* error);
typedef intptr_t XELCALLBACK;   /* the editor's delete-permission and list-values callbacks */

/* Contexts. */
HEC XELCREATEEC(uint16_t owner, XELRESOLVEPROC resolver, XELRENAMEPROC rename, uint16_t flags);
HEC XELCOPYEC(HEC hec);
int XELDESTROYEC(HEC hec);
uint16_t XELSETHELPPATH(HEC hec, const char* path, uint16_t hostModule);
int XELSETDATECONVERT(HEC hec, const char* date, const char* dateTime, const char* time,
                      uint16_t mode);
int XELSETDATEPICTURE(HEC hec, const char* date, const char* dateTime, const char* time);
XELCALLBACK XELSETLISTVALUESCALLBACK(HEC hec, XELCALLBACK callback);
XELCALLBACK XELSETDELPERMISSIONCALLBACK(HEC hec, XELCALLBACK callback);
intptr_t XELSETUSERLONG(HEC hec, intptr_t value);
intptr_t XELGETUSERLONG(HEC hec);
/* group 0 '+', 1 '-', 2 '/', 3 '*', 4 '||'; slot = data type of the left operand (0-3) */
int XELSETOPERATORCALLBACK(HEC hec, int group, int slot, const char* text);

/* Items. */
int XELADDEXPRESSIONITEM(HEC hec, const XELITEM* item);
int XELENUMEXPITEMS(HEC hec, int kind, XELENUMITEMPROC callback, uint16_t user1, uint16_t user2);
XELHITEM XELDELEXPITEMNOCHECK(HEC hec, int kind, const char* name);
int XELDELETEEXPITEM(HEC hec, int kind, const char* name, XELDELETEPROC callback);
int XELRENAMEEXPRESSIONITEM(HEC hec, int input, const char* oldName, const char* newName);
int XELISITEMAGGREGATE(HEC hec, int kind, const char* name);
/* Copies the item's record (without the extra string) into *item; 0 when the handle is unknown. */
int XELGETITEM(HEC hec, XELHITEM hitem, XELITEM* item);

/* Expressions. */
int XELGETEXPRESSIONCOUNT(HEC hec);
int XELGETEXPRESSIONORDINAL(HEC hec, HEXP hexp);
HEXP XELHEXPFROMORDINAL(HEC hec, int position);
HEXP XELHEXPFROMNAME(HEC hec, const char* name);
int XELGETEXPRESSIONTEXTLENGTH(HEC hec, HEXP hexp);
int XELGETEXPRESSIONTEXT(HEC hec, HEXP hexp, int size, char* buffer);
int XELGETEXPRESSIONNAMELENGTH(HEC hec, HEXP hexp);
int XELGETEXPRESSIONNAME(HEC hec, HEXP hexp, int size, char* buffer);
int XELGETEXPRESSIONDATATYPE(HEC hec, HEXP hexp);
int XELISEXPRANGE(HEC hec, HEXP hexp, int which);
int XELISEXPRESSIONSIMPLE(HEC hec, HEXP hexp);
int XELISEXPRESSIONSIMPLEINPUT(HEC hec, HEXP hexp);
int XELGETSIMPLEINPUTSUBCLASS(HEC hec, HEXP hexp);
int XELISEXPNAMEGENERATED(HEC hec, HEXP hexp);
int XELISEXPNAMEUNIQUE(HEC hec, HEXP ignore, const char* name);
int XELDESTROYEXP(HEC hec, HEXP hexp);
int XELENUMEXPRESSIONS(HEC hec, XELENUMEXPPROC callback);
HEXP XELCLONEEXPRESSION(HEC hec, HEXP hexp, const char* newName, int16_t* type);
int XELISITEMUSED(HEC hec, HEXP hexp, int kind, const char* name);
int XELISITEMUSEDINCOMPLEX(HEC hec, const char* name);
int XELISNAMEDFORMULAUSED(HEC hec, const char* name);
int XELISFUNCTIONVARIABLEUSED(HEC hec, HEXP hexp, const char* function, const char* variable);
int XELISAGGREGATEUSED(HEC hec, HEXP hexp);

/* Parsing. */
HEXP XELPARSESTRING(HEC hec, const char* text, const char* name, XELERRORINFO* error,
                    int16_t* type);
HEXP XELPARSEFORMULA(HEC hec, HEXP hexp, const char* text, const char* name,
                     XELERRORINFO* error, int16_t* type);
int XELVALIDNAME(HEC hec, const char* text, XELERRORINFO* error);
int XELINPUTNAMEISKEYWORD(char* out, const char* name);
/* The text of a message code ("" for an unknown code). */
const char* XELERRORTEXT(int code);

/* Evaluation and the extended text. */
int XELEVALUATEEXPRESSION(HEC hec, HEXP hexp, uint16_t size, void* out);
/* A String result goes to *text (malloc'd; grown when too small) and *length gets length + 1;
 * a Number or DateTime result is copied as 13 bytes to number. */
int XELEVALUATEEXPRESSIONEXT(HEC hec, HEXP hexp, uint32_t* length, char** text,
                             uint8_t* number);
void XELFREETEXT(char* text);
int XELGETEXTENDEDTEXTLENGTH(HEC hec, HEXP hexp, int convertDates);
int XELGETEXTENDEDTEXT(HEC hec, HEXP hexp, int size, char* buffer, int convertDates);

/* The serialised context block. */
uint32_t XELGETECBLOCKSIZE(HEC hec, int withExpressions);
uint32_t XELGETECBLOCK(HEC hec, uint32_t size, uint8_t* buffer);
int XELSETECCONTENTS(HEC hec, uint32_t size, const uint8_t* block, int loadExpressions,
                     XELLOADERRORPROC onError);

/* The dialogs. Windows are the window system's 16-bit handles. The editor answers the saved
 * expression, 0 after Cancel; kind 1 opens it in set mode, 2 in range mode. */
HEXP XELBUILDEXPRESSION(uint16_t owner, HEC hec, HEXP hexp, int maxLength);
HEXP XELBUILDEXPRESSIONOFTYPE(uint16_t owner, HEC hec, HEXP hexp, int maxLength, int kind,
                              const char* dataItem);
int XELERRORDISPLAY(uint16_t owner, const char* text, const XELERRORINFO* error);
/* Help. The editor and the error dialogs answer XEL_HELP_MESSAGE, which a host's F1 filter posts
 * to the dialog: wParam the window that had the key, lParam the host's XELHELPPROC. The entry
 * is called with a help command as WinHelp takes it: XEL_HELP_CONTEXT with a topic number
 * (400 in the editor, 401 when it has a list-values callback), XEL_HELP_KEY with the far
 * pointer (selector:offset, valid during the call) of a NUL-terminated key (a function's name,
 * "Error messages"), and XEL_HELP_QUIT when an editor that asked for help closes. A host whose
 * module file is "LUMORA20.EXE" is not called: the editor opens "VESPRA20.HLP" in the help path
 * itself. */
#define XEL_HELP_MESSAGE 0x83FF
#define XEL_HELP_CONTEXT 0x0001
#define XEL_HELP_QUIT 0x0002
#define XEL_HELP_KEY 0x0101
typedef int (*XELHELPPROC)(unsigned int command, uint32_t data);
/* Adds the names of the items of a kind (function, input item, variable) to a combo box;
 * answers how many. */
int XELLOADCOMBOBOX(HEC hec, int kind, uint16_t combo);

/* The function library. */
int FUNDEFINEFUNCTIONS(HEC hec);
void FUNWININICHANGE(void);
uint16_t FUNMODULEHANDLE(void);
int FUNSTRVARRESULT(XELSTRBUF* result, uint16_t size, const char* text);

#define XEL_FUNCTION(name)                                                             \
  int FUN##name(HEC hec, HEXP hexp, uint16_t size, void* result, const char* fname,   \
                const void* const* args)
XEL_FUNCTION(DateAddDay); XEL_FUNCTION(DateYear); XEL_FUNCTION(DateMonth);
XEL_FUNCTION(DateDay); XEL_FUNCTION(DateHour); XEL_FUNCTION(DateMinute);
XEL_FUNCTION(DateSecond); XEL_FUNCTION(DateMonthBegin); XEL_FUNCTION(DateMonthEnd);
XEL_FUNCTION(DateToStr); XEL_FUNCTION(DateConstruct); XEL_FUNCTION(StrMid);
XEL_FUNCTION(StrRight); XEL_FUNCTION(StrLeft); XEL_FUNCTION(StrLength);
XEL_FUNCTION(StrRTrim); XEL_FUNCTION(StrLTrim); XEL_FUNCTION(StrRepeat);
XEL_FUNCTION(StrPad); XEL_FUNCTION(StrCompare); XEL_FUNCTION(StrIFF);
XEL_FUNCTION(StrCase); XEL_FUNCTION(StrProper); XEL_FUNCTION(StrReplace);
XEL_FUNCTION(StrScan); XEL_FUNCTION(StrSpaces); XEL_FUNCTION(StrToDate);
XEL_FUNCTION(StrToNumber); XEL_FUNCTION(StrUpper); XEL_FUNCTION(NumberAbsolute);
XEL_FUNCTION(NumberMod); XEL_FUNCTION(NumberToStr); XEL_FUNCTION(NumberToCurrency);
XEL_FUNCTION(NumberCountryFmt); XEL_FUNCTION(NumberRound); XEL_FUNCTION(NumberTruncate);
XEL_FUNCTION(StrLower); XEL_FUNCTION(NumberIFF); XEL_FUNCTION(DateIFF);
XEL_FUNCTION(DateToStrPicture); XEL_FUNCTION(NumberToStrPicture); XEL_FUNCTION(StrTrim);
XEL_FUNCTION(StrTranslate); XEL_FUNCTION(Power); XEL_FUNCTION(WeekDay);

#ifdef __cplusplus
}
#endif

#endif
