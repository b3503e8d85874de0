// The sample applications of samples/: each loads without an error and goes through writer ->
// reader -> writer unchanged. With FDX_REGEN_SAMPLES set, the samples are first written anew from
// the outlines built below (the files keep the writer's own form, so they read back unchanged).
// Also the way through a real file and its file reference.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "appfile/appfile.h"
#include "appfile/convert.h"
#include "tests/textoutline/textoutline_fixture.h"
#include "tests/filetext.h"

namespace {

// Builds sample applications as outlines in memory and checks that the files kept for them read
// and write back without a change. A builder such as Forms or Table starts with NewApp, finds the
// fixed sections through Child and Section, and hangs controls, attributes and statements under
// them. Builders run only when the samples are regenerated; otherwise Check works from the stored
// file alone. New items are expected to land last in their parent, because the builders find a
// statement they have just inserted as a last child. A separate test takes a small outline through
// a real file and its reference.
class Samples : public TextOutline {
 public:
  // Looks up a child that should already be there and creates nothing. A missing child is reported
  // with its type number, but the zero item is still returned, so the helper that called goes on
  // and may report further failures caused by the first one.
  HITEM Child(HITEM item, WORD type) {
    HITEM c = OutlFindChild(item, type, FALSE);
    // EXPECT is needed here because the ASSERT macros of GoogleTest return from the function
    // without a value, and this method has to return an item.
    EXPECT_NE(c, 0u) << "type " << type;
    return c;
  }
  // Reaches a section in two steps, first the global declarations of the application and then the
  // wanted type below them. It relies on NewApp having made both levels, as nothing is inserted on
  // the way.
  HITEM Section(HITEM app, WORD type) { return Child(Child(app, ITYP_Globals), type); }
  void SetAttr(HITEM item, WORD attrType, const char* text) {
    // A refused value fails the test without stopping the builder. The message carries the
    // attribute number and the text, which is what tells apart the dozens of calls made while one
    // sample is built.
    EXPECT_TRUE(AttrSetValueText(item, attrType, text, 0, FALSE)) << attrType << " " << text;
  }
  // A list attribute by its choice number; an Input Mask or Format by the item's own picture.
  void SetChoice(HITEM item, WORD attrType, WORD choice) {
    // The choice is stored as two bytes with the low byte first, whatever the byte order of the
    // machine: choice 1 becomes 01 00, and 0xFFFF becomes FF FF.
    BYTE b[2] = {(BYTE)choice, (BYTE)(choice >> 8)};
    EXPECT_TRUE(AttrSetEx(item, attrType, ATAG_LIST, b, 2)) << attrType;
  }
  // An own picture takes two entries under the same attribute: the list choice 0xFFFF, which says
  // that the picture is the item's own, and the picture as text. Writing just one of them would
  // leave the attribute half described.
  void SetPicture(HITEM item, WORD attrType, const char* picture) {
    SetChoice(item, attrType, 0xFFFF);
    // The length counts the closing zero byte, so the mask "99999" is stored as 6 bytes. The cast
    // to WORD limits a picture to what fits in 16 bits.
    EXPECT_TRUE(AttrSetEx(item, attrType, ATAG_TEXT, picture, (WORD)(strlen(picture) + 1))) << attrType;
  }
  // "On <message>" under an item's Message Actions, with its statements.
  void OnMessage(HITEM owner, const char* message, std::initializer_list<std::pair<WORD, const char*>> body) {
    // The application keeps its actions under the global declarations, while other items have a
    // list of their own, so the owner's type decides where to look. Each call adds a new On item,
    // even when the owner already has one for that message.
    HITEM actions = OutlItemType(owner) == ITYP_Application ? Section(owner, ITYP_AppActions)
                                                            : Child(owner, ITYP_OnActions);
    HITEM on = Insert(actions, ITYP_OnMessage, message);
    // The statements go in as a flat row of siblings. A block inside an If or a While has to be
    // added afterwards by the caller, who finds the statement as the last child of the last On
    // item; further insertions at either level would change what that lookup finds.
    for (auto& s : body) Insert(on, s.first, s.second);
  }
  // A window's place and size.
  void Place(HITEM window, const char* left, const char* top, const char* width, const char* height) {
    // Pairs each attribute with its argument so that one loop can set all four. The values are
    // texts with an inch mark, such as 4.2", and go through the same conversion as other attribute
    // texts.
    const std::pair<WORD, const char*> kPlace[] = {
        {ITYP_WindowLeft, left}, {ITYP_WindowTop, top}, {ITYP_WindowWidth, width}, {ITYP_WindowHeight, height}};
    for (const auto& p : kPlace) SetAttr(window, p.first, p.second);
  }
  // Adds a control to the contents list of a window and sets its place; the size stays at the
  // default unless the caller sets it. For background text the name argument is the visible label,
  // such as "&Name:", which is why those calls pass nullptr as the title. Left and top are set
  // without a test and must not be null.
  HITEM Control(HITEM window, WORD type, const char* name, const char* title, const char* left,
                const char* top) {
    // The type of the contents list depends on the type of the window, so it is asked for and not
    // written out. That lets the same helper fill form windows and dialog boxes.
    HITEM c = Insert(Child(window, ItypChildListType(OutlItemType(window))), type, name);
    if (title) SetAttr(c, ITYP_WindowTitle, title);
    SetAttr(c, ITYP_WindowLeft, left);
    SetAttr(c, ITYP_WindowTop, top);
    return c;
  }

  // Builds the customer form and then appends the orders form to the same application. The
  // greeting shows data passing between actions: the application's start-up action fills the
  // global sGreeting, and the form's create action copies it into dfName.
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
    // Finds the If that was just inserted, by way of the last On action of the button. That action
    // holds a single statement, so its first child is the If, and the Return added next becomes
    // its body: an empty name ends the click with FALSE.
    HITEM check = OutlGetFirstChildRaw(OutlGetLastChildRaw(Child(save, ITYP_OnActions)));
    Insert(check, ITYP_ReturnStmt, "FALSE");
    HITEM close = Control(form, ITYP_PushButton, "pbClose", "&Close", "2.4\"", "1.3\"");
    OnMessage(close, "KOM_Click", {{ITYP_FunctionCall, "KorDestroyWindow( hWndForm )"}});
    OnMessage(form, "KOM_Create", {{ITYP_SetStmt, "dfName = sGreeting"}});
    Clipboard(form);
    Orders(app);
  }

  // The customer form's tool bar: Cut, Copy and Paste act on the field in the focus (a tool bar
  // button takes no focus).
  void Clipboard(HITEM form) {
    SetChoice(form, ITYP_AccesoriesEnabledNo, 1);
    // The buttons are 0.8" wide and start 0.9" apart, at 0.1", 1.0" and 1.9", which leaves a gap
    // of 0.1" between neighbours. A wider button needs new left values as well.
    ToolBar(form, "0.8\"",
            {{"pbCut", "Cu&t", "0.1\"", "KorEditCut(  )"},
             {"pbCopy", "Co&py", "1.0\"", "KorEditCopy(  )"},
             {"pbPaste", "P&aste", "1.9\"", "KorEditPaste(  )"}});
  }
  // Push buttons on a window's tool bar, each a name, title, left and the call its click makes;
  // a width of nullptr leaves the default.
  void ToolBar(HITEM window, const char* width, std::initializer_list<std::array<const char*, 4>> buttons) {
    // The tool bar has a contents list of its own, one level below the tool bar item. Control puts
    // items into the list of the window itself, so the buttons are inserted here by hand.
    HITEM bar = Child(Child(window, ITYP_FormToolBar), ITYP_FormContents);
    for (auto& b : buttons) {
      HITEM button = Insert(bar, ITYP_PushButton, b[0]);
      SetAttr(button, ITYP_WindowTitle, b[1]);
      SetAttr(button, ITYP_WindowLeft, b[2]);
      SetAttr(button, ITYP_WindowTop, "0.05\"");
      // With nullptr the width attribute is not touched at all. The MDI window uses this and
      // spaces its buttons 1.3" apart, while the customer form passes 0.8" and can place them
      // closer.
      if (width) SetAttr(button, ITYP_WindowWidth, width);
      OnMessage(button, "KOM_Click", {{ITYP_FunctionCall, b[3]}});
    }
  }

  // The orders form prints: Print frames the page rectangle (PRT_nShowFormPageRect) and prints
  // the form; its KOM_Print reads that rectangle and shows it on the status line. A picture holds
  // the application's own file, packaged, when the application runs in its folder.
  void Printing(HITEM form) {
    // The four numbers are variables of the form, so the print action can have them filled by
    // KorPrtExtractRect and then use them in the status text. The names here must match the names
    // inside those statement texts.
    HITEM vars = Child(form, ITYP_FormVariables);
    for (const char* v : {"nLeft", "nTop", "nRight", "nBottom"}) Insert(vars, ITYP_NumberVar, v);
    HITEM print = Control(form, ITYP_PushButton, "pbPrint", "P&rint", "2.4\"", "2.7\"");
    OnMessage(print, "KOM_Click",
              {{ITYP_FunctionCall, "KorPrtSetParmNum( PRT_nShowFormPageRect, 1 )"},
               {ITYP_FunctionCall, "KorPrtPrintForm( hWndForm )"}});
    OnMessage(form, "KOM_Print", {{ITYP_IfStmt, "KorPrtExtractRect( lParam, nLeft, nTop, nRight, nBottom )"}});
    // The KOM_Print action was added to the form a moment ago, so it is the last On item and the
    // If is its last statement. Orders calls this method after adding its KOM_Create action;
    // another action added between these two lines would send the next statement into the wrong
    // block.
    HITEM extracted = OutlGetLastChildRaw(OutlGetLastChildRaw(Child(form, ITYP_OnActions)));
    // Being inside the If, the status line is written only when the rectangle could be extracted.
    // For the values 10, 20, 300 and 400 the text comes out as "Page 10,20 - 300,400".
    Insert(extracted, ITYP_FunctionCall,
           "KorStatusSetText( hWndForm, 'Page ' || KorNumberToStrX( nLeft, 0 ) || ',' || KorNumberToStrX( nTop, 0 ) || "
           "' - ' || KorNumberToStrX( nRight, 0 ) || ',' || KorNumberToStrX( nBottom, 0 ) )");
    HITEM pic = Control(form, ITYP_Pict, "picFile", nullptr, "3.8\"", "0.3\"");
    SetAttr(pic, ITYP_WindowWidth, "2.0\"");
    SetAttr(pic, ITYP_WindowHeight, "1.0\"");
    OnMessage(pic, "KOM_Create", {{ITYP_FunctionCall, "KorOLEFileInsert( hWndItem, 'forms.apt' )"}});
  }

