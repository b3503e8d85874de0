// The gallery sample (samples/gallery.apt) and the creation walk: the sample is built here item
// by item (written anew with FDX_REGEN_SAMPLES set), reads back unchanged, and its windows made
// in run mode form the window tree kept in data/gallery_tree.txt (written anew with
// FDX_REGEN_GOLDEN set). Also the walk's rules one by one: radio groups, items without windows,
// the 640-pixel fold, ids from 4097 and the binding of windows to their items.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "appfile/textread.h"
#include "appfile/textwrite.h"
#include "builtins/lists.h"
#include "compiler/ctlids.h"
#include "fed/picture.h"
#include "platform/morven/morven.h"
#include "outline/winlookup.h"
#include "shell/msgbox.h"
#include "tests/fed/fed_fixture.h"
#include "tests/filetext.h"

namespace {

// Three steps hang together here: an outline is built from attribute texts, written and parsed as
// application text, and turned into engine windows whose state is checked. The tests of the sample
// start from the text file on disk, so the building code runs just when a new sample is asked for.
// The other tests make a small form of their own and look at one rule of the creation walk each.
// The outline and text calls work on the current outline, which is the fixture's until a parse
// replaces it. Run-mode creation comes after the assignment of control ids, since the tests find
// controls by those ids.
typedef std::initializer_list<std::pair<WORD, const char*>> Attrs;

// Adds two layers to the item fixture: builders that turn rows of texts into items, and
// MakeWindows with Dump, which turn an outline into windows and those into comparable text. The
// two layers meet in the sample file and share no member, so the windows tested are those of the
// parsed file and not of outline_.
class Gallery : public FedItemTest {
 protected:
  // The object store's client: the sample's picture of a stored object shows it.
  void SetUp() override {
    // The base comes first because it starts the engine and makes the outline; the object client
    // is registered on top of that.
    FedItemTest::SetUp();
    objects_ = WobRegisterObjectClient("(untitled)", "TEST", "Formidex");
  }
  // Undoes SetUp backwards: the object document is let go, then the client, and the engine is shut
  // down last, as both calls belong to a running engine.
  void TearDown() override {
    WobSetObjectDocument(0);
    MRVNUNREGISTERCLIENT(objects_);
    FedItemTest::TearDown();
  }
  // The id given at registration. Build makes the embedded object under it and TearDown
  // unregisters it, so it has to stay unchanged in between.
  DWORD objects_ = 0;
  // Position (and size) in inches.
  HITEM Ctl(HITEM window, WORD type, const char* name, const char* title, const char* left, const char* top,
            const char* width = nullptr, const char* height = nullptr, Attrs attrs = {}) {
    // The name becomes the item's own value. That is why labels and group boxes pass their visible
    // text as the name and a null title, while buttons pass both a name and a title.
    HITEM c = Child(window, type, name);
    if (title) Set(c, ITYP_WindowTitle, title);
    // A line is stored as two end points and not as a place and a size, so for it the last two
    // measures are the end's x and y. "0.1", "3.25", "7.5", "3.25" is a level line from x 0.1 to x
    // 7.5 at height 3.25, not one 7.5 inches wide.
    Set(c, type == ITYP_Line ? ITYP_BeginX : ITYP_WindowLeft, left);
    Set(c, type == ITYP_Line ? ITYP_BeginY : ITYP_WindowTop, top);
    // A null width or height leaves the attribute unset, and the control takes what the engine
    // gives its type.
    if (width) Set(c, type == ITYP_Line ? ITYP_EndX : ITYP_WindowWidth, width);
    if (height) Set(c, type == ITYP_Line ? ITYP_EndY : ITYP_WindowHeight, height);
    // The extra attributes are set last, so one that repeats a title or a measure replaces the
    // value stored above.
    for (auto& a : attrs) Set(c, a.first, a.second);
    return c;
  }
  // List entries are children of an initialization item under the list, kept in the order given.
  // The function returns nothing because ASSERT_NE leaves with a plain return, which a function
  // with a result could not compile.
  void Values(HITEM list, std::initializer_list<const char*> values) {
    HITEM init = Insert(list, ITYP_ListInitialization);
    ASSERT_NE(init, 0u);
    for (const char* v : values) Insert(init, ITYP_ListValue, v);
  }
  // Hides the base fixture's Top, which makes a window at once; this one adds an item under the
  // application. The "Yes" for automatic creation is what MakeWindows looks for later. The title
  // must not be null here, unlike in Ctl, because Set reads its first character.
  HITEM Top(WORD type, const char* name, const char* title, const char* left, const char* top, const char* width,
            const char* height, Attrs attrs = {}) {
    HITEM w = Window(type, name, {{ITYP_AutoCreate, "Yes"}, {ITYP_WindowLeft, left}, {ITYP_WindowTop, top},
                                  {ITYP_WindowWidth, width}, {ITYP_WindowHeight, height}});
    Set(w, ITYP_WindowTitle, title);
    for (auto& a : attrs) Set(w, a.first, a.second);
    return w;
  }

