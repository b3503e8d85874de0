// fdxrc's output: lays the resources out in the bundle container (header, directory of 24-byte
// entries, upper-case names, data; see platform/win/kernel/resource.h) and writes the C++ source
// that holds the image and registers it at start-up.
#include "platform/win/kernel/resource.h"
#include "tools/rc/rc.h"

#include <cctype>
#include <cstdio>

// Serialises resources into one byte image and wraps that image in C++ source. RcBuildImage puts
// header, directory, name pool and data back to back, and the offsets it stores count from the
// start of the image, so a section's base must be known before entries can point into it.
// AppendName returns such an offset for the string it adds. RcCppSource turns the finished image
// into a string literal and a registration function whose name comes from RcCIdentifier.
static void AppendName(std::vector<BYTE>& pool, DWORD base, const std::string& s, DWORD& off) {
  off = base + (DWORD)pool.size();
  pool.insert(pool.end(), s.begin(), s.end());
  pool.push_back(0);
}

std::vector<BYTE> RcBuildImage(const RcBundleDef& b) {
  size_t count = b.res.size();
  DWORD poolBase = bhSize + (DWORD)(count * beEntrySize);
  std::vector<BYTE> pool;
  // The zero fill matters: an entry sets either the ordinal or the name offset, and the other
  // stays 0. No pool offset can be 0, because the header comes first.
  std::vector<BYTE> dir(count * beEntrySize, 0);
  DWORD nameOff = 0;
  AppendName(pool, poolBase, b.name, nameOff);
  for (size_t i = 0; i < count; i++) {
    const RcResource& r = b.res[i];
    BYTE* e = dir.data() + i * beEntrySize;
    DWORD off = 0;
    if (r.type.fOrdinal) {
      SetWord(e, beTypeId, r.type.wId);
    } else {
      AppendName(pool, poolBase, r.type.sz, off);
      SetDword(e, beTypeName, off);
    }
    if (r.name.fOrdinal) {
      SetWord(e, beNameId, r.name.wId);
    } else {
      AppendName(pool, poolBase, r.name.sz, off);
      SetDword(e, beName, off);
    }
    SetWord(e, beMemFlags, r.wMemFlags);
  }
  while (pool.size() % 4) pool.push_back(0);
  // The pool's size is final only after the names are in and padded, so data offsets need this
  // second pass.
  DWORD dataOff = poolBase + (DWORD)pool.size();
  std::vector<BYTE> data;
  for (size_t i = 0; i < count; i++) {
    const RcResource& r = b.res[i];
    BYTE* e = dir.data() + i * beEntrySize;
    SetDword(e, beData, dataOff + (DWORD)data.size());
    // The size leaves out the padding: a 5-byte resource records 5, and the next one starts 8
    // bytes on.
    SetDword(e, beSize, (DWORD)r.data.size());
    data.insert(data.end(), r.data.begin(), r.data.end());
    while (data.size() % 4) data.push_back(0);
  }
  std::vector<BYTE> image(bhSize, 0);
  image[0] = 'F';
  image[1] = 'D';
  image[2] = 'X';
  image[3] = 'B';
  SetWord(image.data(), bhVersion, kBundleVersion);
  SetWord(image.data(), bhFlags, b.fLibrary ? bhfLibrary : 0);
  SetDword(image.data(), bhCount, (DWORD)count);
  SetDword(image.data(), bhName, nameOff);
  image.insert(image.end(), dir.begin(), dir.end());
  image.insert(image.end(), pool.begin(), pool.end());
  image.insert(image.end(), data.begin(), data.end());
  return image;
}

std::string RcCIdentifier(const std::string& s) {
  std::string r;
  for (char c : s) r += (std::isalnum((unsigned char)c) && (BYTE)c < 0x80) ? c : '_';
  // A C++ name cannot be empty or start with a digit: "2-up" becomes "_2_up".
  if (r.empty() || std::isdigit((unsigned char)r[0])) r = "_" + r;
  return r;
}

std::string RcCppSource(const RcBundleDef& b, const std::vector<BYTE>& image,
                        const std::vector<std::string>& sources) {
  std::string id = RcCIdentifier(b.name);
  std::string out;
  out += "// Resource bundle \"" + b.name + "\", compiled by fdxrc from:\n";
  for (const std::string& s : sources) out += "//   " + s + "\n";
  out += "// Generated: edit the sources, not this file.\n";
  out += "#include \"platform/win/kernel/resource.h\"\n\n";
  out += "alignas(16) static const char kBundleImage[] =\n";
  // Printable characters as they are, the rest as three-digit octal escapes, so that no escape
  // runs into the next character.
  for (size_t i = 0; i < image.size(); i += 48) {
    out += "  \"";
    for (size_t k = i; k < image.size() && k < i + 48; k++) {
      BYTE c = image[k];
      // A bare quote or backslash would break the literal, and '?' could form a trigraph.
      if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
        out += (char)c;
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\%03o", c);
        out += buf;
      }
    }
    out += "\"\n";
  }
  out += ";\n\n";
  out += "extern \"C\" void FdxRegisterBundle_" + id + "() {\n";
  // The literal's closing zero byte is not part of the image, hence the 1 taken off.
  out += "  RcRegisterBundle((const BYTE*)kBundleImage, (DWORD)(sizeof kBundleImage - 1));\n";
  out += "}\n\n";
  // The comma expression makes initialising the constant run the registration, with no call from
  // the program.
  out += "[[maybe_unused]] static const bool kBundleRegistered = (FdxRegisterBundle_" + id + "(), true);\n";
  return out;
}