  // A form of orders: an amount in currency behind a mask, a due date in a private day-month-year
  // profile whose date separator a button changes, a list of orders in columns with multiple
  // selection, the application files in a combo box and a status line that counts the choice.
  void Orders(HITEM app) {
    // Inserted straight under the application, so the orders form becomes a sibling of the
    // customer form and follows it in the written file. Since the stored sample is compared whole,
    // changing the order of insertions here means regenerating it.
    HITEM form = Insert(app, ITYP_FormWindow, "frmOrders");
    SetAttr(form, ITYP_WindowTitle, "Orders");
    SetChoice(form, ITYP_AccesoriesEnabledNo, 1);
    Insert(Child(form, ITYP_Description), ITYP_Remark, "Formats, profiles, lists and a status line.");
    HITEM vars = Child(form, ITYP_FormVariables);
    Insert(vars, ITYP_NumberVar, "nTabs[*]");
    Insert(vars, ITYP_NumberVar, "nChosen[*]");
    Insert(vars, ITYP_StringVar, "sSpec");
    Insert(vars, ITYP_StringVar, "sSeparator");
    Control(form, ITYP_BkgdText, "&Amount:", nullptr, "0.2\"", "0.3\"");
    HITEM amount = Control(form, ITYP_Field, "dfAmount", nullptr, "1.2\"", "0.3\"");
    SetAttr(amount, ITYP_DataType, "Number");
    // The mask is an own picture and not one of the listed choices, so it has to go through
    // SetPicture; SetChoice alone could not carry the text.
    SetPicture(amount, ITYP_InputMask, "99999");
    Control(form, ITYP_BkgdText, "&Due:", nullptr, "0.2\"", "0.7\"");
    HITEM due = Control(form, ITYP_Field, "dfDue", nullptr, "1.2\"", "0.7\"");
    SetAttr(due, ITYP_DataType, "Date/Time");
    HITEM separator = Control(form, ITYP_PushButton, "pbSeparator", "Se&parator", "2.6\"", "0.7\"");
    // The click first reads the current separator of the due date into sSeparator and then decides
    // by it. Starting from a slash, one click sets a hyphen and the next one sets the slash again;
    // any other separator also becomes a slash.
    OnMessage(separator, "KOM_Click",
              {{ITYP_FunctionCall, "KorFmtGetParmStr( dfDue, FMT_Parm_sDate, sSeparator )"},
               {ITYP_IfStmt, "sSeparator = '/'"}});
    // Takes the If, which is the second and last statement of the click action. This must happen
    // before the Else is added below, because from then on the last statement is the Else.
    HITEM check = OutlGetLastChildRaw(OutlGetLastChildRaw(Child(separator, ITYP_OnActions)));
    Insert(check, ITYP_FunctionCall, "KorFmtSetParmStr( dfDue, FMT_Parm_sDate, '-' )");
    // The Else is a sibling of the If and not a child, so it is inserted into the On item right
    // after it. A statement placed between the two would part the Else from its condition.
    HITEM otherwise = Insert(OutlGetLastChildRaw(Child(separator, ITYP_OnActions)), ITYP_ElseStmt);
    Insert(otherwise, ITYP_FunctionCall, "KorFmtSetParmStr( dfDue, FMT_Parm_sDate, '/' )");
    HITEM orders = Control(form, ITYP_ListBox, "lbOrders", nullptr, "0.2\"", "1.1\"");
    SetAttr(orders, ITYP_MultSel, "Yes");
    SetAttr(orders, ITYP_WindowWidth, "3.4\"");
    SetAttr(orders, ITYP_WindowHeight, "1.0\"");
    HITEM files = Control(form, ITYP_ComboBox, "cmbFiles", nullptr, "0.2\"", "2.3\"");
    SetAttr(files, ITYP_WindowWidth, "2.0\"");
    HITEM count = Control(form, ITYP_PushButton, "pbCount", "C&ount", "2.4\"", "2.3\"");
    OnMessage(count, "KOM_Click",
              {{ITYP_FunctionCall, "KorListGetMultiSelect( lbOrders, nChosen )"},
               {ITYP_FunctionCall, "KorStatusSetText( hWndForm, KorNumberToStrX( KorListQueryMultiCount( lbOrders ), 0 ) || ' "
                                   "orders chosen' )"}});
    // The create action sets up the whole form in order. For the due date the profile call comes
    // before the call that changes the date order, and the value follows both. Each list row joins
    // three texts with character 9, a tab, so the two tab stops at 0.7 and 3.0 place the second
    // and third column.
    OnMessage(form, "KOM_Create",
              {{ITYP_FunctionCall, "KorFmtSetFormat( dfAmount, FMT_Format_Currency )"},
               {ITYP_SetStmt, "dfAmount = 1234.5"},
               {ITYP_FunctionCall, "KorFmtSetFormat( dfDue, FMT_Format_Date )"},
               {ITYP_FunctionCall, "KorFmtSetProfile( dfDue, -1 )"},
               {ITYP_FunctionCall, "KorFmtSetParmInt( dfDue, FMT_Parm_iDate, FMT_Date_DMY )"},
               {ITYP_SetStmt, "dfDue = KorDateConstruct( 2024, 3, 15, 0, 0, 0 )"},
               {ITYP_SetStmt, "nTabs[0] = 0.7"},
               {ITYP_SetStmt, "nTabs[1] = 3.0"},
               {ITYP_FunctionCall, "KorListSetTabs( lbOrders, nTabs )"},
               {ITYP_FunctionCall, "KorListAdd( lbOrders, '1001' || KorNumberToChar( 9 ) || 'Harbour Foods' || "
                                   "KorNumberToChar( 9 ) || '$310.00' )"},
               {ITYP_FunctionCall, "KorListAdd( lbOrders, '1002' || KorNumberToChar( 9 ) || 'Mill Street Bakery' || "
                                   "KorNumberToChar( 9 ) || '$87.50' )"},
               {ITYP_FunctionCall, "KorListAdd( lbOrders, '1003' || KorNumberToChar( 9 ) || 'North Quay Books' || "
                                   "KorNumberToChar( 9 ) || '$1,045.20' )"},
               {ITYP_SetStmt, "sSpec = '*.apt'"},
               {ITYP_FunctionCall, "KorListFiles( cmbFiles, hWndNULL, sSpec, 0 )"},
               {ITYP_FunctionCall, "KorListSetSelect( cmbFiles, 0 )"},
               {ITYP_FunctionCall, "KorTBarSetVisible( hWndForm, FALSE )"},
               {ITYP_FunctionCall, "KorStatusSetText( hWndForm, 'Choose orders, then Count' )"}});
    // Comes after the KOM_Create action has been added, since Printing finds its own action as the
    // last one of the form. The items it adds therefore also follow the others in the sample file.
    Printing(form);
  }

  // Builds two windows that work together: a table window over a database query, and a form whose
  // eight buttons steer it. The handle hWndOrders joins them: the table stores its own window
  // there, and the buttons send their numbers to it. The database is filled by the start-up
  // action, so the table has rows to show when it is populated.
  void Table() {
    HITEM app = NewApp("Order list");
    HITEM vars = Section(app, ITYP_Variables);
    Insert(vars, ITYP_SqlHandleVar, "hSql");
    Insert(vars, ITYP_StringVar, "sSelect");
    for (const char* n : {"nId", "nTotal", "nFound"}) Insert(vars, ITYP_NumberVar, n);
    Insert(vars, ITYP_SqlHandleVar, "hEdit");
    Insert(vars, ITYP_WindowVar, "hWndOrders");
    Insert(vars, ITYP_StringVar, "sCustomer");
    // Start-up: the database of 10,000 orders, made the first time the sample runs.
    OnMessage(app, "KOM_AppStartup",
              {{ITYP_SetStmt, "SqlDatabase = 'ORDERS'"},
               {ITYP_FunctionCall, "SqlConnect( hSql )"},
               {ITYP_FunctionCall,
                "SqlImmediate( 'CREATE TABLE IF NOT EXISTS orders (id INTEGER, customer VARCHAR(30), total DECIMAL(9,2))' )"},
               {ITYP_FunctionCall, "SqlExists( 'SELECT id FROM orders', nFound )"},
               {ITYP_IfStmt, "NOT nFound"}});
    // Finds the If that tests nFound, the last statement of the start-up action. What goes into it
    // runs only when the query found no row, so a second start does not add the orders again.
    HITEM make = OutlGetLastChildRaw(OutlGetLastChildRaw(Section(app, ITYP_AppActions)));
    Insert(make, ITYP_FunctionCall, "SqlPrepare( hSql, 'INSERT INTO orders VALUES (:nId, :sCustomer, :nTotal)' )");
    // The loop counts nId up before it uses it, so starting from 0 the orders are numbered 1 to
    // 10000. The insert was prepared once above and is executed once a round with the current
    // values of the bound variables.
    HITEM loop = Insert(make, ITYP_WhileStmt, "nId < 10000");
    Insert(loop, ITYP_SetStmt, "nId = nId + 1");
    // Spreads the names so that neighbouring orders differ: order 1 gives 7919 mod 997 = 940,
    // order 2 gives 883. As 997 is prime and does not divide 7919, the names repeat only after 997
    // orders. The values are computed, so each new database gets the same rows.
    Insert(loop, ITYP_SetStmt, "sCustomer = 'Customer ' || KorNumberToStrX( KorNumberMod( nId * 7919, 997 ), 0 )");
    // The total is the remainder of 31 times the number, plus a quarter: order 1 costs 31.25 and
    // order 33, with 1023 mod 1000, costs 23.25. The totals therefore do not rise with the order
    // number.
    Insert(loop, ITYP_SetStmt, "nTotal = KorNumberMod( nId * 31, 1000 ) + 0.25");
    Insert(loop, ITYP_FunctionCall, "SqlExecute( hSql )");
    // Inserted into the If and not into the loop, so it runs once after the last row. Inside the
    // loop a commit would end the prepared insert, as the note about Delete and Apply further down
    // explains.
    Insert(make, ITYP_FunctionCall, "SqlCommit( hSql )");
    HITEM table = Insert(app, ITYP_TableWindow, "tblOrders");
    SetAttr(table, ITYP_WindowTitle, "Orders");
    // Room for 6,400 rows kept in memory (the most a table keeps), so that they can be sorted:
    // the table shows the first 6,000 orders.
    SetAttr(table, ITYP_TableMemSize, "6400");
    SetAttr(table, ITYP_TableMemDiscard, "No");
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
    // The table announces itself in hWndOrders first, so that the buttons of the other form have a
    // target. It opens a second connection, hEdit, for changes, while hSql serves the select that
    // fills the table. The select stops at id 6000, which stays below the 6400 rows the table may
    // keep.
    OnMessage(table, "KOM_Create",
              {{ITYP_SetStmt, "hWndOrders = hWndForm"},
               {ITYP_SetStmt, "sSelect = 'select id, customer, total from orders where id <= 6000 order by id "
                              "into :colId, :colCustomer, :colTotal'"},
               {ITYP_FunctionCall, "SqlConnect( hEdit )"},
               {ITYP_FunctionCall, "KorTblPopulate( hWndForm, hSql, sSelect, TBL_FillAll )"}});
    // The buttons of frmActions send KOM_User with their number: the table's own action runs it,
    // with the table's columns in scope.
    const char* actions[][2] = {{"1", "KorTblPopulate( hWndForm, hSql, sSelect, TBL_FillAll )"},
                                {"2", "KorTblPopulate( hWndForm, hSql, sSelect, TBL_FillNormal )"},
                                {"3", "KorTblPopulate( hWndForm, hSql, sSelect, TBL_FillAllBackground )"},
                                {"4", "KorTblSortRows( hWndForm, 2, TBL_SortIncreasing )"},
                                {"5", "KorTblCopyRows( hWndForm, ROW_Selected, 0 )"},
                                {"6", "KorTblPasteRows( hWndForm )"}};
    // The action starts with an empty body, because its statements are Ifs that need bodies of
    // their own. The lookup below fetches it at once, while it is still the last action of the
    // table.
    OnMessage(table, "KOM_User", {});
    HITEM user = OutlGetLastChildRaw(Child(table, ITYP_OnActions));
    for (auto& a : actions) {
      // The Ifs stand side by side without an Else. None of the bodies changes wParam, so one
      // message runs at most one of them, and a number with no If does nothing.
      HITEM on = Insert(user, ITYP_IfStmt, (std::string("wParam = ") + a[0]).c_str());
      Insert(on, ITYP_FunctionCall, a[1]);
    }
    // Delete and Apply prepare their statements when they run: a commit ends the statements
    // prepared before it.
    HITEM remove = Insert(user, ITYP_IfStmt, "wParam = 7");
    Insert(remove, ITYP_FunctionCall, "SqlPrepare( hEdit, 'DELETE FROM orders WHERE id = :colId' )");
    Insert(remove, ITYP_FunctionCall, "KorTblDeleteSelected( hWndForm, hEdit )");
    Insert(remove, ITYP_FunctionCall, "SqlCommit( hEdit )");
    // Apply sends new rows before changed ones, both over hEdit. The update is prepared only after
    // the inserts have run, because both statements use the same handle. One commit at the end
    // covers the two steps together.
    HITEM apply = Insert(user, ITYP_IfStmt, "wParam = 8");
    Insert(apply, ITYP_FunctionCall, "SqlPrepare( hEdit, 'INSERT INTO orders VALUES (:colId, :colCustomer, :colTotal)' )");
    Insert(apply, ITYP_FunctionCall, "KorTblDoInserts( hWndForm, hEdit, TRUE )");
    Insert(apply, ITYP_FunctionCall,
           "SqlPrepare( hEdit, 'UPDATE orders SET customer = :colCustomer, total = :colTotal WHERE id = :colId' )");
    Insert(apply, ITYP_FunctionCall, "KorTblDoUpdates( hWndForm, hEdit, TRUE )");
    Insert(apply, ITYP_FunctionCall, "SqlCommit( hEdit )");
    // The end of a background fill shows in the caption.
    OnMessage(table, "KOM_FetchDone", {{ITYP_FunctionCall, "KorSetWindowText( hWndForm, 'Orders: every row fetched' )"}});
    OnMessage(table, "KOM_Destroy", {{ITYP_FunctionCall, "SqlDisconnect( hSql )"}});

    HITEM form = Insert(app, ITYP_FormWindow, "frmActions");
    SetAttr(form, ITYP_WindowTitle, "Order actions");
    SetAttr(form, ITYP_WindowLeft, "0.1\"");
    SetAttr(form, ITYP_WindowTop, "6.6\"");
    SetAttr(form, ITYP_WindowWidth, "10.4\"");
    SetAttr(form, ITYP_WindowHeight, "0.9\"");
    // The position in this array decides what a button does: the label at index i gets the name
    // and the message number i + 1. "De&lete" stands at index 6 and so sends 7, which the table
    // answers with its delete branch. Moving a label without changing the table's branches would
    // give it another button's action.
    const char* buttons[] = {"&All", "On &demand", "&Background", "&Sort", "&Copy", "&Paste", "De&lete", "Appl&y"};
    for (int i = 0; i < 8; i++) {
      // The left edge is cut to four characters: index 0 gives 0.100000 and so 0.10", index 7
      // gives 9.060000 and so 9.06". This works while one digit stands before the point. With a
      // width of 1.2" the last button ends at 10.26", inside the form's 10.4".
      std::string name = "pb" + std::to_string(i + 1), left = std::to_string(0.1 + 1.28 * i).substr(0, 4) + "\"";
      HITEM b = Control(form, ITYP_PushButton, name.c_str(), buttons[i], left.c_str(), "0.1\"");
      SetAttr(b, ITYP_WindowWidth, "1.2\"");
      // The statement text is a temporary string, and the list only holds a pointer to its
      // characters. The temporary lives until the end of this whole call, so the pointer is good
      // for as long as OnMessage runs and must not be taken out into a variable.
      OnMessage(b, "KOM_Click", {{ITYP_FunctionCall, ("KorSendMsg( hWndOrders, KOM_User, " + std::to_string(i + 1) + ", 0 )").c_str()}});
    }
  }

