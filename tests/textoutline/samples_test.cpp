// The sample applications of samples/: each loads without an error and goes through writer ->
// reader -> writer unchanged. With FDX_REGEN_SAMPLES set, the samples are first written anew from
// the outlines built below (the files keep the writer's own form, so they read back unchanged).
// Also the way through a real file and its file reference.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "appfile/appfile.h"
#include "appfile/convert.h"
#include "tests/textoutline/textoutline_fixture.h"

namespace {

class Samples : public TextOutline {
 public:
  HITEM Child(HITEM item, WORD type) {
    HITEM c = OutlFindChild(item, type, FALSE);
    EXPECT_NE(c, 0u) << "type " << type;
    return c;
  }
  HITEM Section(HITEM app, WORD type) { return Child(Child(app, ITYP_Globals), type); }
  void SetAttr(HITEM item, WORD attrType, const char* text) {
    EXPECT_TRUE(AttrSetValueText(item, attrType, text, 0, FALSE)) << attrType << " " << text;
  }
  // "On <message>" under an item's Message Actions, with its statements.
  void OnMessage(HITEM owner, const char* message, std::initializer_list<std::pair<WORD, const char*>> body) {
    HITEM actions = OutlItemType(owner) == ITYP_Application ? Section(owner, ITYP_AppActions)
                                                            : Child(owner, ITYP_OnActions);
    HITEM on = Insert(actions, ITYP_OnMessage, message);
    for (auto& s : body) Insert(on, s.first, s.second);
  }
  HITEM Control(HITEM window, WORD type, const char* name, const char* title, const char* left,
                const char* top) {
    HITEM c = Insert(Child(window, ItypChildListType(OutlItemType(window))), type, name);
    if (title) SetAttr(c, ITYP_WindowTitle, title);
    SetAttr(c, ITYP_WindowLeft, left);
    SetAttr(c, ITYP_WindowTop, top);
    return c;
  }

  void Forms() {
    HITEM app = NewApp("Customer entry form");
    Insert(Section(app, ITYP_Variables), ITYP_StringVar, "sGreeting");
    OnMessage(app, "KOM_AppStartup", {{ITYP_SetStmt, "sGreeting = 'Welcome'"}});
    HITEM form = Insert(app, ITYP_FormWindow, "frmCustomer");
    SetAttr(form, ITYP_WindowTitle, "Customer");
    Insert(Child(form, ITYP_Description), ITYP_Remark, "Enter a customer and save it.\r\nEsc leaves the form.");
    Control(form, ITYP_BkgdText, "&Name:", nullptr, "0.2\"", "0.3\"");
    HITEM name = Control(form, ITYP_Field, "dfName", nullptr, "1.2\"", "0.3\"");
    Insert(Child(name, ITYP_FieldData), ITYP_DataLength, "40");
    Control(form, ITYP_BkgdText, "&City:", nullptr, "0.2\"", "0.7\"");
    Control(form, ITYP_Field, "dfCity", nullptr, "1.2\"", "0.7\"");
    HITEM save = Control(form, ITYP_PushButton, "pbSave", "&Save", "1.2\"", "1.3\"");
    OnMessage(save, "KOM_Click", {{ITYP_IfStmt, "dfName = ''"}});
    HITEM check = OutlGetFirstChildRaw(OutlGetLastChildRaw(Child(save, ITYP_OnActions)));
    Insert(check, ITYP_ReturnStmt, "FALSE");
    HITEM close = Control(form, ITYP_PushButton, "pbClose", "&Close", "2.4\"", "1.3\"");
    OnMessage(close, "KOM_Click", {{ITYP_FunctionCall, "KorDestroyWindow( hWndForm )"}});
    OnMessage(form, "KOM_Create", {{ITYP_SetStmt, "dfName = sGreeting"}});
  }