  // The order of the items is part of the test data. Control ids follow it from 0x1001, labels
  // included, and the window test looks up 0x1002, 0x1004, 0x1013 and 0x1014 by number. A control
  // put in before those shifts them, so such a change needs new ids there as well as a new sample
  // and a new tree.
  void Build() {
    AttrSetValueText(app_, ATTR_OWN, "Control gallery of the form engine", 0, FALSE);
    HITEM f = Top(ITYP_FormWindow, "frmGallery", "Control Gallery", "0.1\"", "0.1\"", "7.8\"", "4.6\"");
    // Takes id 0x1001 although it gets no window of its own in run mode, which makes the field
    // after it 0x1002.
    Ctl(f, ITYP_BkgdText, "&Name:", nullptr, "0.2\"", "0.2\"", "0.8\"", "0.2\"", {{ITYP_TextColor, "Dark Red"}});
    Ctl(f, ITYP_Field, "dfName", nullptr, "1.0\"", "0.2\"", "2.0\"", nullptr, {{ITYP_Border, "Yes"}});
    Ctl(f, ITYP_BkgdText, "N&otes:", nullptr, "0.2\"", "0.5\"", "0.8\"", "0.2\"",
        {{ITYP_FontName, "$Times New Roman"}, {ITYP_FontSize, "=12"}, {ITYP_FontEnh, "Italic"}});
    Ctl(f, ITYP_MultilineText, "mlNotes", nullptr, "1.0\"", "0.5\"", "2.0\"", "0.6\"",
        {{ITYP_Border, "Yes"}, {ITYP_VertScroll, "Yes"}});
    Ctl(f, ITYP_PushButton, "pbOk", "&OK", "0.2\"", "1.3\"", "1.0\"", nullptr, {{ITYP_KbdButton, "Enter"}});
    Ctl(f, ITYP_PushButton, "pbCancel", "&Cancel", "1.3\"", "1.3\"", "1.0\"");
    Ctl(f, ITYP_CheckBox, "cbActive", "&Active", "0.2\"", "1.7\"", "1.4\"");
    Ctl(f, ITYP_CheckBox, "cbMember", "&Member", "1.7\"", "1.7\"", "1.4\"");
    // The group box stands between the check boxes and the radio buttons, and a second one between
    // the two runs, so that each run opens a group with its own checked button.
    Ctl(f, ITYP_GroupBox, "Size", nullptr, "0.1\"", "2.0\"", "1.6\"", "1.1\"");
    Ctl(f, ITYP_RadioButton, "rbSmall", "&Small", "0.2\"", "2.25\"", "1.3\"");
    Ctl(f, ITYP_RadioButton, "rbMedium", "M&edium", "0.2\"", "2.5\"", "1.3\"");
    Ctl(f, ITYP_RadioButton, "rbLarge", "&Large", "0.2\"", "2.75\"", "1.3\"");
    Ctl(f, ITYP_GroupBox, "Colour", nullptr, "1.8\"", "2.0\"", "1.5\"", "1.1\"");
    Ctl(f, ITYP_RadioButton, "rbRed", "&Red", "1.9\"", "2.25\"", "1.3\"");
    Ctl(f, ITYP_RadioButton, "rbGreen", "&Green", "1.9\"", "2.5\"", "1.3\"");
    Ctl(f, ITYP_RadioButton, "rbBlue", "&Blue", "1.9\"", "2.75\"", "1.3\"");
    HITEM lb = Ctl(f, ITYP_ListBox, "lbCities", nullptr, "3.3\"", "0.2\"", "1.5\"", "1.0\"", {{ITYP_VertScroll, "Yes"}});
    Values(lb, {"Berlin", "Lisbon", "Oslo", "Prague", "Vienna", "Zurich"});
    // Three combo boxes cover the three forms: list always shown, drop-down with an edit part, and
    // drop-down without one. The last is sorted and gets its values out of order.
    HITEM simple = Ctl(f, ITYP_ComboBox, "cmbSimple", nullptr, "5.0\"", "0.2\"", "1.3\"", "1.0\"",
                       {{ITYP_AlwaysShowList, "Yes"}});
    Values(simple, {"Apples", "Pears", "Plums"});
    HITEM drop = Ctl(f, ITYP_ComboBox, "cmbDropDown", nullptr, "3.3\"", "1.4\"", "1.5\"", "1.0\"",
                     {{ITYP_Editable, "Yes"}});
    Values(drop, {"Monday", "Tuesday"});
    HITEM dropList = Ctl(f, ITYP_ComboBox, "cmbDropList", nullptr, "5.0\"", "1.4\"", "1.3\"", "1.0\"",
                         {{ITYP_Editable, "No"}, {ITYP_Sorted, "Yes"}});
    Values(dropList, {"Small", "Large", "Medium"});
    Ctl(f, ITYP_HorizScrollBar, "hsbVolume", nullptr, "3.3\"", "2.0\"", "2.0\"");
    Ctl(f, ITYP_VertScrollBar, "vsbLevel", nullptr, "6.6\"", "0.2\"", nullptr, "1.5\"");
    const char* kThick[] = {"1", "1", "2", "3", "5"};
    const char* kColours[] = {"Default", "Green", "Red", "Teal", "Burgundy"};
    // Five frames in a row, each with another mix of border, thickness, corners and colours. The
    // left edge is counted in whole tenths of an inch, so no rounding enters the text: i = 2 gives
    // 33 + 16 = 49, written as 4.9. A step of 0.8 with a width of 0.7 leaves a gap of 0.1.
    for (int i = 0; i < 5; i++) {
      char left[16];
      snprintf(left, sizeof left, "%d.%d\"", (33 + 8 * i) / 10, (33 + 8 * i) % 10);
      Ctl(f, ITYP_Frame, nullptr, nullptr, left, "2.4\"", "0.7\"", "0.5\"",
          {{ITYP_Border, i == 0 ? "No" : "Yes"}, {ITYP_BorderThick, kThick[i]}, {ITYP_Corners, i == 2 ? "Round" : "Square"},
           {ITYP_BorderColor, kColours[i]}, {ITYP_BkgdColor, i == 3 || i == 0 ? "Maize" : "Default"}});
    }
    Ctl(f, ITYP_Line, nullptr, nullptr, "0.1\"", "3.25\"", "7.5\"", "3.25\"", {{ITYP_LineStyle, "Solid"}, {ITYP_LineThick, "3"}});
    Ctl(f, ITYP_Line, nullptr, nullptr, "0.1\"", "3.35\"", "7.5\"", "3.35\"", {{ITYP_LineStyle, "Etched"}});
    Ctl(f, ITYP_Line, nullptr, nullptr, "7.5\"", "0.2\"", "7.5\"", "3.1\"", {{ITYP_LineColor, "Teal"}});
    Ctl(f, ITYP_Pict, "picLogo", nullptr, "6.6\"", "1.8\"", "0.8\"", "0.5\"", {{ITYP_PictFile, "gallery\\logo.bmp"}});
    Ctl(f, ITYP_SpinField, "spnCount", nullptr, "0.2\"", "3.6\"", "1.0\"", nullptr, {{ITYP_Border, "Yes"}});
    Ctl(f, ITYP_OptButton, "obLeft", "Le&ft", "1.4\"", "3.6\"", "0.8\"", "0.3\"", {{ITYP_ButtonStyle, "Radio"}});
    Ctl(f, ITYP_OptButton, "obRight", "Ri&ght", "2.3\"", "3.6\"", "0.8\"", "0.3\"", {{ITYP_ButtonStyle, "Radio"}});
    Ctl(f, ITYP_OptButton, "obBold", "Bol&d", "3.3\"", "3.6\"", "0.8\"", "0.3\"", {{ITYP_ButtonStyle, "Check"}});
    // A gauge from the custom-control library the tests build (libfdxgauge.so), filled to the
    // number that ends its name.
    Ctl(f, ITYP_CustControl, "Gauge65", nullptr, "4.3\"", "3.6\"", "1.2\"", "0.3\"",
        {{ITYP_CustBorder, "Yes"}, {ITYP_DLLName, "fdxgauge"}, {ITYP_MSWinClass, "FdxGauge"}});
    Ctl(f, ITYP_BkgdText, "Right-aligned label", nullptr, "5.6\"", "3.6\"", "1.8\"", "0.25\"",
        {{ITYP_Justify, "Right"}, {ITYP_FontName, "$Arial"}, {ITYP_FontSize, "=10"}, {ITYP_FontEnh, "Bold"},
         {ITYP_TextColor, "Blue"}});

    // In an accessory frame with the status bar and its key indicators, the tool bar hidden.
    HITEM d = Top(ITYP_FormWindow, "frm3D", "Three-Dimensional Form", "8.1\"", "0.1\"", "4.5\"", "2.6\"",
                  {{ITYP_FormDispStyle, "Etched"}, {ITYP_AccesoriesEnabledNo, "Yes"}});
    // The tool bar is looked up, not inserted: inserting a window item also brings its fixed
    // children, such as contents, tool bar and menu.
    Set(OutlFindChild(d, ITYP_FormToolBar, FALSE), ITYP_FormToolBarVisible, "No");
    Ctl(d, ITYP_GroupBox, "Options", nullptr, "0.1\"", "0.1\"", "2.0\"", "1.5\"");
    Ctl(d, ITYP_CheckBox, "cbSound", "&Sound", "0.2\"", "0.35\"", "1.6\"");
    Ctl(d, ITYP_RadioButton, "rbOn", "O&n", "0.2\"", "0.65\"", "1.6\"");
    Ctl(d, ITYP_RadioButton, "rbOff", "O&ff", "0.2\"", "0.95\"", "1.6\"");
    Ctl(d, ITYP_Field, "df3d", nullptr, "2.3\"", "0.2\"", "1.8\"", nullptr, {{ITYP_Border, "Yes"}, {ITYP_BkgdColor, "Yellow"}});
    Ctl(d, ITYP_PushButton, "pb3d", "&Apply", "2.3\"", "0.6\"", "1.0\"");

    // A tool bar with a button that acts without taking the focus, and a status bar.
    HITEM dlg = Top(ITYP_DialogBox, "dlgAbout", "About the Gallery", "8.1\"", "2.9\"", "4.5\"", "2.4\"",
                    {{ITYP_DialogType, "Modeless"}, {ITYP_AccesoriesEnabledNo, "Yes"}});
    HITEM tools = OutlFindChild(dlg, ITYP_FormToolBar, FALSE);
    Set(tools, ITYP_FormToolBarSize, "0.4\"");
    // Child asks for the contents list of the type it is handed, so passing the tool bar item
    // instead of the dialog puts the button in the bar.
    Ctl(tools, ITYP_PushButton, "pbHelp", "&Help", "0.1\"", "0.05\"", "0.8\"");
    Ctl(dlg, ITYP_BkgdText, "A sample of our own.", nullptr, "0.2\"", "0.2\"", "3.0\"", "0.3\"",
        {{ITYP_FontName, "$Courier New"}, {ITYP_FontSize, "=14"}});
    Ctl(dlg, ITYP_PushButton, "pbClose", "Close", "1.6\"", "0.8\"", "1.2\"", nullptr, {{ITYP_KbdButton, "Enter"}});

    // Pictures: the bitmap kinds in the three fits, an icon with its mask, a star whose magenta is
    // transparent, picture buttons with image strips, a default button with picture and caption.
    HITEM p = Top(ITYP_FormWindow, "frmPictures", "Pictures", "8.1\"", "5.4\"", "4.5\"", "2.6\"");
    Ctl(p, ITYP_Pict, "picMono", nullptr, "0.1\"", "0.1\"", "0.8\"", "0.6\"",
        {{ITYP_PictFile, "gallery\\mono.bmp"}, {ITYP_ScaleWidth, "=150"}, {ITYP_ScaleHeight, "=150"}});
    Ctl(p, ITYP_Pict, "pic16", nullptr, "0.95\"", "0.1\"", "0.8\"", "0.6\"",
        {{ITYP_PictFile, "gallery\\sixteen.bmp"}, {ITYP_PictFit, "Size to Fit"}, {ITYP_Border, "Yes"}});
    Ctl(p, ITYP_Pict, "pic256", nullptr, "1.8\"", "0.1\"", "0.8\"", "0.6\"",
        {{ITYP_PictFile, "gallery\\palette.bmp"}, {ITYP_PictFit, "Size for Best Fit"}, {ITYP_Border, "Yes"},
         {ITYP_BkgdColor, "Maize"}});
    Ctl(p, ITYP_Pict, "picCore", nullptr, "2.65\"", "0.1\"", "0.8\"", "0.6\"", {{ITYP_PictFile, "gallery\\core.bmp"}});
    Ctl(p, ITYP_Pict, "picClipped", nullptr, "3.5\"", "0.1\"", "0.8\"", "0.6\"",
        {{ITYP_PictFile, "gallery\\logo.bmp"}, {ITYP_ScaleWidth, "=200"}, {ITYP_ScaleHeight, "=200"}, {ITYP_Border, "Yes"}});
    Ctl(p, ITYP_Pict, "picIcon", nullptr, "0.1\"", "0.85\"", "0.6\"", "0.6\"",
        {{ITYP_PictFile, "gallery\\sign.ico"}, {ITYP_BkgdColor, "Teal"}});
    Ctl(p, ITYP_Frame, nullptr, nullptr, "0.85\"", "0.8\"", "1.6\"", "0.7\"",
        {{ITYP_Border, "Yes"}, {ITYP_BkgdColor, "Light Gray"}});
    Ctl(p, ITYP_PushButton, "pbStar", nullptr, "0.95\"", "0.85\"", "0.7\"", "0.6\"",
        {{ITYP_PictFile2, "gallery\\star.bmp"}, {ITYP_ColorTransparent, "Magenta"}});
    Ctl(p, ITYP_Pict, "picLogo", nullptr, "1.75\"", "0.85\"", "0.6\"", "0.6\"",
        {{ITYP_PictFile, "gallery\\logo.bmp"}, {ITYP_PictFit, "Size for Best Fit"}});
    Ctl(p, ITYP_PushButton, "pbPhoto", "&Photo", "2.65\"", "0.8\"", "1.6\"", "0.8\"",
        {{ITYP_PictFile2, "gallery\\logo.bmp"}, {ITYP_KbdButton, "Enter"}});
    Ctl(p, ITYP_PushButton, "pbIcon", nullptr, "0.1\"", "1.65\"", "0.6\"", "0.5\"", {{ITYP_PictFile2, "gallery\\sign.ico"}});
    Ctl(p, ITYP_PushButton, "pbGo", "&Go", "0.8\"", "1.65\"", "0.8\"", "0.6\"", {{ITYP_PictFile2, "gallery\\core.bmp"}});
    Ctl(p, ITYP_OptButton, "obRings", nullptr, "1.75\"", "1.65\"", "0.6\"", "0.5\"",
        {{ITYP_ButtonStyle, "Radio"}, {ITYP_PictFile2, "gallery\\mono.bmp"}});
    Ctl(p, ITYP_OptButton, "obBars", nullptr, "2.4\"", "1.65\"", "0.6\"", "0.5\"",
        {{ITYP_ButtonStyle, "Radio"}, {ITYP_PictFile2, "gallery\\sixteen.bmp"}});
    Ctl(p, ITYP_PushButton, "pbPlain", "&Plain", "3.2\"", "1.75\"", "1.0\"");
    // An editable picture that holds an embedded object: its bytes in the outline's resources, its
    // description as the File Name.
    HITEM note = Ctl(p, ITYP_Pict, "picNote", nullptr, "3.2\"", "2.02\"", "1.2\"", "0.3\"",
                     {{ITYP_PictFile, "Formidex Note"}, {ITYP_PictStore, "Internal"}, {ITYP_PictEditable, "Yes"},
                      {ITYP_PictFit, "Size to Fit"}});
    // The live object is needed just long enough to be saved into the item. The deletion comes
    // after the save, as the id no longer names an object then.
    DWORD made = MRVNINSERTOBJECT(0, objects_, "FormidexNote", 0, 0);
    EXPECT_TRUE(OleSaveObjectToOutline(note, made));
    MRVNDELETEOBJECT(made);

    HITEM mdi = Top(ITYP_MDIWindow, "mdiMain", "MDI Window", "0.1\"", "4.9\"", "7.8\"", "3.0\"");
    HITEM contents = OutlFindChild(mdi, ITYP_MDIContents, FALSE);
    // Inserted under the MDI contents by hand because Top puts its windows straight under the
    // application. For the same reason MakeWindows, which walks the application's direct children,
    // does not count this form among the five windows it returns.
    HITEM child = Insert(contents, ITYP_FormWindow, "frmChild");
    for (auto& a : Attrs{{ITYP_AutoCreate, "Yes"}, {ITYP_WindowLeft, "0.2\""}, {ITYP_WindowTop, "0.2\""},
                         {ITYP_WindowWidth, "3.5\""}, {ITYP_WindowHeight, "1.6\""}, {ITYP_WindowTitle, "MDI Child"}})
      Set(child, a.first, a.second);
    Ctl(child, ITYP_Field, "dfChild", nullptr, "0.2\"", "0.2\"", "2.0\"", nullptr, {{ITYP_Border, "Yes"}});
    Ctl(child, ITYP_PushButton, "pbChild", "&Go", "0.2\"", "0.6\"", "1.0\"");

    // Menus: a named menu, the gallery form's two-line bar (popups, a nested popup, a separator,
    // a column, named menus of which one does not resolve, a row) and the MDI window's bar with
    // its Windows Menu and Object Menu.
    HITEM globals = OutlFindChild(app_, ITYP_Globals, FALSE);
    // The menu is defined here and used by name in the bar below; the link is the text "EditMenu"
    // alone, so both places must change together.
    HITEM named = Insert(OutlFindChild(globals, ITYP_NamedPopupMenuList, FALSE), ITYP_NamedPopupMenu, "EditMenu");
    Set(named, ITYP_PopupMenuTitle, "&Edit");
    Entry(named, ITYP_MenuItem, "Cu&t", "Cuts the selection", "Ctrl+X");
    Entry(named, ITYP_MenuItem, "&Copy", "Copies the selection", "Ctrl+C");
    Entry(named, ITYP_MenuItem, "&Paste", "Pastes the clipboard", "Ctrl+V");
    HITEM bar = OutlFindChild(f, ITYP_Menu, FALSE);
    HITEM file = Entry(bar, ITYP_PopupMenu, "&File", "File commands");
    Entry(file, ITYP_MenuItem, "&Open", "Opens a gallery file", "Ctrl+O");
    Entry(file, ITYP_MenuItem, "&Save", "Saves the gallery", "Ctrl+S");
    HITEM recent = Entry(file, ITYP_PopupMenu, "&Recent");
    Entry(recent, ITYP_MenuItem, "gallery.apt", "The last file");
    Entry(recent, ITYP_MenuItem, "forms.apt");
    // Separators, columns and rows carry no text, so they go in through Insert and skip Entry.
    Insert(file, ITYP_MenuSeparator);
    Entry(file, ITYP_MenuItem, "E&xit", "Leaves the gallery", "F3");
    HITEM view = Entry(bar, ITYP_PopupMenu, "&View", "What the gallery shows");
    Entry(view, ITYP_MenuItem, "&Grid", "Shows the grid", "F5");
    Insert(view, ITYP_MenuColumn);
    Entry(view, ITYP_MenuItem, "&Zoom in", "Bigger", "Ctrl+Ins");
    Entry(view, ITYP_MenuItem, "Zoom &out", "Smaller", "Ctrl+Del");
    Insert(bar, ITYP_PopupMenuName, "EditMenu");
    Insert(bar, ITYP_PopupMenuName, "NoSuchMenu");
    Insert(bar, ITYP_MenuRow);
    Entry(bar, ITYP_MenuItem, "&Help", "About the gallery", "F1");
    HITEM mdiBar = OutlFindChild(mdi, ITYP_Menu, FALSE);
    HITEM mdiFile = Entry(mdiBar, ITYP_PopupMenu, "&File");
    Entry(mdiFile, ITYP_MenuItem, "&New child", "Opens another child", "Ctrl+N");
    Insert(mdiFile, ITYP_MenuSeparator);
    Entry(mdiFile, ITYP_MenuItem, "E&xit", "Leaves the gallery");
    HITEM windows = Entry(mdiBar, ITYP_WindowsMenu, "&Window", "The open MDI children");
    Entry(windows, ITYP_MenuItem, "&Tile", "Tiles the children");
    Entry(windows, ITYP_MenuItem, "&Cascade", "Cascades the children");
    HITEM object = Entry(mdiBar, ITYP_PopupMenu, "&Object");
    Insert(object, ITYP_ObjectMenu);
  }