  // Builds an MDI window with a menu, two child forms and a tool bar, and a separate About dialog.
  // Menu items keep their statements in an actions list of their own and not under an On item, so
  // OnMessage is not used for them.
  void Mdi() {
    HITEM app = NewApp("Workspace");
    HITEM mdi = Insert(app, ITYP_MDIWindow, "mdiMain");
    SetAttr(mdi, ITYP_WindowTitle, "Workspace");
    SetChoice(mdi, ITYP_AccesoriesEnabledNo, 1);
    HITEM menu = Child(mdi, ITYP_Menu);
    HITEM file = Insert(menu, ITYP_PopupMenu, "&File");
    HITEM about = Insert(file, ITYP_MenuItem, "&About...");
    // The statement refers to the dialog by its name, although the item dlgAbout is inserted
    // further down. The name there and the name in this text have to be changed together.
    Insert(Child(about, ITYP_MenuActions), ITYP_FunctionCall, "KorModalDialog( dlgAbout, hWndForm )");
    Insert(file, ITYP_MenuSeparator);
    HITEM quit = Insert(file, ITYP_MenuItem, "E&xit");
    Insert(Child(quit, ITYP_MenuActions), ITYP_FunctionCall, "KorQuit(  )");
    HITEM dlg = Insert(app, ITYP_DialogBox, "dlgAbout");
    SetAttr(dlg, ITYP_WindowTitle, "About Workspace");
    Control(dlg, ITYP_BkgdText, "A sample of our own.", nullptr, "0.3\"", "0.3\"");
    HITEM ok = Control(dlg, ITYP_PushButton, "pbOk", "OK", "1.0\"", "0.8\"");
    OnMessage(ok, "KOM_Click", {{ITYP_FunctionCall, "KorEndDialog( hWndForm, 1 )"}});
    // Two children, and the buttons that tile, cascade and arrange them.
    for (const char* name : {"frmNotes", "frmTasks"}) {
      HITEM child = Insert(Child(mdi, ITYP_MDIContents), ITYP_FormWindow, name);
      // Skips the three letters "frm", so frmNotes gets the title Notes and frmTasks the title
      // Tasks. A name added to the list must begin with a prefix of the same length.
      SetAttr(child, ITYP_WindowTitle, name + 3);
    }
    ToolBar(mdi, nullptr,
            {{"pbTile", "&Tile", "0.1\"", "KorMDITile( mdiMain, TRUE )"},
             {"pbCascade", "&Cascade", "1.4\"", "KorMDICascade( mdiMain )"},
             {"pbArrange", "&Arrange", "2.7\"", "KorMDIArrangeIcons( mdiMain )"}});
  }

  // A form whose buttons open six windows of one form item, each with its number as a parameter
  // (cascaded), run a modal dialog and show the value it ended with, move and size the last
  // window by half an inch, pop up a Named Menu at the cursor, disable and enable the
  // application, and send a message to all of the form's children.
  void Windows() {
    HITEM app = NewApp("Windows and dialogs");
    HITEM vars = Section(app, ITYP_Variables);
    // The handle and numbers are global because several actions share them. The open loop leaves
    // the window it made last in hChild, and the Move button later reads it from there.
    Insert(vars, ITYP_WindowVar, "hChild");
    for (const char* n : {"i", "nAnswer", "nX", "nY", "nCX", "nCY"}) Insert(vars, ITYP_NumberVar, n);
    Insert(vars, ITYP_BooleanVar, "bDisabled");
    // The name "Actions" is what the Menu button passes to KorTrackPopupMenu, so this name and the
    // text of that statement must agree.
    HITEM popup = Insert(Section(app, ITYP_NamedPopupMenuList), ITYP_NamedPopupMenu, "Actions");
    HITEM chosen = Insert(popup, ITYP_MenuItem, "&Say hello");
    Insert(Child(chosen, ITYP_MenuActions), ITYP_FunctionCall,
           "KorMessageBox( 'Chosen from the popup menu.', 'Windows', MB_Ok )");

    HITEM form = Insert(app, ITYP_FormWindow, "frmMain");
    SetAttr(form, ITYP_WindowTitle, "Windows");
    Place(form, "0.2\"", "0.2\"", "4.2\"", "2.4\"");
    // The body is an initializer_list, which does not own its elements. They live as long as the
    // array below because that array is initialized directly with braces; a Button copied into
    // something that lives longer would be left with a dangling body.
    struct Button {
      const char *name, *title, *left, *top;
      std::initializer_list<std::pair<WORD, const char*>> body;
    };
    // The buttons stand in two rows of three, with steps of 1.3" across and 0.4" down. The bodies
    // are flat lists: the While of pbOpen and the If of pbDisable end theirs and get their inner
    // statements after the loop. Disable stores the disabled state in bDisabled before it enables
    // the application again, so its If can confirm both changes.
    const Button buttons[] = {
        {"pbOpen", "&Open six", "0.2\"", "0.2\"", {{ITYP_SetStmt, "i = 0"}, {ITYP_WhileStmt, "i < 6"}}},
        {"pbAsk", "&Ask...", "1.5\"", "0.2\"",
         {{ITYP_SetStmt, "nAnswer = KorModalDialog( dlgAsk, hWndForm )"},
          {ITYP_SetStmt, "dfResult = 'The dialog ended with ' || KorNumberToStrX( nAnswer, 0 )"}}},
        {"pbMove", "&Move", "2.8\"", "0.2\"",
         {{ITYP_FunctionCall, "KorGetWindowLoc( hChild, nX, nY )"},
          {ITYP_FunctionCall, "KorSetWindowLoc( hChild, nX + 0.5, nY + 0.5 )"},
          {ITYP_FunctionCall, "KorGetWindowSize( hChild, nCX, nCY )"},
          {ITYP_FunctionCall, "KorSetWindowSize( hChild, nCX + 0.5, nCY + 0.5 )"},
          {ITYP_SetStmt, "dfResult = 'The last window moved and grew'"}}},
        {"pbMenu", "Me&nu", "0.2\"", "0.6\"",
         {{ITYP_FunctionCall, "KorTrackPopupMenu( hWndForm, 'Actions', TPM_CursorX | TPM_CursorY, 0, 0 )"}}},
        {"pbDisable", "&Disable", "1.5\"", "0.6\"",
         {{ITYP_FunctionCall, "KorAppDisable(  )"},
          {ITYP_SetStmt, "bDisabled = NOT KorIsWindowEnabled( hWndForm )"},
          {ITYP_FunctionCall, "KorAppEnable(  )"},
          {ITYP_IfStmt, "bDisabled AND KorIsWindowEnabled( hWndForm )"}}},
        {"pbSend", "&Send", "2.8\"", "0.6\"",
         {{ITYP_FunctionCall, "KorSendMsgToChildren( hWndForm, KOM_User, 0, 0 )"}}},
    };
    // Keeps the button items in the order of the array, so that the later steps can reach one by
    // number: 0 is pbOpen and 4 is pbDisable. A button inserted before those shifts the numbers
    // used below.
    std::vector<HITEM> made;
    for (const Button& b : buttons) {
      made.push_back(Control(form, ITYP_PushButton, b.name, b.title, b.left, b.top));
      OnMessage(made.back(), "KOM_Click", b.body);
    }
    // The last statement of a button's KOM_Click, and the KOM_Click itself.
    auto click = [&](int i) { return OutlGetLastChildRaw(Child(made[i], ITYP_OnActions)); };
    // Fetches the While while it is still the last statement of the click action. The result line
    // is added to the same action three lines down, after which this lookup would find that line
    // instead.
    HITEM open = OutlGetLastChildRaw(click(0));
    // The parameter is i + 1 and i is raised afterwards, so the six windows receive the numbers 1
    // to 6. The number arrives in the window parameter nNumber of frmChild, whose create action
    // puts it into the caption.
    Insert(open, ITYP_SetStmt, "hChild = KorCreateWindow( frmChild, hWndNULL, i + 1 )");
    Insert(open, ITYP_SetStmt, "i = i + 1");
    Insert(click(0), ITYP_SetStmt, "dfResult = 'Six windows opened'");
    Insert(OutlGetLastChildRaw(click(4)), ITYP_SetStmt, "dfResult = 'Disabled, then enabled again'");
    Control(form, ITYP_BkgdText, "Result:", nullptr, "0.2\"", "1.1\"");
    HITEM result = Control(form, ITYP_Field, "dfResult", nullptr, "1.0\"", "1.1\"");
    SetAttr(result, ITYP_WindowWidth, "3.0\"");
    Control(form, ITYP_BkgdText, "Heard:", nullptr, "0.2\"", "1.5\"");
    HITEM heard = Control(form, ITYP_Field, "dfHeard", nullptr, "1.0\"", "1.5\"");
    SetAttr(heard, ITYP_WindowWidth, "3.0\"");
    // This field is the one child of the form that has an action for KOM_User. When the Send
    // button sends the message to the form's children, the text appearing here shows that it
    // arrived.
    OnMessage(heard, "KOM_User", {{ITYP_SetStmt, "dfHeard = 'The message'"}});

    HITEM child = Insert(app, ITYP_FormWindow, "frmChild");
    SetAttr(child, ITYP_WindowTitle, "Window");
    // The form must not open by itself at the start, since its caption needs the number that the
    // open loop passes. The dialog below is marked in the same way, because the Ask button runs
    // it.
    SetAttr(child, ITYP_AutoCreate, "No");
    Place(child, "4.6\"", "0.2\"", "2.6\"", "1.4\"");
    Insert(Child(child, ITYP_WindowParameters), ITYP_NumberVar, "nNumber");
    OnMessage(child, "KOM_Create",
              {{ITYP_FunctionCall, "KorSetWindowText( hWndForm, 'Window ' || KorNumberToStrX( nNumber, 0 ) )"}});

    HITEM dlg = Insert(app, ITYP_DialogBox, "dlgAsk");
    SetAttr(dlg, ITYP_WindowTitle, "Ask");
    SetAttr(dlg, ITYP_AutoCreate, "No");
    SetAttr(Control(dlg, ITYP_BkgdText, "Which answer?", nullptr, "0.3\"", "0.2\""), ITYP_WindowWidth, "2.0\"");
    // The two buttons end the dialog with 1 and with 2. That number is the value of the
    // KorModalDialog call, so the Ask button shows which of them was pressed.
    OnMessage(Control(dlg, ITYP_PushButton, "pbYes", "&Yes", "0.3\"", "0.7\""), "KOM_Click",
              {{ITYP_FunctionCall, "KorEndDialog( hWndForm, 1 )"}});
    OnMessage(Control(dlg, ITYP_PushButton, "pbNo", "&No", "1.6\"", "0.7\""), "KOM_Click",
              {{ITYP_FunctionCall, "KorEndDialog( hWndForm, 2 )"}});
  }

