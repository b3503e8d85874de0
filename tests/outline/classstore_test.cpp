// Class attribute stores: layout sizes and bit sets, default images, slot reads and writes with
// block reuse, the allocate-first rewrite, copies between outlines, block moves through heap
// compaction, enumeration and freeing.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "attr_fixture.h"
#include "outline/restable.h"

namespace {

// Fixture that starts a test with one form window, kept in form. The tests write through the store
// calls and read back both the value and the raw slot, so they see the value itself and also which
// heap block holds it.
class ClassStore : public AttrOutline {
 protected:
  void SetUp() override {
    AttrOutline::SetUp();
    form = Window(ITYP_FormWindow, "frmMain");
    ASSERT_NE(form, 0u);
  }
  // Reads the first word of a text slot, which is the index of the heap block with the text. 0
  // means the slot has no block; 0xFFFF means the item has no such slot. Comparing two results
  // shows whether a block was reused, replaced or moved.
  WORD SlotIndex(HITEM item, WORD attrType) {
    BYTE* slot = AttrClassStoreSlot(item, attrType, ATAG_TEXT);
    return slot ? GetWord(slot, 0) : 0xFFFF;
  }
  HITEM form = 0;
};

TEST_F(ClassStore, FormWindowLayoutAndStore) {
  const AttrLayout* l = AttrLayoutGet(ITYP_FormWindow);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->slotCount, 30);
  EXPECT_EQ(l->bitsA, 112);       // type word and slots
  EXPECT_EQ(l->bitsB, 0);
  // The 30 slots need 30 / 8 + 1 = 4 bytes of bits, so the store ends at 112 + 4 = 116.
  EXPECT_EQ(l->storeSize, 116);   // one bit set of 30 / 8 + 1 bytes
  // Strictly ascending types mean that no attribute has two slots.
  for (size_t i = 1; i < l->slots.size(); i++) EXPECT_LT(l->slots[i - 1].attrType, l->slots[i].attrType);
  WORD type = 0, len = 0;
  ASSERT_NE(AttrGetWinAttr(form, &type, &len), nullptr);
  EXPECT_EQ(type, ITYP_FormWindow);
  EXPECT_EQ(len, 116);

  // A class definition of the same attributes carries the second bit set.
  const AttrLayout* c = AttrLayoutGet(ITYP_ClassFormWindow);
  ASSERT_NE(c, nullptr);
  WORD bits = c->slotCount / 8 + 1;
  EXPECT_NE(c->bitsB, 0);
  EXPECT_EQ(c->bitsB, c->bitsA + bits);
  // Both bit sets have the same size and lie one behind the other, with nothing after them.
  EXPECT_EQ(c->storeSize, c->bitsA + 2 * bits);
  EXPECT_TRUE(c->defaultA.empty());
  EXPECT_EQ(AttrLayoutGet(ITYP_Variables), nullptr);   // not class-capable

  // Every class-capable type of the table has a layout within the shipped limits.
  UINT mostSlots = 0, mostVars = 0, mostRes = 0;
  // The limit is itself a type, so the loop includes it. Types that cannot have a class or have no
  // attributes are skipped, as they need no layout.
  for (WORD t = 1; t <= ITYP_MAX_TYPE; t++) {
    if (!ItypIsClassCapable(t) || ItypAttrTypes(t).empty()) continue;
    SCOPED_TRACE(t);
    const AttrLayout* any = AttrLayoutGet(t);
    ASSERT_NE(any, nullptr);
    // The list of variable offsets ends with a zero, so its length has to be counted.
    UINT vars = 0;
    while (any->varOffsets[vars]) vars++;
    mostSlots = std::max<UINT>(mostSlots, any->slotCount);
    mostVars = std::max(mostVars, vars);
    mostRes = std::max<UINT>(mostRes, any->resCount);
    // Slots differ in size: 31 slots end at byte 100 here, while the 30 of a form window end at
    // 112. An offset can't be worked out from a slot's position alone.
    if (any->slotCount == 31) {
      EXPECT_EQ(any->bitsA, 100);
    }
  }
  EXPECT_EQ(mostSlots, 31u);
  EXPECT_LE(mostVars, 5u);
  EXPECT_LE(mostRes, 1u);
  // The same pointer comes back after all the other layouts were fetched, so a caller may keep a
  // layout pointer across look-ups.
  EXPECT_EQ(AttrLayoutGet(ITYP_FormWindow), l);        // cached
}