  // A menu entry with its status text and keyboard accelerator when given.
  HITEM Entry(HITEM parent, WORD type, const char* text, const char* status = nullptr, const char* key = nullptr) {
    HITEM item = Insert(parent, type, text);
    if (status) Set(item, ITYP_StatusText, status);
    if (key) Set(item, ITYP_KbdMenu, key);
    return item;
  }

  // Every auto-created window of the current outline, made in run mode.
  std::vector<HWND> MakeWindows(HOUTLINE outline) {
    // Comes before any window is made: a run-mode control takes the id stored with its item,
    // whereas design mode numbers from a counter.
    EXPECT_TRUE(CmpAssignAllControlIds());
    std::vector<HWND> made;
    // The application is found from the root of the current outline, not from the argument, so the
    // outline passed in has to be the current one.
    HITEM app = OutlFindChild(OutlDocRoot(), ITYP_Application, FALSE);
    for (HITEM item = OutlGetFirstChild(app); item; item = OutlGetNextSibling(item)) {
      // The application's children also include items such as the globals, which are no windows.
      // Choice 1 is what "Yes" stores, and an item without the attribute is judged by its default.
      if (!ItypIsWindowKind(OutlItemType(item)) || AttrGetChoiceOrDefault(item, ITYP_AutoCreate) != 1) continue;
      HWND w = WobCreateItemWindow(outline, item, 0, TRUE, nullptr);
      // Two results count as failure here: 0, when creation failed, and kWobNoWindow, when the
      // item has no window of its own, which would be wrong for a top-level type.
      EXPECT_TRUE(w && w != kWobNoWindow) << OutlGetItemLabel(item, nullptr, nullptr, nullptr);
      made.push_back(WobIsClientPane(w) ? GetParent(w) : w);   // the accessory frame around it
    }
    return made;
  }