  // Every message its objects hear goes into the list box at the bottom, in the order heard
  // (and, when the run is given a file name, into that file, a line each): the creation
  // messages, the focus, the answers to KOM_Validate, KOM_FieldEdit, the clicks, a drag from
  // one list to the other and KOM_CreateComplete.
  void Events() {
    // Builds a form whose objects report what they hear through the function Note. The global hLog
    // acts as a switch: while it is null the lines are collected in sEarly, and afterwards they go
    // straight into the list box. This way messages from before the form is whole keep their place
    // in the order.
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
    // As long as no list is known, the text goes to sEarly[nEarly] and the counter is raised after
    // it. So nEarly is the number of kept lines, and they stand at the indexes 0 to nEarly - 1, as
    // the flushing loop expects.
    HITEM early = Insert(body, ITYP_IfStmt, "hLog = hWndNULL");
    Insert(early, ITYP_SetStmt, "sEarly[nEarly] = sText");
    Insert(early, ITYP_SetStmt, "nEarly = nEarly + 1");
    // The Else has to follow the If on hLog directly, so it is added before the If for the file.
    // That second If stands on its own and writes the line in both cases, kept or shown.
    HITEM shown = Insert(body, ITYP_ElseStmt);
    Insert(shown, ITYP_FunctionCall, "KorListAdd( hLog, sText )");
    Insert(Insert(body, ITYP_IfStmt, "bFile"), ITYP_FunctionCall, "KorFilePutStr( fLog, sText )");
    OnMessage(app, "KOM_AppStartup", {{ITYP_SetStmt, "nEarly = 0"}});
    // Picks the start-up action by type, the only On item of the application at this point, and
    // nests the file opening in a test for an argument. bFile takes the result of the opening, so
    // Note writes to the file only after it succeeded.
    Insert(Insert(Child(Section(app, ITYP_AppActions), ITYP_OnMessage), ITYP_IfStmt, "nArgCount > 0"), ITYP_SetStmt,
           "bFile = KorFileOpen( fLog, strArgArray[0], OF_Write | OF_Create )");

    HITEM form = Insert(app, ITYP_FormWindow, "frmEvents");
    SetAttr(form, ITYP_WindowTitle, "Events");
    SetAttr(form, ITYP_WindowLeft, "0.5\"");
    SetAttr(form, ITYP_WindowTop, "0.5\"");
    SetAttr(form, ITYP_WindowWidth, "5.6\"");
    SetAttr(form, ITYP_WindowHeight, "6.6\"");
    Insert(Child(form, ITYP_Description), ITYP_Remark, "Every message the objects hear is listed below, in order.");
    // Adds one action for each message name, and each makes a single call: for dfName and
    // KOM_Create the statement reads Note( 'dfName KOM_Create' ). Messages that need a further
    // statement or a return value are written out by hand instead.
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
    // Finds the If of the validation just added, so that its body gets the note and the refusing
    // return. That return leaves the action, and the two statements added after the If therefore
    // run only for a name other than x.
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
    // The notification reports several stages of a drag, and the If lets only the drop through.
    // Without it the list would fill with a line for each notification.
    OnMessage(from, "KOM_DragNotify", {{ITYP_IfStmt, "lParam = KOM_DragDrop"}});
    Insert(OutlGetLastChildRaw(OutlGetLastChildRaw(Child(from, ITYP_OnActions))), ITYP_FunctionCall,
           "Note( 'lbFrom KOM_DragNotify: dropped' )");
    hears(to, "lbTo", {"KOM_Create", "KOM_DragEnter", "KOM_DragDrop"});
    HITEM log = Control(form, ITYP_ListBox, "lbLog", nullptr, "0.2\"", "2.1\"");
    SetAttr(log, ITYP_WindowWidth, "5.0\"");
    SetAttr(log, ITYP_WindowHeight, "4.0\"");
    SetAttr(log, ITYP_VertScroll, "Yes");
    // The list box stores itself in hLogList and not yet in hLog. If it set hLog here, the
    // messages that follow would appear in the list ahead of the earlier ones that still wait in
    // sEarly.
    OnMessage(log, "KOM_Create", {{ITYP_FunctionCall, "Note( 'lbLog KOM_Create' )"}, {ITYP_SetStmt, "hLogList = hWndItem"}});
    HITEM close = Control(form, ITYP_PushButton, "pbClose", "&Close", "3.4\"", "0.6\"");
    OnMessage(close, "KOM_Click", {{ITYP_FunctionCall, "KorDestroyWindow( hWndForm )"}});
    hears(form, "frmEvents", {"KOM_Create"});
    // Once the form is whole the kept lines go into the list, and the rest straight after.
    OnMessage(form, "KOM_CreateComplete", {{ITYP_FunctionCall, "Note( 'frmEvents KOM_CreateComplete' )"},
                                           {ITYP_SetStmt, "hLog = hLogList"},
                                           {ITYP_SetStmt, "i = 0"},
                                           {ITYP_WhileStmt, "i < nEarly"}});
    // Takes the While of the action just added. That action notes its own message while hLog is
    // still null, so this line becomes the last of the kept ones; only then is hLog set and the
    // loop copies sEarly[0] up to sEarly[nEarly - 1] into the list in order.
    HITEM flush = OutlGetLastChildRaw(OutlGetLastChildRaw(Child(form, ITYP_OnActions)));
    Insert(flush, ITYP_FunctionCall, "KorListAdd( hLog, sEarly[i] )");
    Insert(flush, ITYP_SetStmt, "i = i + 1");
  }