TEST_F(ClassStore, DefaultImages) {
  // Image A: the attribute's default choice; a class definition (image B): the class default.
  EXPECT_EQ(StoreList(form, ITYP_Visible), 1);
  EXPECT_EQ(StoreList(form, ITYP_BkgdColor), 1);
  HITEM cls = ClassDef(ITYP_ClassFormWindow, "clsForm");
  EXPECT_EQ(StoreList(cls, ITYP_Visible), ATTR_CLASS_DEFAULT);
  EXPECT_EQ(StoreList(cls, ITYP_BkgdColor), ATTR_CLASS_DEFAULT);
  // Type 0 asks for the first slot and a result of 0 ends the walk, so a loop can start and stop
  // on the same value.
  EXPECT_EQ(AttrLayoutNextType(ITYP_FormWindow, 0), AttrLayoutGet(ITYP_FormWindow)->slots[0].attrType);
  EXPECT_EQ(AttrLayoutNextType(ITYP_FormWindow, 0xFFFF), 0);
}

// Follows one title through its block: overwritten in place at equal length, moved to a new block
// at another length, and freed when cleared.
TEST_F(ClassStore, SameLengthRewriteReusesItsBlock) {
  // The length counts the closing zero: four letters and one byte.
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, "Main", 5));
  WORD first = SlotIndex(form, ITYP_WindowTitle);
  ASSERT_NE(first, 0);
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, "Next", 5));
  EXPECT_EQ(SlotIndex(form, ITYP_WindowTitle), first);

  BYTE* heap = DocSegLockPtr(HIWORD(form));
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, "A much longer title", 20));
  WORD second = SlotIndex(form, ITYP_WindowTitle);
  // The old block is still held while the new one is allocated, so the two indexes must differ.
  EXPECT_NE(second, first);
  // The allocation may have grown and moved the heap, so its address is fetched again before the
  // old block is looked at.
  heap = DocSegLockPtr(HIWORD(form));
  EXPECT_EQ(IhpBlockDataBytes(heap, first), 0u);   // the old block was freed
  char buf[32];
  EXPECT_EQ(AttrClassStoreGet(form, ITYP_WindowTitle, ATAG_TEXT, buf, sizeof buf), 20);
  EXPECT_STREQ(buf, "A much longer title");

  // A null value of length 0 clears the attribute: the slot goes back to 0 and the block is freed.
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, nullptr, 0));
  EXPECT_EQ(SlotIndex(form, ITYP_WindowTitle), 0);
  EXPECT_EQ(IhpBlockDataBytes(DocSegLockPtr(HIWORD(form)), second), 0u);
}

// The new block is allocated before the old one is given up, so a refusal leaves slot and text as
// they were. The text of 0xFFFE bytes and its two-byte length word make 65536 bytes, one more than
// a 16-bit size can hold.
TEST_F(ClassStore, FailedRewriteKeepsTheOldValue) {
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, "Main", 5));
  WORD index = SlotIndex(form, ITYP_WindowTitle);
  std::string huge(0xFFFE, 'x');   // with its length word larger than any block of a heap
  EXPECT_FALSE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, huge.c_str(), (WORD)huge.size()));
  // Exactly one message is expected, so the failure is not reported a second time further up.
  EXPECT_EQ(Errors(), std::vector<WORD>{IDS_NOMEM_ITEMDATA});
  EXPECT_EQ(SlotIndex(form, ITYP_WindowTitle), index);
  EXPECT_EQ(Text(form, ITYP_WindowTitle), "Main");
}

// A fixed slot keeps its value in the store itself and accepts just its own size. Wrong length,
// wrong tag and unknown attribute are all refused, and the last check shows that none of them
// touched the stored 6.
TEST_F(ClassStore, FixedSlotsAndWrongSizes) {
  BYTE b[4];
  SetWord(b, 0, 6);
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_BkgdColor, ATAG_LIST, b, 2));
  EXPECT_EQ(StoreList(form, ITYP_BkgdColor), 6);
  EXPECT_FALSE(AttrClassStoreSet(form, ITYP_BkgdColor, ATAG_LIST, b, 4));
  EXPECT_FALSE(AttrClassStoreSet(form, ITYP_BkgdColor, ATAG_COORD, b, 4));   // no such tag
  EXPECT_FALSE(AttrClassStoreSet(form, ITYP_NumberVar, ATAG_TEXT, "x", 2));  // no such slot
  EXPECT_EQ(StoreList(form, ITYP_BkgdColor), 6);
}

