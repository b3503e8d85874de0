// The statement types: exactly the executable line kinds, nothing that only declares or groups.
#include <gtest/gtest.h>

#include <vector>

#include "outline/itype.h"
#include "runtime/statement.h"

TEST(Statements, ExactlyTheExecutableLineTypes) {
  std::vector<WORD> found;
  for (WORD t = 0; t <= ITYP_MAX_TYPE; t++)
    if (RunIsStatementType(t)) found.push_back(t);
  EXPECT_EQ(found, (std::vector<WORD>{43, 72, 73, 123, 129, 141, 155, 175, 190, 201, 227}));
  EXPECT_FALSE(RunIsStatementItem(0));
}
