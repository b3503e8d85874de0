// The embedded-object built-ins (334, 565, 566, 432, 567, 456-459): the object store's server
// classes and an object's verbs as String arrays, running a verb by name, inserting a new object
// of a server or a packaged file into a picture, and the document's linked and active objects.
// The program's object document is handed over with KorSetObjectDocument (the engine does it
// when it is given its document); without one the built-ins answer FALSE or 0.
#pragma once

#include "platform/win/wintypes.h"

void KorSetObjectDocument(DWORD doc);
DWORD KorObjectDocument();
void KorFillObjectBuiltins(FARPROC* table);
