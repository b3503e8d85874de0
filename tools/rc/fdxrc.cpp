// fdxrc: compiles resource sources (.rc) into one bundle, a C++ source file that a program
// links. Command line:
//   fdxrc -o OUT.cpp [-n NAME] [--library] [--raw] [-I DIR]... [-d DEPFILE] SOURCE.rc...
// -n names the bundle (default: OUT's base name), --library marks it as a library's bundle,
// --raw writes the bundle's image itself instead of a C++ source (a program that carries its
// bundle as bytes of its own file, as the launcher stub does),
// -I adds a folder to search for #include files and resource files (after the folder of the
// file that names them), -d writes a make-style list of every file read. The first error is
// reported as "file:line: reason" on stderr; the exit status is then 1 and OUT is removed.
//
// The sources, in short (keywords in any case; BEGIN/END or { }):
//   #define NAME value, #undef, #include "x" / <x>, #if/#ifdef/#ifndef/#elif/#else/#endif,
//   #pragma (ignored), #error; // and /* */ comments. In an included .h/.c/.cpp file only the
//   directives count, and <...> includes that are not found there are skipped.
//   Expressions: numbers (decimal, 0x hex, 0 octal, L suffix = long, 'c'), #defined names, ( ),
//   + - * / % | & ^ ~ << >> and the comparisons; NOT x in a style removes x's bits.
//   Names: a number or #defined name -> ordinal; a bare or quoted name -> upper-cased string.
//   STRINGTABLE [opts] BEGIN id[,] "text" ... END                  (at most 255 characters)
//   name MENU [opts] BEGIN items END, items: MENUITEM "text", id [, options]
//     | MENUITEM SEPARATOR | POPUP "text" [, options] BEGIN items END;
//     options GRAYED INACTIVE CHECKED MENUBREAK MENUBARBREAK HELP (commas or spaces)
//   name ACCELERATORS [opts] BEGIN key, id [, VIRTKEY|ASCII] [, NOINVERT] [, ALT] [, SHIFT]
//     [, CONTROL] ... END; key "a", "^C" or a number / VK_ name
//   name DIALOG [opts] x, y, cx, cy  [STYLE s] [CAPTION "t"] [CLASS "c"] [FONT pt, "face"]
//     [MENU name]  BEGIN controls END; controls: CONTROL "text", id, class, style, x, y, cx, cy
//     | LTEXT RTEXT CTEXT PUSHBUTTON DEFPUSHBUTTON CHECKBOX RADIOBUTTON GROUPBOX "text", id,
//       x, y, cx, cy [, style] | EDITTEXT LISTBOX COMBOBOX SCROLLBAR id, x, y, cx, cy [, style]
//     | ICON name, id, x, y [, cx, cy [, style]]
//   name BITMAP|ICON|CURSOR [opts] file      name RCDATA [opts] file | BEGIN data END
//   name type [opts] file | BEGIN data END   (type: a number or a name)
//   data: numbers (words; longs with L) and strings (their bytes, no terminator), comma-separated.
//   Files: quoted or bare (a bare name must not start with a digit), '\' read as '/'.
//   opts: PRELOAD LOADONCALL MOVEABLE FIXED DISCARDABLE PURE IMPURE (kept, not used).
//   Strings: \n \t \r \a (0x08, as \b) \f \v \\ \" \' \ooo \xhh and "" for a quote; a source
//   in UTF-8 has its strings turned into Windows-1252.
#include "tools/rc/rc.h"

#include <cstdio>
#include <cstring>

static void Usage() {
  std::fprintf(stderr,
               "usage: fdxrc -o OUT.cpp [-n NAME] [--library] [--raw] [-I DIR]... [-d DEPFILE] SOURCE.rc...\n");
  std::exit(1);
}

static bool WriteFile(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  FILE* fp = std::fopen(tmp.c_str(), "wb");
  if (!fp) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
  ok = std::fclose(fp) == 0 && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

static std::string DepEscape(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == ' ' || c == '#') r += '\\';
    if (c == '$') r += '$';
    r += c;
  }
  return r;
}

int main(int argc, char** argv) {
  std::string out, name, depfile;
  bool library = false, raw = false;
  std::vector<std::string> dirs, sources;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if ((a == "-o" || a == "-n" || a == "-I" || a == "-d") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "-o") out = v;
      else if (a == "-n") name = v;
      else if (a == "-I") dirs.push_back(v);
      else depfile = v;
    } else if (a.size() > 2 && a.compare(0, 2, "-I") == 0) {
      dirs.push_back(a.substr(2));
    } else if (a == "--library") {
      library = true;
    } else if (a == "--raw") {
      raw = true;
    } else if (!a.empty() && a[0] == '-') {
      Usage();
    } else {
      sources.push_back(a);
    }
  }
  if (out.empty() || sources.empty()) Usage();
  RcSetOutputToRemove(out);
  if (name.empty()) {
    size_t slash = out.rfind('/');
    name = out.substr(slash == std::string::npos ? 0 : slash + 1);
    size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
  }

  // The built-in names of rcstyles.h are known in every source.
  RcLexer lx;
  RcLexInit(lx, dirs);
  RcLexPushFile(lx, "rcstyles.h", std::string("#define FDX_RC_INVOKED 1\n") + kRcStylesText);
  RcNext(lx);
  std::map<std::string, RcMacro> builtins = lx.macros;
  lx.deps.clear();

  RcBundleDef b;
  b.name = name;
  b.fLibrary = library;
  for (const std::string& src : sources) {
    std::string text;
    if (!RcReadFile(src, text)) RcFail("", 0, "cannot open '" + src + "'");
    lx.macros = builtins;
    lx.conds.clear();
    lx.pending.clear();
    RcLexPushFile(lx, src, text);
    RcParseSource(lx, b);
  }
  RcFinishStrings(b);
  RcCheckDuplicates(b);
  std::vector<BYTE> image = RcBuildImage(b);
  std::string text = raw ? std::string(image.begin(), image.end()) : RcCppSource(b, image, sources);
  if (!WriteFile(out, text)) RcFail("", 0, "cannot write '" + out + "'");
  if (!depfile.empty()) {
    std::string deps = DepEscape(out) + ":";
    for (const std::string& d : lx.deps) deps += " \\\n  " + DepEscape(d);
    deps += "\n";
    if (!WriteFile(depfile, deps)) RcFail("", 0, "cannot write '" + depfile + "'");
  }
  return 0;
}