  void Table() {
    HITEM app = NewApp("Order list");
    HITEM vars = Section(app, ITYP_Variables);
    Insert(vars, ITYP_SqlHandleVar, "hSql");
    Insert(vars, ITYP_StringVar, "sSelect");
    HITEM table = Insert(app, ITYP_TableWindow, "tblOrders");
    SetAttr(table, ITYP_WindowTitle, "Orders");
    // Room for 500 rows, which may be discarded: the table reads them again when needed.
    SetAttr(table, ITYP_TableMemSize, "500");
    SetAttr(table, ITYP_TableMemDiscard, "Yes");
    HITEM contents = Child(table, ITYP_TableContents);
    // Name, title, width, justification, editable.
    const char* columns[][5] = {{"colId", "Order", "0.8\"", "Right", "No"},
                                {"colCustomer", "Customer", "2.0\"", "Left", "Yes"},
                                {"colTotal", "Total", "1.2\"", "Right", "Yes"}};
    for (auto& c : columns) {
      HITEM col = Insert(contents, ITYP_TableColumn, c[0]);
      SetAttr(col, ITYP_ColumnTitle, c[1]);
      SetAttr(col, ITYP_ColumnWidth, c[2]);
      SetAttr(col, ITYP_Justify, c[3]);
      SetAttr(col, ITYP_Editable, c[4]);
    }
    OnMessage(table, "KOM_Create",
              {{ITYP_SetStmt, "sSelect = 'select id, customer, total from orders into :colId, :colCustomer, :colTotal'"},
               {ITYP_FunctionCall, "SqlConnect( hSql )"},
               {ITYP_FunctionCall, "KorTblPopulate( hWndForm, hSql, sSelect, TBL_FillAll )"}});
    OnMessage(table, "KOM_Destroy", {{ITYP_FunctionCall, "SqlDisconnect( hSql )"}});
  }

  void Mdi() {
    HITEM app = NewApp("Workspace");
    HITEM mdi = Insert(app, ITYP_MDIWindow, "mdiMain");
    SetAttr(mdi, ITYP_WindowTitle, "Workspace");
    HITEM menu = Child(mdi, ITYP_Menu);
    HITEM file = Insert(menu, ITYP_PopupMenu, "&File");
    HITEM about = Insert(file, ITYP_MenuItem, "&About...");
    Insert(Child(about, ITYP_MenuActions), ITYP_FunctionCall, "KorModalDialog( dlgAbout, hWndForm )");
    Insert(file, ITYP_MenuSeparator);
    HITEM quit = Insert(file, ITYP_MenuItem, "E&xit");
    Insert(Child(quit, ITYP_MenuActions), ITYP_FunctionCall, "KorQuit(  )");
    HITEM dlg = Insert(app, ITYP_DialogBox, "dlgAbout");
    SetAttr(dlg, ITYP_WindowTitle, "About Workspace");
    Control(dlg, ITYP_BkgdText, "A sample of our own.", nullptr, "0.3\"", "0.3\"");
    HITEM ok = Control(dlg, ITYP_PushButton, "pbOk", "OK", "1.0\"", "0.8\"");
    OnMessage(ok, "KOM_Click", {{ITYP_FunctionCall, "KorEndDialog( hWndForm, 1 )"}});
  }