TEST_F(ClassStore, CompactionMovesStoreBlocks) {
  // Blocks freed below the title make compaction move it; the store must follow.
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  // The filler must be inserted before the title is set, so that its block lies below and leaves a
  // gap when it is deleted.
  HITEM filler = Insert(contents, ITYP_BkgdText, "a filler text that takes a block of its own");
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, "Title after", 12));
  ASSERT_TRUE(OutlDeleteItem(filler));
  WORD before = SlotIndex(form, ITYP_WindowTitle);
  BYTE* heap = DocSegLockPtr(HIWORD(form));
  IhpCompact(heap, HIWORD(form));
  // The index is read again because compaction rewrites it in the slot; the value read before now
  // names the wrong place.
  WORD after = SlotIndex(form, ITYP_WindowTitle);
  EXPECT_NE(after, before);
  EXPECT_EQ(Text(form, ITYP_WindowTitle), "Title after");
}

// A store image holds block indexes and a resource number that mean something only in its own
// outline. The test copies the image, lets the copy get blocks and an entry of its own, then frees
// the source to prove that nothing is shared.
TEST_F(ClassStore, CopyBetweenOutlinesHasItsOwnBlocks) {
  ASSERT_TRUE(AttrClassStoreSet(form, ITYP_WindowTitle, ATAG_TEXT, "Source title", 13));
  WORD icon = AttrSetResourceInDoc(0, form, ITYP_IconFile, "app.ico", RES_ICON, nullptr, 0);
  ASSERT_NE(icon, 0);
  EXPECT_EQ(AttrGetResourceInDoc(0, form, ITYP_IconFile), icon);
  WORD len = 0;
  std::vector<BYTE> image;
  {
    BYTE* s = AttrGetWinAttr(form, nullptr, &len);
    // Taken out of the heap at once, since the pointer would not survive a move of the heap.
    image.assign(s, s + len);
  }
  HOUTLINE other = DocNew(0, TRUE, FALSE);
  ASSERT_NE(other, 0);
  others.push_back(other);
  DocSetCurrent(other);
  HITEM app2 = OutlInsertItem(OutlDocRoot(), 0, ITYP_Application, nullptr, TRUE, TRUE, FALSE);
  HITEM copy = OutlInsertItem(app2, OutlGetLastChildRaw(app2), ITYP_FormWindow, nullptr, TRUE, TRUE, FALSE);
  ASSERT_NE(copy, 0u);
  ASSERT_TRUE(AttrSet(copy, ATAG_WINATTR, image.data(), (WORD)image.size()));
  // Must follow the raw image: until then the slots of the copy still carry the source's block
  // indexes.
  ASSERT_TRUE(AttrClassStoreCopy(copy, form, other, outline));
  EXPECT_EQ(Text(copy, ITYP_WindowTitle), "Source title");
  WORD copied = AttrGetResourceInDoc(other, copy, ITYP_IconFile);   // an entry of its own table
  char name[RES_MAX_NAME + 1];
  ASSERT_TRUE(ResGetName(other, copied, name, sizeof name));
  EXPECT_NE(strstr(name, "APP.ICO") ? strstr(name, "APP.ICO") : strstr(name, "app.ico"), nullptr);

  DocSetCurrent(outline);
  AttrClassStoreFree(form);   // releases the source's entry
  EXPECT_FALSE(ResGetName(outline, icon, name, sizeof name));
  EXPECT_FALSE(AttrGetWinAttr(form, nullptr));
  // Item handles are looked up in the current outline, so the outline has to be switched before
  // the copy is read.
  DocSetCurrent(other);
  EXPECT_EQ(Text(copy, ITYP_WindowTitle), "Source title");
  DocSetCurrent(outline);
}

TEST_F(ClassStore, CopyWithinAnOutlineAndSlots) {
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowTitle, "Shared", 0, FALSE));
  ASSERT_TRUE(AttrSetValueText(form, ITYP_BkgdColor, "Red", 0, FALSE));
  HITEM second = Window(ITYP_FormWindow, "frmSecond");
  ASSERT_TRUE(AttrCopyWinAttr(second, form));
  EXPECT_EQ(Text(second, ITYP_WindowTitle), "Shared");
  EXPECT_EQ(Text(second, ITYP_BkgdColor), "Red");

  HITEM dialog = Window(ITYP_DialogBox, "dlgOne");
  // A whole store can be copied only between items of the same layout; the slot copy below works
  // by attribute type and so crosses from a form to a dialog.
  EXPECT_FALSE(AttrCopyWinAttr(dialog, form));        // another layout
  ASSERT_TRUE(AttrClassStoreCopySlots(ITYP_BkgdColor, dialog, form));
  EXPECT_EQ(Text(dialog, ITYP_BkgdColor), "Red");
  ASSERT_TRUE(AttrClassStoreCopySlots(ITYP_WindowTitle, dialog, form));
  // With the source freed, both titles can only come from blocks of their own.
  AttrClassStoreFree(form);
  EXPECT_EQ(Text(second, ITYP_WindowTitle), "Shared");
  EXPECT_EQ(Text(dialog, ITYP_WindowTitle), "Shared");
}

