// The library commands of the Libraries menu that need no library opened: Merge, Show Item
// Information and Edit Item, and the connect information of Database Includes.
#pragma once

#include <string>

#include "outline/heap.h"
#include "platform/win/wintypes.h"

// The connect information: one block kept while the program runs. The password is never stored
// in the outline.
struct IncConnectInfo {
  char database[100];
  char user[100];
  char password[100];
  char table[100];
  char name[100];
  HITEM item;          // the Database Include being connected
};
IncConnectInfo* IncConnectBlock();
// Fills the empty database, user and password of the block from the include item's Database:,
// User: and Password: children (their value, else their stored STRUCT text) and splits name
// (or the item's value) into table and library name at the first "/" (none: 3529, FALSE).
// TRUE when all three are present; otherwise the Include dialog asks for the rest (FALSE when
// cancelled).
BOOL IncGetConnectInfo(HITEM item, LPCSTR name);
// The checks of an edited Database Include line and of its connect children (empty values are
// taken). IncCheckDbInclude fetches the library named by text ("table/name") into a temporary
// file, deleted again, and wants an editable application file of this program there.
// IncCheckDbConnect connects with the connect child's new text in its place and the other two
// parts as they stand, and disconnects; a failure shows 3530 with database and user (never the
// password). IncCheckDbInclude's failures show their own boxes; the caller reports the line.
BOOL IncCheckDbInclude(LPCSTR text, HITEM include);
BOOL IncCheckDbConnect(LPCSTR text, HITEM child);
// The Include dialog's procedure: shows table/name and the three fields of the block, stores
// them on OK (database and user also in the children's STRUCT attribute).
BOOL DLGFNINCLUDE(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Makes the libraries' items the application's own: every include item goes (Database Includes
// too, so no later check brings the library back beside the merged copies) and no item stays
// marked included.
void IncMerge();
// Names the library an item came from (2653 a file, 2654 a database; 2709 not included).
void IncShowItemInfo(HITEM item);
// The command line that starts the include editor on the item's library (FALSE: nothing to
// edit, already reported). shown is the line as it may be shown, without the password.
BOOL IncEditItemCommand(HITEM item, std::string* line, std::string* shown);
// The environment variable that carries a Database Include's password to the include editor
// started by Edit Item (its command line says "*" in the password's place).
constexpr const char kIncPasswordVariable[] = "FORMIDEX_DB_PASSWORD";
void IncEditItem(HITEM item);
// Stores the file just saved into the database row the outline came from (its source
// "table/name/database/user/password", each part at most 40 characters). TRUE when stored.
BOOL OedSaveDbInclude(LPCSTR file);
// At start-up of the library editor: the item whose value is name (at most 199 characters) is
// shown by the frame: searched under Global Declarations (at any depth), then among the
// Application Description's children, then below them. FALSE when there is none.
BOOL OedShowItemByName(HWND frame, LPCSTR name);