  // One button for each family of system services: an INI file written and read back, a log
  // line, a five-second wait cursor over a pause, the colour and font dialogs applied to the
  // field, a picture loaded from a file chosen in the open dialog, the form's cursor set from a
  // Cursor resource (its file named relative to the samples folder, like the gallery's pictures),
  // an item dragged from one list to the other and the files dropped on the form listed.
  void System() {
    // Builds one form with a button for each service. Controls that other actions need announce
    // themselves in global window variables when they are created: hText, hPicture and hFiles. The
    // dialogs and drop actions then work on those handles.
    HITEM app = NewApp("System services");
    HITEM vars = Section(app, ITYP_Variables);
    for (const char* v : {"sValue", "sFace", "sPath", "sFile", "sFilters[*]", "sFiles[*]"}) Insert(vars, ITYP_StringVar, v);
    for (const char* v : {"nSize", "nEnh", "nColour", "nIndex", "nCount", "i", "x", "y"}) Insert(vars, ITYP_NumberVar, v);
    for (const char* v : {"hText", "hPicture", "hFiles", "hSource"}) Insert(vars, ITYP_WindowVar, v);
    HITEM cross = Insert(Section(app, ITYP_Resources), ITYP_ResCursor, "crsCross");
    // The file name is the own value of the resource's file item, so ATTR_OWN is given in place of
    // an attribute type. The name crsCross of the resource is what the Cursor button hands to
    // KorResId.
    SetAttr(Child(cross, ITYP_ResFile), ATTR_OWN, "gallery\\cross.cur");
    HITEM form = Insert(app, ITYP_FormWindow, "frmSystem");
    SetAttr(form, ITYP_WindowTitle, "System services");
    SetAttr(form, ITYP_WindowLeft, "0.5\"");
    SetAttr(form, ITYP_WindowTop, "0.5\"");
    SetAttr(form, ITYP_WindowWidth, "6.0\"");
    SetAttr(form, ITYP_WindowHeight, "5.0\"");
    Insert(Child(form, ITYP_Description), ITYP_Remark, "Profiles, the log, the wait cursor, colours, fonts, pictures, cursors, "
                                                        "drag and drop and files dropped on the form.");
    OnMessage(form, "KOM_Create", {{ITYP_FunctionCall, "KorDropFilesAcceptFiles( hWndForm, TRUE )"}});
    // The files dropped on the form, listed in order.
    OnMessage(form, "KOM_DropFiles", {{ITYP_FunctionCall, "KorListClear( hFiles )"},
                                      {ITYP_SetStmt, "nCount = KorDropFilesQueryFiles( hWndForm, sFiles )"},
                                      {ITYP_SetStmt, "i = 0"},
                                      {ITYP_WhileStmt, "i < nCount"}});
    // Finds the While at the end of the drop action while it is still the last action of the form.
    // The list is cleared before the loop, so a second drop replaces the names of the first.
    HITEM each = OutlGetLastChildRaw(OutlGetLastChildRaw(Child(form, ITYP_OnActions)));
    Insert(each, ITYP_FunctionCall, "KorListAdd( hFiles, sFiles[i] )");
    Insert(each, ITYP_SetStmt, "i = i + 1");
    HITEM text = Control(form, ITYP_Field, "dfText", nullptr, "0.2\"", "0.2\"");
    SetAttr(text, ITYP_WindowWidth, "5.4\"");
    OnMessage(text, "KOM_Create", {{ITYP_SetStmt, "hText = hWndItem"}});
    // Makes a button of the common width with its click action, and returns it so that a caller
    // can add statements inside a final If. Calls that need no inner block ignore the result.
    auto button = [&](const char* name, const char* title, const char* left, const char* top,
                      std::initializer_list<std::pair<WORD, const char*>> body) {
      HITEM b = Control(form, ITYP_PushButton, name, title, left, top);
      SetAttr(b, ITYP_WindowWidth, "1.2\"");
      OnMessage(b, "KOM_Click", body);
      return b;
    };
    // The value shown comes from the file and not from the statement: it is written, read back
    // into sValue and then put into the field. If the reading finds no entry, the field shows the
    // given default 'none'.
    button("pbIni", "&INI", "0.2\"", "0.6\"",
           {{ITYP_FunctionCall, "KorSetProfileString( 'Sample', 'Greeting', 'Hello from system.ini', 'system.ini' )"},
            {ITYP_FunctionCall, "KorGetProfileString( 'Sample', 'Greeting', 'none', sValue, 'system.ini' )"},
            {ITYP_SetStmt, "dfText = sValue"}});
    button("pbLog", "&Log", "1.6\"", "0.6\"",
           {{ITYP_FunctionCall, "KorLogLine( 'system.log', 'The Log button was pressed' )"},
            {ITYP_SetStmt, "dfText = 'A line went to system.log'"}});
    button("pbWait", "&Wait", "3.0\"", "0.6\"",
           {{ITYP_FunctionCall, "KorWaitCursor( TRUE )"}, {ITYP_FunctionCall, "KorPause( 5000 )"},
            {ITYP_FunctionCall, "KorWaitCursor( FALSE )"}, {ITYP_SetStmt, "dfText = 'Five seconds went by'"}});
    button("pbCursor", "C&ursor", "4.4\"", "0.6\"",
           {{ITYP_FunctionCall, "KorCursorSet( hWndForm, KorResId( 'crsCross' ), CURSOR_Window )"}});
    // The field's present colour is read first and so is what the dialog starts from. The new
    // colour is set inside the If, so leaving the dialog without a choice changes nothing.
    HITEM colour = button("pbColour", "&Colour...", "0.2\"", "1.0\"",
                          {{ITYP_SetStmt, "nColour = KorColorGet( hText, COLOR_IndexWindow )"},
                           {ITYP_IfStmt, "KorDlgChooseColor( hWndForm, nColour )"}});
    Insert(OutlGetLastChildRaw(OutlGetLastChildRaw(Child(colour, ITYP_OnActions))), ITYP_FunctionCall,
           "KorColorSet( hText, COLOR_IndexWindow, nColour )");
    // The dialog fills face, size, enhancement and colour in one call, but they are applied by
    // two: KorFontSet takes the first three and KorColorSet the text colour. Both stand inside the
    // If on the dialog's result.
    HITEM font = button("pbFont", "&Font...", "1.6\"", "1.0\"",
                        {{ITYP_IfStmt, "KorDlgChooseFont( hWndForm, sFace, nSize, nEnh, nColour )"}});
    HITEM chosen = OutlGetLastChildRaw(OutlGetLastChildRaw(Child(font, ITYP_OnActions)));
    Insert(chosen, ITYP_FunctionCall, "KorFontSet( hText, sFace, nSize, nEnh )");
    Insert(chosen, ITYP_FunctionCall, "KorColorSet( hText, COLOR_IndexWindowText, nColour )");
    // The filter array holds a description followed by its pattern, and the 2 in the call counts
    // both entries. The full path goes to the picture, while the field shows just the file name.
    HITEM picture = button("pbPicture", "&Picture...", "3.0\"", "1.0\"",
                           {{ITYP_SetStmt, "sFilters[0] = 'Bitmaps'"}, {ITYP_SetStmt, "sFilters[1] = '*.bmp'"},
                            {ITYP_IfStmt, "KorDlgOpenFile( hWndForm, 'Picture', sFilters, 2, nIndex, sPath, sFile )"}});
    HITEM open = OutlGetLastChildRaw(OutlGetLastChildRaw(Child(picture, ITYP_OnActions)));
    Insert(open, ITYP_FunctionCall, "KorPicSetFile( hPicture, sPath )");
    Insert(open, ITYP_SetStmt, "dfText = sFile");
    button("pbClose", "Cl&ose", "4.4\"", "1.0\"", {{ITYP_FunctionCall, "KorDestroyWindow( hWndForm )"}});
    HITEM pic = Control(form, ITYP_Pict, "picShow", nullptr, "4.4\"", "1.5\"");
    SetAttr(pic, ITYP_WindowWidth, "1.2\"");
    SetAttr(pic, ITYP_WindowHeight, "1.2\"");
    OnMessage(pic, "KOM_Create", {{ITYP_SetStmt, "hPicture = hWndItem"}});
    // An item dragged from the first list is added to the second where it is dropped.
    HITEM from = Control(form, ITYP_ListBox, "lbFrom", nullptr, "0.2\"", "1.5\"");
    HITEM to = Control(form, ITYP_ListBox, "lbTo", nullptr, "2.2\"", "1.5\"");
    for (HITEM list : {from, to}) {
      SetAttr(list, ITYP_WindowWidth, "1.8\"");
      SetAttr(list, ITYP_WindowHeight, "1.2\"");
    }
    OnMessage(from, "KOM_Create", {{ITYP_FunctionCall, "KorListAdd( hWndItem, 'apple' )"},
                                   {ITYP_FunctionCall, "KorListAdd( hWndItem, 'pear' )"},
                                   {ITYP_FunctionCall, "KorListAdd( hWndItem, 'plum' )"}});
    OnMessage(from, "KOM_DragCanAutoStart", {{ITYP_ReturnStmt, "TRUE"}});
    // The drop action asks for the source window first, and the statements added below run only if
    // there is one. They read the selected line of that window and add its text here; nothing
    // removes it from the source, so the item is copied and not moved.
    OnMessage(to, "KOM_DragDrop", {{ITYP_IfStmt, "KorDragDropGetSource( hSource, x, y )"}});
    HITEM take = OutlGetLastChildRaw(OutlGetLastChildRaw(Child(to, ITYP_OnActions)));
    Insert(take, ITYP_SetStmt, "nIndex = KorListQuerySelection( hSource )");
    Insert(take, ITYP_FunctionCall, "KorListQueryText( hSource, nIndex, sValue )");
    Insert(take, ITYP_FunctionCall, "KorListAdd( hWndItem, sValue )");
    HITEM files = Control(form, ITYP_ListBox, "lbFiles", nullptr, "0.2\"", "2.9\"");
    SetAttr(files, ITYP_WindowWidth, "5.4\"");
    SetAttr(files, ITYP_WindowHeight, "1.6\"");
    OnMessage(files, "KOM_Create", {{ITYP_SetStmt, "hFiles = hWndItem"}});
  }

  // Statements at their depth below parent: depth 0 is a child of parent, depth d + 1 a child of
  // the statement before it at depth d.
  struct Stmt {
    int depth;
    WORD type;
    const char* text;
  };
  // Keeps in at[d] the item that a statement of depth d belongs under. After a While at depth 0
  // the vector holds parent and While, so a line at depth 1 goes into the While; the next line at
  // depth 0 cuts it back to parent. A depth may exceed the one before it by at most 1, otherwise
  // the resize fills the gap with zero items.
  void Body(HITEM parent, std::initializer_list<Stmt> lines) {
    std::vector<HITEM> at{parent};
    for (const Stmt& l : lines) {
      // Drops the entries deeper than the current line, so a block that has ended can no longer
      // take statements. At least one entry remains for depth 0, and that is parent.
      at.resize((size_t)l.depth + 1);
      at.push_back(Insert(at[(size_t)l.depth], l.type, l.text));
    }
  }
  // Adds an internal function to the application: its return type, parameters, local variables and
  // nested statements each go into the fixed child list meant for them. The parameters keep the
  // order of the list, which is the order in which calls pass them.
  HITEM Function(HITEM app, const char* name, WORD returns, std::initializer_list<std::pair<WORD, const char*>> params,
                 std::initializer_list<std::pair<WORD, const char*>> locals, std::initializer_list<Stmt> body) {
    HITEM f = Insert(Section(app, ITYP_IntFunctions), ITYP_IntFunName, name);
    // The return type is an item of that type with an empty name. A type of 0 marks a function
    // that returns no value, as with FillList and ToggleFlag, and leaves the list empty.
    if (returns) Insert(Child(f, ITYP_IntReturns), returns, "");
    for (auto& p : params) Insert(Child(f, ITYP_IntParameters), p.first, p.second);
    for (auto& l : locals) Insert(Child(f, ITYP_IntLocals), l.first, l.second);
    Body(Child(f, ITYP_DoActions), body);
    return f;
  }