  // Writes one line for a window and then calls itself for the children, two spaces deeper each
  // time. The text is compared byte for byte with the kept tree, so any change of format here
  // calls for a new golden file.
  static void Dump(std::string& out, HWND w, int depth) {
    char cls[40], line[400];
    GetClassName(w, cls, sizeof cls);
    RECT rc;
    GetWindowRect(w, &rc);
    // GetWindowRect answers in screen coordinates. For child windows both corners are mapped to
    // the parent's client area, so moving a top-level window changes its own line and not those of
    // its controls.
    if (GetParent(w) && (GetWindowLong(w, GWL_STYLE) & WS_CHILD)) MapWindowPoints(0, GetParent(w), (POINT*)&rc, 2);
    std::string text = TstWindowText(w);
    // A library class's name holds its module handle, which depends on what was loaded before.
    std::string name = cls;
    char module[8];
    snprintf(module, sizeof module, "%x", (unsigned)GetModuleHandle("fdxgauge"));
    // The number 7 is the length of the "FdxCC::" prefix, after which the handle stands in
    // hexadecimal. With a handle of 1a2 the start "FdxCC::1a2" becomes "FdxCC::<fdxgauge>", and
    // the rest of the name stays.
    if (name.rfind("FdxCC::", 0) == 0 && name.compare(7, strlen(module), module) == 0)
      name.replace(7, strlen(module), "<fdxgauge>");
    // A longer line is cut at the buffer's size, which loses the end of a long window text; the
    // parts added below and the line end are appended apart from it.
    snprintf(line, sizeof line, "%*s%s id=%04X style=%08lX ex=%08lX (%d,%d %dx%d) \"%s\"", depth * 2, "", name.c_str(),
             (unsigned)GetDlgCtrlID(w), (unsigned long)(DWORD)GetWindowLong(w, GWL_STYLE),
             (unsigned long)(DWORD)GetWindowLong(w, GWL_EXSTYLE), rc.left, rc.top, rc.right - rc.left,
             rc.bottom - rc.top, text.c_str());
    out += line;
    // In run mode labels and frames are drawn by the form and have no windows, so the walk over
    // the children would miss them. The counts keep them in the tree: slot 1 holds labels and slot
    // 2 frames.
    if (WobIsFormClass(w)) {
      WORD counts[4];
      FedStaticCounts(w, counts);
      snprintf(line, sizeof line, " statics=%u/%u/%u", counts[1], counts[2], counts[3]);
      out += line;
    }
    if (!strcmp(cls, "Fdx:Radio") || !strcmp(cls, "Fdx:TvRadio") || !strcmp(cls, "Fdx:OptButton"))
      out += SendMessage(w, BM_GETCHECK, 0, 0) ? " checked" : "";
    if ((!strcmp(cls, "Fdx:Pict") || !strcmp(cls, "Fdx:Push") || !strcmp(cls, "Fdx:OptButton")) && WobHoldsPicture(w))
      out += " picture=" + std::to_string((int)SendMessage(w, PCM_GETKIND, 0, 0));
    // List boxes and combo boxes use different message numbers for the same question, so the count
    // message is chosen for the window at hand.
    if (!strcmp(cls, "Fdx:ListBox") || !strcmp(cls, "Fdx:ComboBox")) {
      out += " items=" + std::to_string((int)SendMessage(w, KorListMessage(w, LB_GETCOUNT), 0, 0));
    }
    out += "\n";
    // Children bottom of the z-order last, as the windows lie.
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char ccls[40];
      GetClassName(c, ccls, sizeof ccls);
      // The parts of a combo box are left out of the tree, both the drop-down list, whose class
      // name is compared without regard to case, and the children of the engine's own combo class.
      // WindowTreeOfTheSample checks them through the combo calls instead.
      if (!lstrcmpi(ccls, "COMBOLBOX") || (!strcmp(cls, "Fdx:ComboBox"))) continue;
      Dump(out, c, depth + 1);
    }
  }
};

