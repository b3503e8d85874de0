// Storage of the recording host's shared state.
#include "fixture.h"

std::vector<Note> CtlTest::notes;
HBRUSH CtlTest::ctlBrush;
UINT CtlTest::measureHeight;