  // An outline browser: another application opened as an outline and listed a line an item
  // (level, application flags, type, text), the flags of the chosen item toggled, items found by
  // their text, a column copied into another table (made when there is none of that name) and the
  // outline saved under a new name. The first argument names the file (else table.apt), the
  // second the name to save under (else browsed.app).
  void Browser() {
    // Builds an application that works on the outline of another one through hOutline. The global
    // array nItems runs beside the list box: entry k is the item shown in line k, and nCount is
    // the number of lines. FillList, LineOf, ToggleFlag and the buttons depend on the two staying
    // in step.
    HITEM app = NewApp("Outline browser");
    HITEM vars = Section(app, ITYP_Variables);
    Insert(vars, ITYP_WindowVar, "hOutline");
    Insert(vars, ITYP_NumberVar, "nItems[*]");
    Insert(vars, ITYP_NumberVar, "nCount");
    Insert(vars, ITYP_StringVar, "sTab");
    // These names stand for item type numbers, so that the copy action can compare types by name.
    // Defining them in the sample keeps the bare numbers out of its statements.
    HITEM user = Child(Section(app, ITYP_Constants), ITYP_UserConstants);
    Insert(user, ITYP_NumberVar, "ITEM_TableWindow = 2");
    Insert(user, ITYP_NumberVar, "ITEM_Column = 13");
    Insert(user, ITYP_NumberVar, "ITEM_Contents = 211");
    // No clicks in the middle of an action: they would change the list and its items under it.
    OnMessage(app, "KOM_AppStartup",
              {{ITYP_SetStmt, "sTab = KorNumberToChar( 9 )"}, {ITYP_FunctionCall, "KorYieldEnable( FALSE )"}});
    // Makes the text of one list line from four parts with a tab between them. The flags part
    // reads "1 2" when both bits are set, "1 " for the first alone and "2" for the second alone.
    // The item's own text is moved in by two blanks for each level.
    Function(app, "ItemLine", ITYP_StringVar, {{ITYP_NumberVar, "nItem"}},
             {{ITYP_NumberVar, "nLevel"}, {ITYP_StringVar, "sFlags"}},
             {{0, ITYP_SetStmt, "nLevel = KorOutlineItemLevel( hOutline, nItem )"},
              {0, ITYP_SetStmt, "sFlags = ''"},
              {0, ITYP_IfStmt, "(KorOutlineGetItemFlags( hOutline, nItem ) & 1) = 1"},
              {1, ITYP_SetStmt, "sFlags = '1 '"},
              {0, ITYP_IfStmt, "(KorOutlineGetItemFlags( hOutline, nItem ) & 2) = 2"},
              {1, ITYP_SetStmt, "sFlags = sFlags || '2'"},
              {0, ITYP_ReturnStmt,
               "KorNumberToStrX( nLevel, 0 ) || sTab || sFlags || sTab || KorOutlineItemTitleX( KorOutlineItemType( "
               "hOutline, nItem ) ) || sTab || KorStrRepeatX( '  ', nLevel ) || KorOutlineItemTextX( hOutline, nItem, "
               "FALSE )"}});
    // Starts with the line after the top item, so the top itself is not listed, and ends when the
    // next line is 0. In each round the item is stored before its line is added and the count is
    // raised after it, which keeps array and list equal. Redrawing is off during the loop and has
    // to be switched on again at the end.
    Function(app, "FillList", 0, {{ITYP_WindowVar, "hList"}}, {{ITYP_NumberVar, "nItem"}},
             {{0, ITYP_FunctionCall, "KorListRedraw( hList, FALSE )"},
              {0, ITYP_FunctionCall, "KorListClear( hList )"},
              {0, ITYP_SetStmt, "nCount = 0"},
              {0, ITYP_SetStmt, "nItem = KorOutlineNextLine( hOutline, KorOutlineTop( hOutline ) )"},
              {0, ITYP_WhileStmt, "nItem != 0"},
              {1, ITYP_SetStmt, "nItems[nCount] = nItem"},
              {1, ITYP_FunctionCall, "KorListAdd( hList, ItemLine( nItem ) )"},
              {1, ITYP_SetStmt, "nCount = nCount + 1"},
              {1, ITYP_SetStmt, "nItem = KorOutlineNextLine( hOutline, nItem )"},
              {0, ITYP_FunctionCall, "KorListRedraw( hList, TRUE )"}});
    // The list line of an item, after a change, and the item chosen in it.
    Function(app, "LineOf", ITYP_NumberVar, {{ITYP_NumberVar, "nItem"}}, {{ITYP_NumberVar, "i"}},
             {{0, ITYP_SetStmt, "i = 0"},
              {0, ITYP_WhileStmt, "i < nCount"},
              {1, ITYP_IfStmt, "nItems[i] = nItem"},
              {2, ITYP_ReturnStmt, "i"},
              {1, ITYP_SetStmt, "i = i + 1"},
              {0, ITYP_ReturnStmt, "-1"}});
    // The last argument of the flag call is true when the bit is clear at present, so a click
    // turns it round: with flags 3 and nFlag 1 the test gives false and the bit is cleared. The
    // line is deleted and inserted at the same index, so nItems stays right, and it is chosen
    // again because the deletion took the chosen line away.
    Function(app, "ToggleFlag", 0, {{ITYP_WindowVar, "hList"}, {ITYP_NumberVar, "nFlag"}},
             {{ITYP_NumberVar, "nIndex"}, {ITYP_NumberVar, "nItem"}},
             {{0, ITYP_SetStmt, "nIndex = KorListQuerySelection( hList )"},
              {0, ITYP_IfStmt, "nIndex >= 0"},
              {1, ITYP_SetStmt, "nItem = nItems[nIndex]"},
              {1, ITYP_FunctionCall,
               "KorOutlineSetItemFlags( hOutline, nItem, nFlag, (KorOutlineGetItemFlags( hOutline, nItem ) & nFlag) = 0 )"},
              {1, ITYP_FunctionCall, "KorListDelete( hList, nIndex )"},
              {1, ITYP_FunctionCall, "KorListInsert( hList, nIndex, ItemLine( nItem ) )"},
              {1, ITYP_FunctionCall, "KorListSetSelect( hList, nIndex )"}});

    HITEM form = Insert(app, ITYP_FormWindow, "frmBrowser");
    SetAttr(form, ITYP_WindowTitle, "Outline browser");
    Place(form, "0.2\"", "0.2\"", "7.6\"", "5.6\"");
    Insert(Child(form, ITYP_Description), ITYP_Remark,
           "Lists the items of another application; toggles their flags, finds them by text, copies a column into "
           "another table and saves the outline under a new name.");
    HITEM fv = Child(form, ITYP_FormVariables);
    for (const char* n : {"nIndex", "nItem", "nTable", "nApp", "nCopy"}) Insert(fv, ITYP_NumberVar, n);
    Insert(fv, ITYP_NumberVar, "nTabs[*]");
    Insert(fv, ITYP_BooleanVar, "bFound");
    // Puts a label and an entry field on one line, both at the given top, with the field starting
    // at 1.0". The data length of 254 leaves room for file names with a long path.
    auto field = [&](const char* label, const char* name, const char* top, const char* width) {
      Control(form, ITYP_BkgdText, label, nullptr, "0.15\"", top);
      HITEM f = Control(form, ITYP_Field, name, nullptr, "1.0\"", top);
      SetAttr(f, ITYP_WindowWidth, width);
      Insert(Child(f, ITYP_FieldData), ITYP_DataLength, "254");
      return f;
    };
    // Unlike the helper of the same name in System, this one takes statements with a depth. Whole
    // blocks with their Ifs and loops can then be written in one list, with no lookup of last
    // children afterwards.
    auto button = [&](const char* name, const char* title, const char* left, const char* top,
                      std::initializer_list<Stmt> body) {
      HITEM b = Control(form, ITYP_PushButton, name, title, left, top);
      Body(Insert(Child(b, ITYP_OnActions), ITYP_OnMessage, "KOM_Click"), body);
      return b;
    };
    field("&File:", "dfFile", "0.15\"", "4.2\"");
    // An outline that is already open is unloaded before the next one takes its place in hOutline.
    // If the loading fails, the list is cleared and nCount becomes 0, so no line is left that
    // refers to items of the unloaded outline.
    button("pbLoad", "&Load", "5.4\"", "0.1\"",
           {{0, ITYP_IfStmt, "hOutline != hWndNULL"},
            {1, ITYP_FunctionCall, "KorOutlineUnload( hOutline )"},
            {0, ITYP_SetStmt, "hOutline = KorOutlineLoad( dfFile )"},
            {0, ITYP_IfStmt, "hOutline = hWndNULL"},
            {1, ITYP_FunctionCall, "KorListClear( lbItems )"},
            {1, ITYP_SetStmt, "nCount = 0"},
            {1, ITYP_SetStmt, "dfStatus = 'Cannot open ' || dfFile"},
            {0, ITYP_ElseStmt, nullptr},
            {1, ITYP_FunctionCall, "FillList( lbItems )"},
            {1, ITYP_SetStmt, "dfStatus = KorNumberToStrX( nCount, 0 ) || ' items in ' || dfFile"}});
    HITEM list = Control(form, ITYP_ListBox, "lbItems", nullptr, "0.15\"", "0.55\"");
    SetAttr(list, ITYP_WindowWidth, "7.2\"");
    SetAttr(list, ITYP_WindowHeight, "3.0\"");
    SetAttr(list, ITYP_VertScroll, "Yes");
    button("pbFlag1", "Flag &1", "0.15\"", "3.7\"", {{0, ITYP_FunctionCall, "ToggleFlag( lbItems, 1 )"}});
    button("pbFlag2", "Flag &2", "1.45\"", "3.7\"", {{0, ITYP_FunctionCall, "ToggleFlag( lbItems, 2 )"}});
    Control(form, ITYP_BkgdText, "F&ind:", nullptr, "2.9\"", "3.75\"");
    // The Find button reads this text and begins one line below the chosen one, so repeated clicks
    // walk through the matches. Its loop ends at the first match or when nIndex reaches nCount,
    // and the flag bFound tells the two endings apart afterwards.
    HITEM find = Control(form, ITYP_Field, "dfFind", nullptr, "3.5\"", "3.75\"");
    SetAttr(find, ITYP_WindowWidth, "1.8\"");
    // The next line after the chosen one whose item's text holds the text: KorOutlineNextLikeItem
    // from the item's previous sibling answers the item itself when it is one.
    button("pbFind", "Find &next", "5.4\"", "3.7\"",
           {{0, ITYP_SetStmt, "nIndex = KorListQuerySelection( lbItems ) + 1"},
            {0, ITYP_SetStmt, "bFound = FALSE"},
            {0, ITYP_WhileStmt, "nIndex < nCount AND NOT bFound"},
            {1, ITYP_SetStmt, "nItem = nItems[nIndex]"},
            {1, ITYP_SetStmt,
             "bFound = KorOutlineNextLikeItem( hOutline, KorOutlineParent( hOutline, nItem ), "
             "KorOutlinePreviousSibling( hOutline, nItem ), dfFind, 0, 0 ) = nItem"},
            {1, ITYP_IfStmt, "NOT bFound"},
            {2, ITYP_SetStmt, "nIndex = nIndex + 1"},
            {0, ITYP_IfStmt, "bFound"},
            {1, ITYP_FunctionCall, "KorListSetSelect( lbItems, nIndex )"},
            {1, ITYP_SetStmt, "dfStatus = 'Found in line ' || KorNumberToStrX( nIndex + 1, 0 )"},
            {0, ITYP_ElseStmt, nullptr},
            {1, ITYP_SetStmt, "dfStatus = dfFind || ' is not found after the chosen line'"}});
    // The Copy button looks for a table by this name. The search accepts any item whose text
    // contains it, so the loop goes on until both the type and the whole name fit, or until the
    // result 0 says that a new table has to be made.
    field("&Table:", "dfTable", "4.15\"", "2.0\"");
    // The chosen column goes to the end of the named table's contents; a table of that name is
    // made after the column's own when the application has none.
    button("pbCopy", "&Copy column", "3.2\"", "4.1\"",
           {{0, ITYP_SetStmt, "nIndex = KorListQuerySelection( lbItems )"},
            {0, ITYP_IfStmt, "nIndex < 0"},
            {1, ITYP_SetStmt, "dfStatus = 'Choose a column first'"},
            {1, ITYP_ReturnStmt, "FALSE"},
            {0, ITYP_SetStmt, "nItem = nItems[nIndex]"},
            {0, ITYP_IfStmt, "KorOutlineItemType( hOutline, nItem ) != ITEM_Column"},
            {1, ITYP_SetStmt, "dfStatus = 'Choose a column first'"},
            {1, ITYP_ReturnStmt, "FALSE"},
            {0, ITYP_SetStmt, "nApp = KorOutlineFirstChild( hOutline, KorOutlineTop( hOutline ) )"},
            {0, ITYP_SetStmt, "nTable = KorOutlineNextLikeItem( hOutline, nApp, 0, dfTable, 0, 0 )"},
            {0, ITYP_WhileStmt,
             "nTable != 0 AND (KorOutlineItemType( hOutline, nTable ) != ITEM_TableWindow OR "
             "KorOutlineItemTextX( hOutline, nTable, FALSE ) != dfTable)"},
            {1, ITYP_SetStmt, "nTable = KorOutlineNextLikeItem( hOutline, nApp, nTable, dfTable, 0, 0 )"},
            {0, ITYP_IfStmt, "nTable = 0"},
            {1, ITYP_SetStmt,
             "nTable = KorOutlineInsertItem( hOutline, nApp, KorOutlineParent( hOutline, KorOutlineParent( hOutline, "
             "nItem ) ), ITEM_TableWindow )"},
            {1, ITYP_FunctionCall, "KorOutlineSetData( hOutline, nTable, dfTable, 1 )"},
            {0, ITYP_SetStmt, "nCopy = KorOutlineChildOfType( hOutline, nTable, ITEM_Contents, FALSE )"},
            {0, ITYP_SetStmt,
             "nCopy = KorOutlineCopyItem( hOutline, nItem, hOutline, nCopy, KorOutlineLastChild( hOutline, nCopy ), "
             "FALSE, FALSE )"},
            {0, ITYP_IfStmt, "nCopy = 0"},
            {1, ITYP_SetStmt, "dfStatus = 'The column cannot be copied into ' || dfTable"},
            {1, ITYP_ReturnStmt, "FALSE"},
            {0, ITYP_FunctionCall, "FillList( lbItems )"},
            {0, ITYP_FunctionCall, "KorListSetSelect( lbItems, LineOf( nCopy ) )"},
            {0, ITYP_SetStmt,
             "dfStatus = KorOutlineItemTextX( hOutline, nItem, FALSE ) || ' copied into ' || dfTable"}});
    field("Save &as:", "dfSaveAs", "4.55\"", "4.2\"");
    // The test for a loaded outline comes first and returns, so the save is reached only with a
    // handle in hOutline. Both results of the saving are reported in dfStatus.
    button("pbSave", "&Save", "5.4\"", "4.5\"",
           {{0, ITYP_IfStmt, "hOutline = hWndNULL"},
            {1, ITYP_SetStmt, "dfStatus = 'Nothing is loaded'"},
            {1, ITYP_ReturnStmt, "FALSE"},
            {0, ITYP_IfStmt, "KorOutlineSave( hOutline, dfSaveAs )"},
            {1, ITYP_SetStmt, "dfStatus = 'Saved as ' || dfSaveAs"},
            {0, ITYP_ElseStmt, nullptr},
            {1, ITYP_SetStmt, "dfStatus = 'Cannot save as ' || dfSaveAs"}});
    HITEM status = Control(form, ITYP_Field, "dfStatus", nullptr, "0.15\"", "5.0\"");
    SetAttr(status, ITYP_WindowWidth, "7.2\"");
    SetAttr(status, ITYP_Editable, "No");
    // Fills in the defaults first and then replaces them by arguments, where given. The three tab
    // stops belong to the four parts that ItemLine joins. The click sent to pbLoad comes last,
    // because the load action reads dfFile and fills the list for which the tabs were set.
    Body(Insert(Child(form, ITYP_OnActions), ITYP_OnMessage, "KOM_Create"),
         {{0, ITYP_SetStmt, "nTabs[0] = 0.3"},
          {0, ITYP_SetStmt, "nTabs[1] = 0.7"},
          {0, ITYP_SetStmt, "nTabs[2] = 3.4"},
          {0, ITYP_FunctionCall, "KorListSetTabs( lbItems, nTabs )"},
          {0, ITYP_SetStmt, "dfFile = 'table.apt'"},
          {0, ITYP_IfStmt, "nArgCount > 0"},
          {1, ITYP_SetStmt, "dfFile = strArgArray[0]"},
          {0, ITYP_SetStmt, "dfSaveAs = 'browsed.app'"},
          {0, ITYP_IfStmt, "nArgCount > 1"},
          {1, ITYP_SetStmt, "dfSaveAs = strArgArray[1]"},
          {0, ITYP_SetStmt, "dfFind = 'colCustomer'"},
          {0, ITYP_SetStmt, "dfTable = 'tblCopy'"},
          {0, ITYP_FunctionCall, "KorSendMsg( pbLoad, KOM_Click, 0, 0 )"}});
    // Unloads the outline when the window goes, and only if one is loaded: after a failed load
    // hOutline is null.
    Body(Insert(Child(form, ITYP_OnActions), ITYP_OnMessage, "KOM_Destroy"),
         {{0, ITYP_IfStmt, "hOutline != hWndNULL"}, {1, ITYP_FunctionCall, "KorOutlineUnload( hOutline )"}});
  }