// Without the environment variable Build does not run at all, so a change to it has no effect here
// until the sample is written anew.
TEST_F(Gallery, SampleReadsBackUnchanged) {
  std::string path = std::string(FDX_SOURCE_DIR) + "/samples/gallery.apt";
  if (getenv("FDX_REGEN_SAMPLES")) {
    Build();
    // The stream is a temporary that closes at the end of the statement, so the whole file is on
    // disk before it is read back below.
    std::ofstream(path, std::ios::binary) << AppTextWriteString(TRUE);
  }
  std::string text = TstReadFile(path);
  ASSERT_FALSE(text.empty()) << path;
  HOUTLINE read = AppTextParseBuffer(text.data(), text.size(), TRUE, nullptr);
  ASSERT_NE(read, 0);
  // The writer takes no outline and writes the current one, which after the parse is the outline
  // just read. The comparison covers the full text, spacing and order included.
  EXPECT_EQ(AppTextWriteString(TRUE), text);
  DocFree(read);
}

// The steps depend on their order: the tree is dumped before the keyboard and heap checks, because
// those change a combo box's text and destroy a control that the tree lists.
TEST_F(Gallery, WindowTreeOfTheSample) {
  std::string text = TstReadFile(std::string(FDX_SOURCE_DIR) + "/samples/gallery.apt");
  HOUTLINE read = AppTextParseBuffer(text.data(), text.size(), TRUE, nullptr);
  ASSERT_NE(read, 0);
  // The pictures are named relative to the samples folder.
  char cwd[1024];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  // The folder is changed just around the creation, when the picture files are opened, and set
  // back before the golden file is read, whose path may be relative.
  ASSERT_EQ(chdir((std::string(FDX_SOURCE_DIR) + "/samples").c_str()), 0);
  std::vector<HWND> windows = MakeWindows(read);
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_EQ(windows.size(), 5u);
  std::string tree;
  for (HWND w : windows) Dump(tree, w, 0);
  std::string golden = std::string(FDX_TEST_DATA) + "/data/gallery_tree.txt";
  // When regenerating, the comparison below reads the file just written, so that run tells nothing
  // about a change; the difference has to be looked at in the data file.
  if (getenv("FDX_REGEN_GOLDEN")) std::ofstream(golden, std::ios::binary) << tree;
  EXPECT_EQ(tree, TstReadFile(golden));
  // Every window knows its item and outline.
  for (HWND w : windows) {
    EXPECT_TRUE(OutlHasItem(w));
    EXPECT_EQ(DocFromWindow(w), read);
  }
  // Combo boxes know their parts; the parts know their combo box.
  HWND dropDown = GetDlgItem(windows[0], 0x1013), dropList = GetDlgItem(windows[0], 0x1014);
  ASSERT_TRUE(dropDown && dropList);
  EXPECT_TRUE(WobGetComboEdit(dropDown));
  EXPECT_EQ(WobGetComboEdit(dropList), 0);
  ASSERT_TRUE(WobGetComboList(dropList));
  EXPECT_EQ(WobGetComboOwner(WobGetComboList(dropList)), dropList);
  EXPECT_EQ(GetWindowProc(WobGetComboEdit(dropDown)), FEDCOMBOEDITWNDPROC);
  EXPECT_EQ(GetWindowProc(WobGetComboList(dropDown)), FEDCOMBOLISTBOXWNDPROC);
  // Keys in the edit part reach the run time's hook first, as the combo box's, then the edit.
  static HWND keyWindow;
  // A lambda passed as a plain function cannot capture a local, hence the static, which keeps its
  // value between runs and is therefore cleared first. The hook returns FALSE to let the message
  // go on; otherwise "Fri" would not reach the edit part.
  keyWindow = 0;
  FedSetHookT<FH_PREMESSAGE>([](LRESULT*, HWND hwnd, UINT msg, WPARAM, LPARAM) -> BOOL {
    if (msg == WM_CHAR) keyWindow = hwnd;
    return FALSE;
  });
  SetFocus(WobGetComboEdit(dropDown));
  TstType("Fri");
  EXPECT_EQ(keyWindow, dropDown);
  EXPECT_EQ(TstWindowText(dropDown), "Fri");
  // Sets up the run-time hooks again after the test put its own in the place for FH_PREMESSAGE.
  WobInstallRuntimeHooks();
  // Fields keep their texts in their form's local heap, a run-mode multiline field in its own.
  WORD formHeap = WobGetExtWord(windows[0], WXW_LOCALHEAP);
  ASSERT_NE(formHeap, 0);
  // The instance word of a field names the heap its text lives in. The single-line field shares
  // the form's, while the multiline field has another, which must vanish with its window: after
  // DestroyWindow the selector no longer leads to a handle.
  EXPECT_EQ(GetWindowWord(GetDlgItem(windows[0], 0x1002), GWW_HINSTANCE), formHeap);
  HWND notes = GetDlgItem(windows[0], 0x1004);
  WORD ownHeap = GetWindowWord(notes, GWW_HINSTANCE);
  EXPECT_NE(ownHeap, formHeap);
  EXPECT_NE(KrnSelectorToHandle(ownHeap), 0);
  DestroyWindow(notes);
  EXPECT_EQ(KrnSelectorToHandle(ownHeap), 0);
  BOOL anyOpen = FALSE, anyDefined = FALSE;
  EXPECT_EQ(FedCountOpenChildWindows(&anyOpen, &anyDefined), 5);
  EXPECT_TRUE(anyOpen && anyDefined);
  HWND field = GetDlgItem(windows[0], 0x1002);   // after its label, which took 0x1001
  ASSERT_TRUE(field);
  EXPECT_EQ(OutlItemTypeFromWindow(field), kObjField);
  EXPECT_EQ(DocFromWindow(field), read);
  // An optional picture for the eye. The pump lets waiting paint messages run first, and it must
  // happen while the windows still exist.
  if (getenv("FDX_GALLERY_SHOT")) {
    TstPump();
    TstSaveScreenshot(getenv("FDX_GALLERY_SHOT"));
  }
  // The windows go before the outline is freed, as they are bound to its items.
  for (HWND w : windows) DestroyWindow(w);
  EXPECT_EQ(FedCountOpenChildWindows(&anyOpen, &anyDefined), 0);
  EXPECT_FALSE(anyOpen);
  DocFree(read);
}

