// Registers the temporary-folder environment for every kernel test.
#include "ktest.h"

static ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new KtestEnvironment);