  // Every message its objects hear goes into the list box at the bottom, in the order heard
  // (and, when the run is given a file name, into that file, a line each): the creation
  // messages, the focus, the answers to KOM_Validate, KOM_FieldEdit, the clicks, a drag from
  // one list to the other and KOM_CreateComplete.
  void Events() {
    HITEM app = NewApp("Messages as they come");
    HITEM vars = Section(app, ITYP_Variables);
    Insert(vars, ITYP_WindowVar, "hLog");
    Insert(vars, ITYP_WindowVar, "hLogList");
    Insert(vars, ITYP_StringVar, "sEarly[*]");
    Insert(vars, ITYP_NumberVar, "nEarly");
    Insert(vars, ITYP_NumberVar, "i");
    Insert(vars, ITYP_FileVar, "fLog");
    Insert(vars, ITYP_BooleanVar, "bFile");
    // Note(sText): into the list once it is known, kept until then; and into the file.
    HITEM note = Insert(Section(app, ITYP_IntFunctions), ITYP_IntFunName, "Note");
    Insert(Child(note, ITYP_IntParameters), ITYP_StringVar, "sText");
    HITEM body = Child(note, ITYP_DoActions);
    HITEM early = Insert(body, ITYP_IfStmt, "hLog = hWndNULL");
    Insert(early, ITYP_SetStmt, "sEarly[nEarly] = sText");
    Insert(early, ITYP_SetStmt, "nEarly = nEarly + 1");
    HITEM shown = Insert(body, ITYP_ElseStmt);
    Insert(shown, ITYP_FunctionCall, "KorListAdd( hLog, sText )");
    Insert(Insert(body, ITYP_IfStmt, "bFile"), ITYP_FunctionCall, "KorFilePutStr( fLog, sText )");
    OnMessage(app, "KOM_AppStartup", {{ITYP_SetStmt, "nEarly = 0"}});
    Insert(Insert(Child(Section(app, ITYP_AppActions), ITYP_OnMessage), ITYP_IfStmt, "nArgCount > 0"), ITYP_SetStmt,
           "bFile = KorFileOpen( fLog, strArgArray[0], OF_Write | OF_Create )");

    HITEM form = Insert(app, ITYP_FormWindow, "frmEvents");
    SetAttr(form, ITYP_WindowTitle, "Events");
    SetAttr(form, ITYP_WindowLeft, "0.5\"");
    SetAttr(form, ITYP_WindowTop, "0.5\"");
    SetAttr(form, ITYP_WindowWidth, "5.6\"");
    SetAttr(form, ITYP_WindowHeight, "6.6\"");
    Insert(Child(form, ITYP_Description), ITYP_Remark, "Every message the objects hear is listed below, in order.");
    auto hears = [&](HITEM item, const char* name, std::initializer_list<const char*> messages) {
      for (const char* m : messages) {
        std::string line = std::string("Note( '") + name + " " + m + "' )";
        OnMessage(item, m, {{ITYP_FunctionCall, line.c_str()}});
      }
    };
    Control(form, ITYP_BkgdText, "&Name:", nullptr, "0.2\"", "0.2\"");
    HITEM name = Control(form, ITYP_Field, "dfName", nullptr, "1.0\"", "0.2\"");
    hears(name, "dfName", {"KOM_Create", "KOM_SetFocus", "KOM_KillFocus", "KOM_FieldEdit"});
    // A name of "x" is refused.
    OnMessage(name, "KOM_Validate", {{ITYP_IfStmt, "dfName = 'x'"}});
    HITEM refuse = OutlGetLastChildRaw(OutlGetLastChildRaw(Child(name, ITYP_OnActions)));
    Insert(refuse, ITYP_FunctionCall, "Note( 'dfName KOM_Validate: refused' )");
    Insert(refuse, ITYP_ReturnStmt, "VALIDATE_Cancel");
    HITEM validated = OutlGetLastChildRaw(Child(name, ITYP_OnActions));
    Insert(validated, ITYP_FunctionCall, "Note( 'dfName KOM_Validate: valid' )");
    Insert(validated, ITYP_ReturnStmt, "VALIDATE_Ok");
    Control(form, ITYP_BkgdText, "&Age:", nullptr, "0.2\"", "0.6\"");
    HITEM age = Control(form, ITYP_Field, "dfAge", nullptr, "1.0\"", "0.6\"");
    SetAttr(age, ITYP_DataType, "Number");
    hears(age, "dfAge", {"KOM_Create", "KOM_SetFocus", "KOM_KillFocus", "KOM_FieldEdit"});
    OnMessage(age, "KOM_Validate", {{ITYP_FunctionCall, "Note( 'dfAge KOM_Validate: valid, not edited' )"},
                                    {ITYP_ReturnStmt, "VALIDATE_OkClearFlag"}});
    HITEM click = Control(form, ITYP_PushButton, "pbClick", "C&lick", "3.4\"", "0.2\"");
    hears(click, "pbClick", {"KOM_Create", "KOM_Click"});
    HITEM from = Control(form, ITYP_ListBox, "lbFrom", nullptr, "0.2\"", "1.0\"");
    HITEM to = Control(form, ITYP_ListBox, "lbTo", nullptr, "2.0\"", "1.0\"");
    for (HITEM list : {from, to}) {
      SetAttr(list, ITYP_WindowWidth, "1.6\"");
      SetAttr(list, ITYP_WindowHeight, "0.9\"");
    }
    OnMessage(from, "KOM_Create", {{ITYP_FunctionCall, "Note( 'lbFrom KOM_Create' )"},
                                   {ITYP_FunctionCall, "KorListAdd( hWndItem, 'apple' )"},
                                   {ITYP_FunctionCall, "KorListAdd( hWndItem, 'pear' )"}});
    OnMessage(from, "KOM_DragCanAutoStart", {{ITYP_ReturnStmt, "TRUE"}});
    hears(from, "lbFrom", {"KOM_DragStart", "KOM_DragEnd"});
    OnMessage(from, "KOM_DragNotify", {{ITYP_IfStmt, "lParam = KOM_DragDrop"}});
    Insert(OutlGetLastChildRaw(OutlGetLastChildRaw(Child(from, ITYP_OnActions))), ITYP_FunctionCall,
           "Note( 'lbFrom KOM_DragNotify: dropped' )");
    hears(to, "lbTo", {"KOM_Create", "KOM_DragEnter", "KOM_DragDrop"});
    HITEM log = Control(form, ITYP_ListBox, "lbLog", nullptr, "0.2\"", "2.1\"");
    SetAttr(log, ITYP_WindowWidth, "5.0\"");
    SetAttr(log, ITYP_WindowHeight, "4.0\"");
    SetAttr(log, ITYP_VertScroll, "Yes");
    OnMessage(log, "KOM_Create", {{ITYP_FunctionCall, "Note( 'lbLog KOM_Create' )"}, {ITYP_SetStmt, "hLogList = hWndItem"}});
    HITEM close = Control(form, ITYP_PushButton, "pbClose", "&Close", "3.4\"", "0.6\"");
    OnMessage(close, "KOM_Click", {{ITYP_FunctionCall, "KorDestroyWindow( hWndForm )"}});
    hears(form, "frmEvents", {"KOM_Create"});
    // Once the form is whole the kept lines go into the list, and the rest straight after.
    OnMessage(form, "KOM_CreateComplete", {{ITYP_FunctionCall, "Note( 'frmEvents KOM_CreateComplete' )"},
                                           {ITYP_SetStmt, "hLog = hLogList"},
                                           {ITYP_SetStmt, "i = 0"},
                                           {ITYP_WhileStmt, "i < nEarly"}});
    HITEM flush = OutlGetLastChildRaw(OutlGetLastChildRaw(Child(form, ITYP_OnActions)));
    Insert(flush, ITYP_FunctionCall, "KorListAdd( hLog, sEarly[i] )");
    Insert(flush, ITYP_SetStmt, "i = i + 1");
  }