TEST_F(ClassStore, EnumerateAndBits) {
  ASSERT_TRUE(AttrSetValueText(form, ITYP_WindowTitle, "Enumerated", 0, FALSE));
  std::set<std::pair<WORD, BYTE>> values;
  // The callback gets the set through its first context pointer and returns TRUE to go on. A set
  // is used because the order of the values is not under test.
  auto collect = [](HITEM, WORD attrType, BYTE tag, const BYTE*, WORD, void* a, void*) -> BOOL {
    ((std::set<std::pair<WORD, BYTE>>*)a)->insert({attrType, tag});
    return TRUE;
  };
  EXPECT_TRUE(AttrEnumValues(form, collect, &values, nullptr));
  EXPECT_TRUE(values.count({ITYP_WindowTitle, ATAG_TEXT}));
  // Visible was not set here; a fixed slot is reported with its default.
  EXPECT_TRUE(values.count({ITYP_Visible, ATAG_LIST}));
  EXPECT_FALSE(values.count({ITYP_IconFile, ATAG_TEXT}));   // an empty variable value is skipped
  int calls = 0;
  auto stopAtFirst = [](HITEM, WORD, BYTE, const BYTE*, WORD, void* a, void*) -> BOOL {
    ++*(int*)a;
    return FALSE;
  };
  // FALSE from the callback ends the walk and is passed on as the result.
  EXPECT_FALSE(AttrEnumValues(form, stopAtFirst, &calls, nullptr));
  EXPECT_EQ(calls, 1);

  EXPECT_FALSE(AttrIsInheritedBit(form, ITYP_Visible));
  ASSERT_TRUE(AttrSetInheritedBit(form, ITYP_Visible, TRUE));
  EXPECT_TRUE(AttrIsInheritedBit(form, ITYP_Visible));
  EXPECT_FALSE(AttrIsInheritedBit(form, ITYP_BkgdColor));
  EXPECT_FALSE(AttrSetMarkBit(form, ITYP_Visible, TRUE));   // windows have no second bit set
  int i = AttrLayoutSlotIndex(AttrLayoutGet(ITYP_FormWindow), ITYP_Visible);
  WORD len = 0;
  BYTE* store = AttrGetWinAttr(form, nullptr, &len);
  // The bit is found from the slot index: byte 112 + i / 8, bit i % 8. Index 10, for example,
  // would be bit 2 of byte 113, value 4. Comparing the whole byte also shows that the neighbouring
  // bits stayed clear.
  EXPECT_EQ(store[112 + i / 8], 1 << (i % 8));
}

// One attribute holds one resource entry. Setting another, even of a different kind, releases the
// entry it replaces, and clearing releases the last one and leaves 0.
TEST_F(ClassStore, ResourceReferencesReleaseWhatTheyReplace) {
  char name[RES_MAX_NAME + 1];
  WORD first = AttrSetResourceInDoc(0, form, ITYP_IconFile, "one.ico", RES_ICON, nullptr, 0);
  ASSERT_NE(first, 0);
  const BYTE data[] = {1, 2, 3, 4, 5};
  WORD second = AttrSetResourceInDoc(0, form, ITYP_IconFile, nullptr, RES_DATA, data, sizeof data);
  ASSERT_NE(second, 0);
  EXPECT_FALSE(ResGetName(0, first, name, sizeof name));   // released
  EXPECT_EQ(AttrGetResourceInDoc(0, form, ITYP_IconFile), second);
  EXPECT_EQ(ResGetDataLength(0, second), sizeof data);
  ASSERT_TRUE(AttrClearResourceInDoc(0, form, ITYP_IconFile));
  EXPECT_EQ(AttrGetResourceInDoc(0, form, ITYP_IconFile), 0);
  EXPECT_FALSE(ResGetName(0, second, name, sizeof name));
}

}  // namespace
