// The family map of the built-in numbers (see families.h).
#include "builtins/families.h"

#include <array>
#include <vector>

#include "builtins/table.h"

namespace {

// One row of the table. Lookups compare the family field rather than the row's position, so the
// rows need not stand in the order of the enum.
struct Family {
  KorFamily family;
  const char* name;
  // FamilyOf writes at n - 1 without a range check, so each entry must lie between 1 and
  // KOR_BUILTINS; a 0 or a larger number would write outside the map. KorFamilyNumbers hands the
  // list out as it stands, so the ascending order its header promises has to be kept here by hand.
  std::vector<WORD> numbers;
};

// The table is built on the first call and stays unchanged until the program ends, which keeps the
// name and number pointers handed out below valid between calls.
const std::vector<Family>& Families() {
  static const std::vector<Family> kFamilies = {
    {KORF_WINDOWS, "windows and dialogs", {
      22, 23, 24, 25, 26, 27, 28, 29, 39, 40, 41, 42, 46, 47, 53, 54, 55, 56, 97, 98, 99, 168, 170, 174, 175,
      176, 217, 218, 253, 254, 257, 258, 259, 332, 346, 356, 357, 358, 359, 360, 361, 362, 364, 365, 387, 388,
      401, 402, 540, 546, 557, 558, 559, 560, 569, 570, 579, 580}},
    {KORF_STRINGS, "strings and numbers", {
      94, 95, 96, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 173, 215,
      216, 262, 265, 284, 285, 286, 287, 288, 298, 299, 300, 319, 320, 353, 370, 371, 372, 373, 374, 375, 376,
      377, 378, 379, 380, 381, 382, 383, 384, 385, 386, 392, 393, 394, 395, 396, 397, 398, 399, 403, 466, 467,
      468, 469, 470, 471, 472, 473, 474, 475, 551, 552}},
    {KORF_DATES_FILES, "dates and files", {
      92, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127,
      128, 129, 130, 131, 256, 301, 302, 307, 308, 309, 310, 311, 312, 313, 553, 554}},
    {KORF_FORMATS, "formats and validation", {
      17, 18, 19, 20, 21, 30, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 196, 321, 322, 323,
      325, 400, 404, 405, 547, 548, 549, 550, 584}},
    {KORF_LISTS, "lists, MDI, arrays, status and tool bars", {
      57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 104, 105, 132, 133, 134, 135, 255, 354, 355, 369,
      511, 514, 515, 516, 517, 541, 542, 543}},
    {KORF_OUTLINES, "outlines", {
      222, 223, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 282, 326, 327, 329, 330, 331, 366, 367, 368,
      421, 422, 423, 425, 426, 427, 477, 478, 479, 480, 481, 482, 483, 484, 485, 486, 487, 488, 489, 490, 491,
      492, 493, 494, 495, 496, 497, 498, 499, 500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 521, 563, 564,
      581, 582}},
    {KORF_EDIT, "edit and embedded objects", {
      33, 34, 35, 48, 49, 50, 51, 52, 314, 315, 334, 432, 450, 451, 452, 453, 454, 455, 456, 457, 458, 459,
      460, 461, 462, 463, 526, 527, 528, 529, 565, 566, 567}},
    {KORF_PRINT, "printing", {
      192, 193, 194, 195, 200, 266, 389, 390, 391}},
    {KORF_SYSTEM, "system services", {
      37, 44, 100, 101, 106, 177, 178, 219, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237,
      238, 239, 240, 251, 267, 268, 289, 290, 291, 292, 293, 294, 295, 296, 297, 328, 333, 335, 336, 337, 338,
      339, 342, 343, 344, 345, 347, 348, 349, 350, 351, 352, 449, 464, 465, 512, 513, 525, 555, 556, 568, 572,
      578}},
    {KORF_EVALUATION, "evaluation, timers, data types and versions", {
      31, 32, 169, 171, 172, 179, 198, 199, 203, 204, 205, 206, 207, 210, 211, 224, 340, 445, 537, 571, 585}},
    {KORF_SQL, "SQL", {
      1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 43, 93, 102, 103, 117, 197, 201, 202, 212, 213,
      214, 241, 242, 243, 244, 245, 250, 264, 269, 270, 446, 447, 448, 476, 522, 523, 524, 534, 535}},
    {KORF_POPULATION, "table and list population", {
      303, 318}},
    {KORF_TABLES, "table windows", {
      36, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 208, 209, 220,
      221, 304, 305, 306, 316, 317, 324, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419,
      420, 430, 431, 518, 519, 520, 536, 538, 539, 544, 545, 561, 562, 574, 575, 576, 577, 583}},
    {KORF_REPORTS, "reports", {
      246, 247, 248, 249, 252, 263, 283, 363, 424, 428, 429, 433, 434, 435, 443, 530, 531, 532, 533, 573}},
    {KORF_DDE, "DDE", {
      152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 436, 437, 438, 439, 440,
      441, 442, 510}},
    {KORF_CLASS_MESSAGES, "class messages", {
      281, 444}},
    {KORF_STRING_HANDLES, "string handles", {
      38, 45, 341}},
    {KORF_ARRAYS, "arrays", {
      260, 261}},
  };
  return kFamilies;
}

// The table turned round for direct lookup: index n - 1 holds the family of number n. For example,
// 169 stands in the evaluation row, so m[168] becomes KORF_EVALUATION. The map is filled once, on
// first use.
const std::array<BYTE, KOR_BUILTINS>& FamilyOf() {
  static const std::array<BYTE, KOR_BUILTINS> map = [] {
    std::array<BYTE, KOR_BUILTINS> m;
    // The array starts with indeterminate bytes, so this must come before the loop; a number that
    // no row lists keeps KORF_COUNT.
    m.fill(KORF_COUNT);
    // A number listed in two rows would silently take the family of the later row, while
    // KorFamilyNumbers would still give it under both.
    for (const Family& f : Families())
      for (WORD n : f.numbers) m[n - 1] = f.family;
    return m;
  }();
  return map;
}

}  // namespace

KorFamily KorBuiltinFamily(int n) {
  // The range is tested before the map is indexed, so 0, a negative number or one above
  // KOR_BUILTINS gives KORF_COUNT.
  return n >= 1 && n <= KOR_BUILTINS ? (KorFamily)FamilyOf()[n - 1] : KORF_COUNT;
}

const char* KorFamilyName(KorFamily family) {
  for (const Family& f : Families())
    if (f.family == family) return f.name;
  // KORF_COUNT has no row and ends here; the result is an empty string, not null, so it can be
  // printed without a test.
  return "";
}

// The pointer leads into the table's own storage, so the caller must not free it. count is written
// on both paths and must not be null. KORF_POPULATION, for instance, gives a count of 2 and a
// pointer to 303, 318.
const WORD* KorFamilyNumbers(KorFamily family, int* count) {
  for (const Family& f : Families())
    if (f.family == family) {
      *count = (int)f.numbers.size();
      return f.numbers.data();
    }
  *count = 0;
  return nullptr;
}