  void Check(const char* name, void (Samples::*build)()) {
    std::string path = std::string(FDX_SOURCE_DIR) + "/samples/" + name;
    if (getenv("FDX_REGEN_SAMPLES")) {
      (this->*build)();
      std::ofstream(path, std::ios::binary) << Write(TRUE);
    }
    std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty()) << path;
    Boxes() = BoxLog{};
    ASSERT_NE(Read(text), 0);
    EXPECT_TRUE(Boxes().ids.empty());
    std::string first = Write(TRUE);
    EXPECT_EQ(first, text);
    EXPECT_EQ(RoundTrip(first, TRUE), first);
    // The same outline in the Text form also goes round unchanged.
    std::string plain = Write(FALSE);
    EXPECT_EQ(RoundTrip(plain, FALSE), plain);
  }
};

TEST_F(Samples, FormWithFieldsAndPushButtons) { Check("forms.apt", &Samples::Forms); }
TEST_F(Samples, TableWindowOverAQuery) { Check("table.apt", &Samples::Table); }
TEST_F(Samples, MdiWindowWithMenuAndDialog) { Check("mdi.apt", &Samples::Mdi); }
TEST_F(Samples, EveryMessageOfAFormInOrder) { Check("events.apt", &Samples::Events); }

}  // namespace

namespace {

// Through files: the text replaces a longer old file whole, and the file reads back through its
// file reference, which the new outline keeps.
TEST_F(TextOutline, ThroughAFile) {
  std::string path = std::string(FDX_BINARY_DIR) + "/textoutline_file.apt";
  std::ofstream(path, std::ios::binary) << std::string(100000, 'o');
  HITEM app = NewApp("file");
  Insert(app, ITYP_FormWindow, "frmFile");
  AppTextSetIndented(FALSE);
  OFSTRUCT of{};
  HFILE f = OpenFile(path.c_str(), &of, OF_READWRITE);
  ASSERT_NE(f, HFILE_ERROR);
  ASSERT_TRUE(AppFileWriteText(f));
  _lclose(f);
  std::string text = ReadFile(path);
  EXPECT_EQ(text, Write(FALSE));

  AppFileRef ref;
  AppFileRefInit(&ref);
  ref.hFile = (SHORT)OpenFile(path.c_str(), &ref.of, OF_READ);
  ASSERT_GE(ref.hFile, 0);
  HOUTLINE h = AppFileLoad(0, &ref);
  ASSERT_NE(h, 0);
  outlines.push_back(h);
  EXPECT_EQ(ref.hFile, -1);
  EXPECT_EQ(Write(FALSE), text);
  EXPECT_EQ(strcmp((const char*)DocRecordPtr(h) + drOfStruct + offsetof(OFSTRUCT, szPathName), ref.of.szPathName), 0);

  // Within a conversion scope a file of the current version keeps its reference just the same.
  AppFileRefInit(&ref);
  ref.hFile = (SHORT)OpenFile(path.c_str(), &ref.of, OF_READ);
  ASSERT_GE(ref.hFile, 0);
  DocConvertScope(TRUE);
  h = AppFileLoad(0, &ref);
  DocConvertScope(FALSE);
  ASSERT_NE(h, 0);
  outlines.push_back(h);
  EXPECT_EQ(ref.hFile, -1);
  EXPECT_STREQ((const char*)DocRecordPtr(h) + drOfStruct + offsetof(OFSTRUCT, szPathName), ref.of.szPathName);
  remove(path.c_str());
}

}  // namespace