  // The last statement of an item's last On action (the application's for the application).
  HITEM LastStatement(HITEM owner) {
    // Makes the same choice between the two action lists as OnMessage, so the two can be used as a
    // pair. Call it right after OnMessage, because adding another action or statement to the owner
    // changes the result.
    HITEM actions = OutlItemType(owner) == ITYP_Application ? Section(owner, ITYP_AppActions)
                                                            : Child(owner, ITYP_OnActions);
    return OutlGetLastChildRaw(OutlGetLastChildRaw(actions));
  }
  // Both DDE samples write what they did to the file named on their command line, if any.
  void LogFile(HITEM app) {
    // Has to run before a sample adds other statements that test bLog, as it declares that
    // variable. bLog becomes true only when an argument was given and the file could be opened,
    // and each write to the log as well as the closing at exit is guarded by it.
    HITEM vars = Section(app, ITYP_Variables);
    Insert(vars, ITYP_FileVar, "fLog");
    Insert(vars, ITYP_BooleanVar, "bLog");
    OnMessage(app, "KOM_AppStartup", {{ITYP_IfStmt, "nArgCount > 0"}});
    // Goes into the If of the start-up action, the latest action at this moment. The same lookup
    // two lines down finds the If of the exit action, so the order of these four statements
    // matters.
    Insert(LastStatement(app), ITYP_SetStmt, "bLog = KorFileOpen( fLog, strArgArray[0], OF_Write | OF_Create )");
    OnMessage(app, "KOM_AppExit", {{ITYP_IfStmt, "bLog"}});
    Insert(LastStatement(app), ITYP_FunctionCall, "KorFileClose( fLog )");
  }

  // A price list that serves item Price of topic Quotes (application Prices), raises the price on
  // a timer, answers requests and lists the commands it is sent; "[Quit]" ends it.
  void DdeServer() {
    HITEM app = NewApp("DDE server: a price list that serves Prices / Quotes / Price");
    LogFile(app);
    HITEM vars = Section(app, ITYP_Variables);
    Insert(vars, ITYP_NumberVar, "nPrice");
    Insert(vars, ITYP_StringVar, "sPrice");
    Insert(vars, ITYP_StringVar, "sCommand");
    Insert(vars, ITYP_WindowVar, "hClient");
    HITEM form = Insert(app, ITYP_FormWindow, "frmPrices");
    SetAttr(form, ITYP_WindowTitle, "Price list");
    Place(form, "0.5\"", "0.5\"", "4.0\"", "2.6\"");
    Insert(Child(form, ITYP_Description), ITYP_Remark,
           "Serves the price to DDE clients and changes it every second.");
    Control(form, ITYP_BkgdText, "Price:", nullptr, "0.2\"", "0.2\"");
    Control(form, ITYP_Field, "dfPrice", nullptr, "1.2\"", "0.2\"");
    Control(form, ITYP_BkgdText, "Commands:", nullptr, "0.2\"", "0.6\"");
    HITEM commands = Control(form, ITYP_ListBox, "lbCommands", nullptr, "1.2\"", "0.6\"");
    SetAttr(commands, ITYP_WindowWidth, "2.4\"");
    SetAttr(commands, ITYP_WindowHeight, "1.2\"");
    // The text sPrice is made once and then used for the field, for the updates and for answers to
    // requests, so they agree. The server is started after the first price is ready. The timer
    // runs each 1000 ms and adds 0.25, so the price goes from 10 to 11 in four ticks.
    OnMessage(form, "KOM_Create", {{ITYP_SetStmt, "nPrice = 10"},
                                   {ITYP_SetStmt, "sPrice = KorNumberToStrX( nPrice, 2 )"},
                                   {ITYP_SetStmt, "dfPrice = sPrice"},
                                   {ITYP_FunctionCall, "KorDDEStartServer( hWndForm, 'Prices', 'Quotes', 'Price' )"},
                                   {ITYP_FunctionCall, "KorTimerSet( hWndForm, 1, 1000 )"}});
    OnMessage(form, "KOM_Timer", {{ITYP_SetStmt, "nPrice = nPrice + 0.25"},
                                  {ITYP_SetStmt, "sPrice = KorNumberToStrX( nPrice, 2 )"},
                                  {ITYP_SetStmt, "dfPrice = sPrice"},
                                  {ITYP_FunctionCall, "KorDDESendToClient( hWndForm, sPrice, 0, 1000 )"}});
    // Answers with the price as it last stood and does not compute a new one. The message's wParam
    // is passed on so that the answer goes to the client that asked, whereas the timer passes 0
    // there.
    OnMessage(form, "KOM_DDE_ClientRequest",
              {{ITYP_FunctionCall, "KorDDESendToClient( hWndForm, sPrice, wParam, 1000 )"}});
    OnMessage(form, "KOM_DDE_ClientExecute",
              {{ITYP_SetStmt, "sCommand = KorDDEGetExecuteString( lParam )"},
               {ITYP_FunctionCall, "KorListAdd( lbCommands, sCommand )"},
               {ITYP_IfStmt, "bLog"}});
    Insert(LastStatement(form), ITYP_FunctionCall, "KorFilePutStr( fLog, 'executed ' || sCommand )");
    // Steps back from the If on bLog to the action itself, so that the statements below become its
    // siblings. They run for each command, whether or not a log is being written.
    HITEM execute = OutlGetLastChildRaw(Child(form, ITYP_OnActions));
    Insert(execute, ITYP_SetStmt, "hClient = KorNumberToWindowHandle( wParam )");
    // Dividing lParam by 65536 takes its high word: 131072 gives 2. The acknowledgement is posted
    // before the command is compared with [Quit], since that branch destroys the window named as
    // its sender.
    Insert(execute, ITYP_FunctionCall, "KorDDEPost( hClient, WM_DDE_Ack, hWndForm, DDE_fAck, lParam / 65536 )");
    HITEM quit = Insert(execute, ITYP_IfStmt, "sCommand = '[Quit]'");
    Insert(quit, ITYP_FunctionCall, "KorDestroyWindow( hWndForm )");
  }