TEST_F(FedItemTest, RadioGroupsOpenAfterOtherControlsAndSeparators) {
  HITEM form = Window(ITYP_FormWindow, "frm", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""},
                                                {ITYP_WindowWidth, "4\""}, {ITYP_WindowHeight, "3\""}});
  // (The item-type table takes no Group Separator under a form's contents; a check box
  // separates the first two runs here.)
  for (int i = 0; i < 3; i++) Child(form, ITYP_RadioButton, "rb");
  Child(form, ITYP_CheckBox, "cb");
  for (int i = 0; i < 2; i++) Child(form, ITYP_RadioButton, "rb");
  Child(form, ITYP_PushButton, "pb");
  Child(form, ITYP_RadioButton, "rb");
  ASSERT_TRUE(CmpAssignControlIds(form));
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  // One entry for each control in order: three radio buttons, the check box, two radio buttons,
  // the push button, one radio button. A group starts at 0, 4 and 7, the first radio button after
  // the start or after another kind of control.
  const BOOL starts[8] = {1, 0, 0, 0, 1, 0, 0, 1};
  for (int i = 0; i < 8; i++) {
    SCOPED_TRACE(i);
    HWND c = GetDlgItem(w, 0x1001 + i);
    ASSERT_TRUE(c);
    if (i == 3 || i == 6) continue;   // the check box and the push button
    DWORD style = (DWORD)GetWindowLong(c, GWL_STYLE);
    // A group's first button needs both styles at once; the others may have one of them but not
    // both. The same button is the one that starts checked.
    EXPECT_EQ((style & (WS_GROUP | WS_TABSTOP)) == (WS_GROUP | WS_TABSTOP), starts[i]);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), starts[i]);
  }
  EXPECT_EQ(GetFocus(), GetDlgItem(w, 0x1001));   // the first tab stop
  // In design mode the ids come from the running counter and nothing starts checked.
  WobResetDesignIds();
  HWND design = WobCreateItemWindow(outline_, form, 0, FALSE, nullptr);
  ASSERT_TRUE(design);
  EXPECT_TRUE(GetDlgItem(design, 4097));
  EXPECT_EQ(SendMessage(GetDlgItem(design, 4097), BM_GETCHECK, 0, 0), 0);
  // The item now leads to the design window although the run-mode window made from it is still
  // open.
  EXPECT_EQ(OutlGetItemHwnd(form), design);
  HWND again = WobCreateItemWindow(outline_, form, 0, FALSE, nullptr);
  EXPECT_TRUE(GetDlgItem(again, 4097 + 8));   // the counter goes on
  // A marked item among the marked items' parent becomes a selected design window.
  HITEM contents = OutlFindChild(form, ITYP_FormContents, FALSE);
  HITEM second = OutlGetNextSibling(OutlGetFirstChild(contents));
  // Being selected takes two things: the flag on the item and the document's note of which parent
  // the marked items share. Both are set before the window is made, because the creation reads
  // them.
  IhpHandleToPtr(second)[oiFlags] |= OIF_MARKED;
  SetDword(DocCurRecord(), drItemMarkParent, contents);
  HWND selected = WobCreateItemWindow(outline_, form, 0, FALSE, nullptr);
  ASSERT_TRUE(selected);
  EXPECT_FALSE(WobIsSelected(GetWindow(selected, GW_CHILD)));
  EXPECT_TRUE(WobIsSelected(OutlGetItemHwnd(second)));
}

