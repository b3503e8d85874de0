// Fuzz target: the input is a statement as an application writes it. Translating its :1 .. :255
// placeholders for each back end must succeed or fail cleanly, and a translation must map every
// character of the statement to its place in the UTF-8 text handed to the database.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dorvel/internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text((const char*)data, size);
  text = text.substr(0, text.find('\0'));   // statements are zero-terminated texts
  for (int backend : {dorBackSqlite, dorBackPostgres}) {
    std::string sql;
    std::vector<uint32_t> starts;
    int params = -1;
    DorError e;
    if (!DorTranslate(text, backend, &sql, &starts, &params, &e)) continue;
    if (starts.size() != text.size() + 1 || starts.back() != sql.size()) abort();
    for (size_t i = 1; i < starts.size(); i++)
      if (starts[i] < starts[i - 1]) abort();
    if (params < 0 || params > 255) abort();
    DorClassify(text);
    DorCursor k;
    k.charStart = starts;
    for (size_t off : {(size_t)0, sql.size() / 2, sql.size(), sql.size() + 7})
      if (DorPositionFromUtf8Offset(&k, off) > (int)text.size()) abort();
  }
  return 0;
}
