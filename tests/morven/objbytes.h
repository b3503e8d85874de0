// Helpers of the suites that handle embedded objects: stored object bytes made by hand (the
// store's header, the class, the name and the data) and a scratch file of given contents.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/morven/morven.h"

inline std::vector<BYTE> MrvnTestStored(const std::string& cls, const std::string& name, const std::string& data,
                                        WORD flags = 0) {
  std::vector<BYTE> b(mobHeaderSize);
  SetDword(b.data(), mobMagic, kMobMagic);
  SetWord(b.data(), mobVersion, 1);
  SetWord(b.data(), mobFlags, flags);
  SetWord(b.data(), mobClassLength, (WORD)cls.size());
  SetWord(b.data(), mobNameLength, (WORD)name.size());
  SetDword(b.data(), mobDataLength, (DWORD)data.size());
  for (const std::string* s : {&cls, &name, &data}) b.insert(b.end(), s->begin(), s->end());
  return b;
}

// A file named after the suite, the process and name in the scratch folder; its path.
inline std::string MrvnTestFile(const char* suite, const char* name, const std::string& content) {
  std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/" + suite + "_" +
                     std::to_string(getpid()) + "_" + name;
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
  }
  return path;
}