TEST_F(FedItemTest, ItemsWithoutWindowsAndRunModeStatics) {
  HITEM form = Window(ITYP_FormWindow, "frm", {{ITYP_WindowLeft, "0.1\""}, {ITYP_WindowTop, "0.1\""},
                                                {ITYP_WindowWidth, "4\""}, {ITYP_WindowHeight, "3\""}});
  HITEM label = Child(form, ITYP_BkgdText, "&Name:");
  Child(form, ITYP_Field, "df");
  HITEM frame = Child(form, ITYP_Frame);
  // The table is inserted as the application's last child, which is how the same expression finds
  // it again to reach its contents list. If the insertion fails, the parent is 0.
  HITEM column = Insert(Insert(app_, ITYP_TableWindow, "tbl") ? OutlFindChild(OutlGetLastChildRaw(app_), ITYP_TableContents, FALSE) : 0,
                        ITYP_TableColumn, "col");
  ASSERT_TRUE(CmpAssignControlIds(form));
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(WobCreateItemWindow(outline_, column, w, TRUE, nullptr), kWobNoWindow);
  // This result means that the item was handled without a window, unlike 0 for failure. The call
  // still adds the frame to the form a second time, so the count below is 2 and not 1.
  EXPECT_EQ(WobCreateItemWindow(outline_, frame, w, TRUE, nullptr), kWobNoWindow);
  WORD counts[4];
  FedStaticCounts(w, counts);
  EXPECT_EQ(counts[1], 1);   // the label
  EXPECT_EQ(counts[2], 2);   // the frame, and the one just added
  // The label names the field that follows it.
  struct Find { HWND control; } found = {0};
  // The walk hands each static's record to the callback, and TRUE asks for the next one. The
  // result travels through the pointer argument, since the callback cannot capture anything.
  FedWalkStatics(w, [](HWND, const BYTE* r, const RECT*, void* d) -> BOOL {
    if (GetWord(r, fsrKind) == kObjBkText) ((Find*)d)->control = GetWord(r, fsrControl);
    return TRUE;
  }, &found, FALSE);
  EXPECT_EQ(found.control, GetDlgItem(w, 0x1002));
  // Statics as windows: the label and the frame have windows of their own.
  WobSetStaticsAsWindowsReader([]() -> BOOL { return TRUE; });
  HWND windows = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  WobSetStaticsAsWindowsReader(nullptr);
  ASSERT_TRUE(windows);
  EXPECT_TRUE(WobIsBkTextClass(GetDlgItem(windows, 0x1001)));
  EXPECT_EQ(TstWindowText(GetDlgItem(windows, 0x1001)), "&Name:");
  (void)label;
}