  // A field hot-linked to the price list's Price, a Request button that asks for it once and an
  // Execute button that sends "[Buy(3)]". Given a log file it does all three by itself: it links
  // (trying again every 300 ms while no server answers), requests and executes after 2.5 s, logs
  // the field and ends the server with "[Quit]".
  void DdeClient() {
    // Builds the client of the price list. The names Prices, Quotes and Price in its statements
    // must match those with which the server sample starts. The buttons can be used by hand; with
    // a log file the two timers of the form press them, so one set of actions serves both ways.
    HITEM app = NewApp("DDE client: a field hot-linked to the price list, Request and Execute");
    LogFile(app);
    HITEM vars = Section(app, ITYP_Variables);
    Insert(vars, ITYP_StringVar, "sAnswer");
    Insert(vars, ITYP_StringVar, "sShown");
    Insert(vars, ITYP_BooleanVar, "bLinked");
    Insert(vars, ITYP_NumberVar, "nTries");
    HITEM form = Insert(app, ITYP_FormWindow, "frmQuotes");
    SetAttr(form, ITYP_WindowTitle, "Quotes");
    Place(form, "4.8\"", "0.5\"", "4.0\"", "2.0\"");
    Insert(Child(form, ITYP_Description), ITYP_Remark, "Shows the price list's price as it changes.");
    Control(form, ITYP_BkgdText, "Price:", nullptr, "0.2\"", "0.2\"");
    HITEM price = Control(form, ITYP_Field, "dfPrice", nullptr, "1.2\"", "0.2\"");
    // Runs when the server sends a new price over the link. The field shows it without any
    // statement here; the action exists to log it, and does nothing when there is no log.
    OnMessage(price, "KOM_DDE_DataChange", {{ITYP_IfStmt, "bLog"}});
    Insert(LastStatement(price), ITYP_FunctionCall, "KorFilePutStr( fLog, 'link ' || dfPrice )");
    Control(form, ITYP_BkgdText, "Answer:", nullptr, "0.2\"", "0.6\"");
    Control(form, ITYP_Field, "dfAnswer", nullptr, "1.2\"", "0.6\"");
    HITEM request = Control(form, ITYP_PushButton, "pbRequest", "&Request", "0.2\"", "1.1\"");
    OnMessage(request, "KOM_Click", {{ITYP_IfStmt, "KorDDERequest( hWndForm, 'Prices', 'Quotes', 'Price', 2000, sAnswer )"}});
    Insert(LastStatement(request), ITYP_SetStmt, "dfAnswer = sAnswer");
    // Added after the answer has been put into the If, because LastStatement would find this Else
    // from here on. The field thus shows either the price or 'No answer', and the log of the
    // automatic run tells a failed request from a good one.
    HITEM otherwise = Insert(OutlGetLastChildRaw(Child(request, ITYP_OnActions)), ITYP_ElseStmt);
    Insert(otherwise, ITYP_SetStmt, "dfAnswer = 'No answer'");
    HITEM execute = Control(form, ITYP_PushButton, "pbExecute", "&Execute", "1.4\"", "1.1\"");
    OnMessage(execute, "KOM_Click",
              {{ITYP_IfStmt, "KorDDESendExecute( hWndForm, 'Prices', 'Quotes', '', 2000, '[Buy(3)]' )"}});
    Insert(LastStatement(execute), ITYP_SetStmt, "dfAnswer = 'Executed'");
    OnMessage(form, "KOM_Create", {{ITYP_FunctionCall, "KorTimerSet( hWndForm, 2, 300 )"}});
    // One action serves both timers and tells them apart by wParam: 2 is the linking timer and 1
    // the one for the automatic run. The two Ifs are fetched below as the first and the last
    // child, so a third statement at this level would need a new lookup.
    OnMessage(form, "KOM_Timer", {{ITYP_IfStmt, "wParam = 2"}, {ITYP_IfStmt, "wParam = 1 and bLog"}});
    HITEM timer = OutlGetLastChildRaw(Child(form, ITYP_OnActions));
    HITEM link = OutlGetFirstChildRaw(timer);
    Insert(link, ITYP_SetStmt, "bLinked = KorDDEStartSession( dfPrice, 'Prices', 'Quotes', 'Price', 2000 )");
    Insert(link, ITYP_SetStmt, "nTries = nTries + 1");
    // Ends the attempts on success or once nTries passes 50, which is after the 51st. With 300 ms
    // between ticks that means at least about 15 seconds of trying before the client gives up.
    HITEM linked = Insert(link, ITYP_IfStmt, "bLinked or nTries > 50");
    Insert(linked, ITYP_FunctionCall, "KorTimerKill( hWndForm, 2 )");
    // Nested in the branch that ends the linking, so the automatic run starts 2.5 s after the last
    // attempt, whether it succeeded or not. Without a log the form simply stays open for use by
    // hand.
    HITEM later = Insert(linked, ITYP_IfStmt, "bLog");
    Insert(later, ITYP_FunctionCall, "KorTimerSet( hWndForm, 1, 2500 )");
    HITEM run = OutlGetLastChildRaw(timer);
    // Stops the timer first, so the sequence below runs once. Each click is sent and its result in
    // dfAnswer is logged straight after, before the next click overwrites the field.
    Insert(run, ITYP_FunctionCall, "KorTimerKill( hWndForm, 1 )");
    Insert(run, ITYP_FunctionCall, "KorSendMsg( pbRequest, KOM_Click, 0, 0 )");
    Insert(run, ITYP_FunctionCall, "KorFilePutStr( fLog, 'request ' || dfAnswer )");
    Insert(run, ITYP_FunctionCall, "KorSendMsg( pbExecute, KOM_Click, 0, 0 )");
    Insert(run, ITYP_FunctionCall, "KorFilePutStr( fLog, 'execute ' || dfAnswer )");
    Insert(run, ITYP_SetStmt, "sShown = dfPrice");
    Insert(run, ITYP_FunctionCall, "KorFilePutStr( fLog, 'shown ' || sShown )");
    // The link is ended before [Quit] is sent, as that command makes the server destroy its
    // window. The client closes its own form last, which in turn lets the exit action close the
    // log.
    Insert(run, ITYP_FunctionCall, "KorDDEStopSession( dfPrice )");
    Insert(run, ITYP_FunctionCall, "KorDDESendExecute( hWndForm, 'Prices', 'Quotes', '', 2000, '[Quit]' )");
    Insert(run, ITYP_FunctionCall, "KorDestroyWindow( hWndForm )");
  }

  // Takes the name of a sample and the builder that belongs to it. The stored file is the
  // reference: it must load without a message box, come out of the writer byte for byte the same,
  // and survive another round in both text forms.
  void Check(const char* name, void (Samples::*build)()) {
    std::string path = std::string(FDX_SOURCE_DIR) + "/samples/" + name;
    // The variable only has to exist; its value is not looked at. After regenerating, the method
    // goes on with the same checks, so a builder whose output does not read back still fails.
    if (getenv("FDX_REGEN_SAMPLES")) {
      (this->*build)();
      // The stream is a temporary, so it is flushed and closed at the end of this statement and
      // the reading below sees the whole file. Binary mode keeps the line ends as the writer made
      // them.
      std::ofstream(path, std::ios::binary) << Write(TRUE);
    }
    std::string text = TstReadFile(path);
    // Stops here when the file is missing or empty, and names the path. Without this the failure
    // would show up as a reading error that says nothing about the cause.
    ASSERT_FALSE(text.empty()) << path;
    // Clears the log of message boxes, so that the check after the reading sees only boxes raised
    // by the reading and none left from a builder run.
    Boxes() = BoxLog{};
    ASSERT_NE(Read(text), 0);
    EXPECT_TRUE(Boxes().ids.empty());
    std::string first = Write(TRUE);
    // Compares with the file's own bytes, so an edit by hand that the writer would lay out
    // differently fails, even when it loads without an error.
    EXPECT_EQ(first, text);
    EXPECT_EQ(RoundTrip(first, TRUE), first);
    // The same outline in the Text form also goes round unchanged.
    std::string plain = Write(FALSE);
    EXPECT_EQ(RoundTrip(plain, FALSE), plain);
  }
};

// Name and builder belong together here: a regeneration writes the outline of that builder over
// the file of that name, so a wrong pair would replace one sample by another.
TEST_F(Samples, FormWithFieldsAndPushButtons) { Check("forms.apt", &Samples::Forms); }
TEST_F(Samples, TableWindowOverAQuery) { Check("table.apt", &Samples::Table); }
TEST_F(Samples, MdiWindowWithMenuAndDialog) { Check("mdi.apt", &Samples::Mdi); }
TEST_F(Samples, EveryMessageOfAFormInOrder) { Check("events.apt", &Samples::Events); }
TEST_F(Samples, SystemServicesOnOneForm) { Check("system.apt", &Samples::System); }
TEST_F(Samples, WindowsOpenedMovedAndMessaged) { Check("windows.apt", &Samples::Windows); }
TEST_F(Samples, OutlineBrowser) { Check("browser.apt", &Samples::Browser); }
TEST_F(Samples, DdeServerOfAPriceList) { Check("ddeserver.apt", &Samples::DdeServer); }
TEST_F(Samples, DdeClientHotLinkedToIt) { Check("ddeclient.apt", &Samples::DdeClient); }

}  // namespace

namespace {

// Through files: the text replaces a longer old file whole, and the file reads back through its
// file reference, which the new outline keeps.
TEST_F(TextOutline, ThroughAFile) {
  std::string path = std::string(FDX_BINARY_DIR) + "/textoutline_file.apt";
  // The old content of 100000 bytes is far longer than the outline to be written. If the writer
  // left the end of the old file in place, the comparison below would find a tail of the letter o.
  std::ofstream(path, std::ios::binary) << std::string(100000, 'o');
  HITEM app = NewApp("file");
  Insert(app, ITYP_FormWindow, "frmFile");
  // AppFileWriteText has no argument for the form and so depends on this setting. It must agree
  // with the Write(FALSE) that the file is compared with further down.
  AppTextSetIndented(FALSE);
  OFSTRUCT of{};
  // OF_READWRITE opens the existing file without cutting it, so shortening it to the new length is
  // left to the code under test.
  HFILE f = OpenFile(path.c_str(), &of, OF_READWRITE);
  ASSERT_NE(f, HFILE_ERROR);
  ASSERT_TRUE(AppFileWriteText(f));
  // Closed before the file is read back by its path, so that the comparison sees the finished
  // content and no handle is left open.
  _lclose(f);
  std::string text = TstReadFile(path);
  EXPECT_EQ(text, Write(FALSE));

  AppFileRef ref;
  AppFileRefInit(&ref);
  // OpenFile returns HFILE_ERROR, which is -1, on failure, so the check below asks for a value of
  // at least 0. The call also fills ref.of, whose full path is later compared with the one kept by
  // the outline.
  ref.hFile = (SHORT)OpenFile(path.c_str(), &ref.of, OF_READ);
  ASSERT_GE(ref.hFile, 0);
  HOUTLINE h = AppFileLoad(0, &ref);
  ASSERT_NE(h, 0);
  outlines.push_back(h);
  // After a successful load the reference no longer holds an open handle, so the test does not
  // close it. The next load has to open the file again for the same reason.
  EXPECT_EQ(ref.hFile, -1);
  EXPECT_EQ(Write(FALSE), text);
  // Looks into the raw document record: at drOfStruct it holds an OFSTRUCT, and the offset of
  // szPathName leads to the path inside it. Equal paths show that the file reference reached the
  // new outline.
  EXPECT_EQ(strcmp((const char*)DocRecordPtr(h) + drOfStruct + offsetof(OFSTRUCT, szPathName), ref.of.szPathName), 0);

  // Within a conversion scope a file of the current version keeps its reference just the same.
  AppFileRefInit(&ref);
  ref.hFile = (SHORT)OpenFile(path.c_str(), &ref.of, OF_READ);
  ASSERT_GE(ref.hFile, 0);
  // The scope is switched off directly after the load and before the first ASSERT. An ASSERT
  // leaves the test at once, and the setting would otherwise stay on for the tests that follow.
  DocConvertScope(TRUE);
  h = AppFileLoad(0, &ref);
  DocConvertScope(FALSE);
  ASSERT_NE(h, 0);
  outlines.push_back(h);
  EXPECT_EQ(ref.hFile, -1);
  EXPECT_STREQ((const char*)DocRecordPtr(h) + drOfStruct + offsetof(OFSTRUCT, szPathName), ref.of.szPathName);
  // Reached only when no ASSERT has failed, so a failing run leaves the file behind. That does no
  // harm to the next run, which starts by overwriting it.
  remove(path.c_str());
}

}  // namespace
