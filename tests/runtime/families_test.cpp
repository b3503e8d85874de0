// The family map of the built-in numbers, and which families the table holds whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builtins/families.h"
#include "builtins/table.h"

TEST(BuiltinFamilies, EveryNumberBelongsToOneFamilyOfItsSize) {
  const int sizes[KORF_COUNT] = {58, 73, 37, 31, 32, 65, 33, 9, 64, 21, 45, 2, 64, 20, 24, 2, 3, 2};
  std::vector<int> seen(KOR_BUILTINS + 1, 0);
  for (int f = 0; f < KORF_COUNT; f++) {
    int count = 0;
    const WORD* numbers = KorFamilyNumbers((KorFamily)f, &count);
    EXPECT_EQ(count, sizes[f]) << KorFamilyName((KorFamily)f);
    for (int i = 0; i < count; i++) {
      ASSERT_GE(numbers[i], 1);
      ASSERT_LE(numbers[i], KOR_BUILTINS);
      if (i) {
        EXPECT_LT(numbers[i - 1], numbers[i]);
      }
      seen[numbers[i]]++;
      EXPECT_EQ(KorBuiltinFamily(numbers[i]), f);
    }
  }
  for (int n = 1; n <= KOR_BUILTINS; n++) EXPECT_EQ(seen[n], 1) << n;
  EXPECT_EQ(KorBuiltinFamily(0), KORF_COUNT);
  EXPECT_EQ(KorBuiltinFamily(KOR_BUILTINS + 1), KORF_COUNT);
  EXPECT_STREQ(KorFamilyName(KORF_WINDOWS), "windows and dialogs");
}

// A family, once built, keeps every slot filled: a number left on the disabled stand-in would
// report "This option is currently disabled." in a running application. 262 has no catalogue
// name and no described work, so it keeps the stand-in.
TEST(BuiltinFamilies, BuiltFamiliesFillEverySlot) {
  for (KorFamily f : {KORF_WINDOWS, KORF_STRINGS, KORF_DATES_FILES, KORF_EVALUATION, KORF_CLASS_MESSAGES,
                      KORF_ARRAYS, KORF_SQL, KORF_LISTS, KORF_OUTLINES, KORF_FORMATS,
                      KORF_POPULATION, KORF_DDE, KORF_REPORTS}) {
    int count = 0;
    const WORD* numbers = KorFamilyNumbers(f, &count);
    std::string missing;
    for (int i = 0; i < count; i++)
      if (numbers[i] != 262 && !KorIsBuiltinAvailable(numbers[i])) missing += " " + std::to_string(numbers[i]);
    EXPECT_EQ(missing, "") << KorFamilyName(f);
  }
  EXPECT_FALSE(KorIsBuiltinAvailable(0));
  EXPECT_FALSE(KorIsBuiltinAvailable(KOR_BUILTINS + 1));
}