TEST_F(FedItemTest, TopLevelWindowsFoldBackOntoTheScreen) {
  setenv("FORMIDEX_SCREEN", "640x480", 1);
  // The screen size is read when the screen is made; the fold uses the metrics as they are.
  int cxScreen = GetSystemMetrics(SM_CXSCREEN);
  unsetenv("FORMIDEX_SCREEN");
  SIZE cs = FedScreenCharSize();
  HITEM form = Window(ITYP_FormWindow, "frm");
  char left[16], width[16];
  // x = the screen width + 60 pixels, 100 pixels wide.
  snprintf(left, sizeof left, "%ld", (long)WobPixelsToUnits(cxScreen + 60, cs, FALSE));
  snprintf(width, sizeof width, "%ld", (long)WobPixelsToUnits(100, cs, FALSE));
  // The conversion gives thousandths of an inch, so the point goes in three digits from the end:
  // "6875" becomes 6.875 inches. The number must have at least three digits, or the place to
  // insert at would lie outside the text.
  std::string l = std::string(left).insert(strlen(left) - 3, ".") + "\"";
  std::string wd = std::string(width).insert(strlen(width) - 3, ".") + "\"";
  // The list holds bare pointers, so the strings they point into are named variables that outlive
  // the loop.
  for (auto& a : Attrs{{ITYP_WindowLeft, l.c_str()}, {ITYP_WindowTop, "0.1\""}, {ITYP_WindowWidth, wd.c_str()},
                       {ITYP_WindowHeight, "1\""}})
    Set(form, a.first, a.second);
  // The expected place starts from the engine's own unfolded numbers, not from cxScreen + 60,
  // because the trip through inches can round.
  WobWindowSpec spec;
  WobComputeWindowSpec(outline_, form, FALSE, &spec, cs);
  HWND w = WobCreateItemWindow(outline_, form, 0, TRUE, nullptr);
  ASSERT_TRUE(w);
  // The window's place runs over twice the screen's width and is mirrored when its right edge
  // passes the screen. With a screen of 640, a character 8 wide, left 700 and width 100: 700 + 100
  // exceeds 640, so x = 2 * 540 - 4 - 700 = 376. With left 1200 the result is -124, which the last
  // step turns into 124.
  int x = spec.left % (2 * cxScreen);
  if (x + spec.width > cxScreen) x = 2 * (cxScreen - spec.width) - cs.cx / 2 - x;
  if (x < 0) x = -x;
  EXPECT_EQ(TstWindowRect(w).left, x);
  EXPECT_LT(TstWindowRect(w).left, cxScreen);
}

}  // namespace

namespace {

// Stands outside the test because the box procedure is a plain function that has no other place to
// leave the texts.
std::vector<std::string> g_boxes;
// Answers OK at once and shows nothing, so a message box cannot stop the test while it waits for a
// user.
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}

// The field before the failing child is created first, so the form is already half built when
// creation gives up. The test asks for three things: the result 0, nothing left on the screen and
// a single message.
TEST_F(FedItemTest, AFailedChildDestroysItsWindowAndTellsTheUser) {
  MsgBoxProc previous = MsgSetBoxProc(RecordBox);
  g_boxes.clear();
  HITEM form = Window(ITYP_FormWindow, "frm");
  Child(form, ITYP_Field, "df");
  Child(form, ITYP_ChildTable, "tblChild");   // the table window's classes are not there
  ASSERT_TRUE(CmpAssignControlIds(form));
  int before = 0;
  // EnumWindows visits top-level windows, so equal counts before and after show that the form
  // itself was destroyed, and its field with it.
  EnumWindows([](HWND, LPARAM n) -> BOOL { ++*(int*)n; return TRUE; }, (LPARAM)&before);
  EXPECT_EQ(WobCreateItemWindow(outline_, form, 0, TRUE, nullptr), 0);
  int after = 0;
  EnumWindows([](HWND, LPARAM n) -> BOOL { ++*(int*)n; return TRUE; }, (LPARAM)&after);
  EXPECT_EQ(after, before);
  // Exactly one box: the failure passes from the child up to its form but is told once.
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Not enough System Resources to create window.");
  // No item, no outline, no parent for a control: 0 without a box.
  EXPECT_EQ(WobCreateItemWindow(outline_, 0, 0, TRUE, nullptr), 0);
  EXPECT_EQ(WobCreateItemWindow(0, form, 0, TRUE, nullptr), 0);
  EXPECT_EQ(WobCreateItemWindow(outline_, Child(form, ITYP_PushButton, "pb"), 0, TRUE, nullptr), 0);
  EXPECT_EQ(g_boxes.size(), 1u);
  // The recorder would otherwise stay in place and swallow the boxes of later tests in the same
  // program.
  MsgSetBoxProc(previous);
}

}  // namespace
