// fdxrc, the resource compiler: declarations shared by its parts.
// rclex.cpp reads the sources (comments, #define/#include/#if, macro expansion) into tokens;
// rcparse.cpp turns the statements into resources in the Windows 3.x binary formats;
// rcbundle.cpp lays the resources out in the bundle container and writes the C++ source;
// fdxrc.cpp is the command line. The first error ends the run with "file:line: reason".
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win/wintypes.h"

enum RcTokKind { rtEnd, rtNumber, rtString, rtIdent, rtPunct };

struct RcToken {
  RcTokKind kind = rtEnd;
  std::string text;              // identifier, punctuation, or the raw contents of a string
  int64_t value = 0;             // numbers
  bool fLong = false;            // a number written with an L suffix
  bool fUtf8 = false;            // a string from a source file in UTF-8
  bool fNoExpand = false;        // already looked at for macro expansion
  std::string file;              // where it was written; for macro output, where the macro was used
  int line = 0;
  long rawPos = -1;              // offset in the current source file, -1 for macro output
  std::vector<std::string> hide; // the macros whose expansion produced this token
};

struct RcMacro {
  std::vector<RcToken> body;
  bool fFunction = false;        // function-like macros are kept out of expansion
  bool fBad = false;             // its text is not made of tokens fdxrc knows
};

struct RcSource {
  std::string path;
  std::string dir;
  std::string text;
  size_t pos = 0;
  int line = 1;
  bool fLineStart = true;
  bool fHeader = false;          // a C/C++ header: only its directives count
  bool fUtf8 = false;
  size_t condBase = 0;           // depth of the #if stack when the file was entered
};

struct RcCond {
  bool fActive;                  // text in this branch is read
  bool fTaken;                   // a branch of this #if has been taken
  bool fElse;                    // #else seen
  bool fParentActive;
  int line;                      // where the #if is
};

struct RcLexer {
  std::vector<RcSource> files;   // the include stack
  std::vector<std::string> includeDirs;
  std::map<std::string, RcMacro> macros;
  std::vector<RcCond> conds;
  std::deque<RcToken> pending;   // macro output and pushed-back tokens
  std::set<std::string> deps;    // every file read, for the depfile
  bool fInIf = false;            // evaluating an #if: unknown names are 0
  std::string lastFile;          // position of the last token, for errors at the end of input
  int lastLine = 0;
};

// Errors: print "file:line: reason" on stderr, remove the output and exit with status 1.
// With a fail handler set (the fuzz target's), the handler takes the error instead and must not
// return: it unwinds to its caller.
[[noreturn]] void RcFail(const std::string& file, int line, const std::string& reason);
void RcSetFailHandler(void (*handler)(const std::string& reason));
[[noreturn]] void RcFailAt(const RcToken& t, const std::string& reason);
void RcSetOutputToRemove(const std::string& path);

// Reading sources.
bool RcReadFile(const std::string& path, std::string& out);
void RcLexInit(RcLexer& lx, const std::vector<std::string>& includeDirs);
void RcLexDefineText(RcLexer& lx, const std::string& name, const std::string& text);
void RcLexPushFile(RcLexer& lx, const std::string& path, const std::string& text);
RcToken RcNext(RcLexer& lx);
const RcToken& RcPeek(RcLexer& lx);
std::string RcTakeFileName(RcLexer& lx);   // a quoted or bare file name, backslashes as '/'
std::string RcStringValue(const RcToken& t); // a string token's bytes: escapes, Windows-1252
std::string RcFindFile(const RcLexer& lx, const std::string& name, const std::string& fromDir);
std::string RcUpper(const std::string& s);
std::string RcDirOf(const std::string& path);

// Expressions: C operators plus NOT; names must be #defined.
struct RcValue {
  int64_t v;
  bool fLong;
};
RcValue RcParseExpr(RcLexer& lx, int minPrec = 0);

// One resource, in its binary form.
struct RcName {
  bool fOrdinal = true;
  WORD wId = 0;
  std::string sz;                // upper-cased
};

struct RcResource {
  RcName type;
  RcName name;
  WORD wMemFlags = 0;
  std::vector<BYTE> data;
  std::string file;
  int line = 0;
};

struct RcBundleDef {
  std::string name;
  bool fLibrary = false;
  std::vector<RcResource> res;
  std::map<WORD, std::string> strings;             // string id -> bytes
  std::map<WORD, std::pair<std::string, int>> stringAt;  // string id -> where it was defined
  WORD nextIconId = 1;                             // ordinals for the images of icon groups
  WORD nextCursorId = 1;
};

void RcParseSource(RcLexer& lx, RcBundleDef& b);
void RcFinishStrings(RcBundleDef& b);
void RcCheckDuplicates(const RcBundleDef& b);
std::vector<BYTE> RcBuildImage(const RcBundleDef& b);
std::string RcCppSource(const RcBundleDef& b, const std::vector<BYTE>& image,
                        const std::vector<std::string>& sources);
std::string RcCIdentifier(const std::string& s);

// Resource types of the Windows 3.x formats.
enum : WORD {
  rcCursor = 1, rcBitmap = 2, rcIcon = 3, rcMenu = 4, rcDialog = 5, rcString = 6,
  rcAccelerator = 9, rcData = 10, rcGroupCursor = 12, rcGroupIcon = 14
};

// The built-in header of style and key names, in the text of tools/rc/rcstyles.h.
extern const char* const kRcStylesText;
