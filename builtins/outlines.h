// The outline built-ins: application code opens application and library files as outlines,
// walks their items, reads and sets values, attributes and flags, inserts, copies and deletes
// items and saves outlines; at design time it drives the selection, the design windows and the
// form designer. Outlines are HOUTLINE values passed as Window Handles, items HITEMs passed as
// Numbers; every handle is checked with OutlIsValidItemInDoc before it is used, and a bad one
// answers like 0. The designer and the outline editor are higher layers: start-up installs their
// services with KorSetOutlineHooks; a built-in whose service is missing answers FALSE or 0.
#pragma once

#include "outline/heap.h"
#include "platform/win/wintypes.h"

struct KorOutlineHooks {
  // The form designer.
  BOOL (*deleteItemWithWindow)(HOUTLINE outline, HITEM item);
  BOOL (*childrenDeleted)(HOUTLINE outline, HITEM formerParent);
  BOOL (*itemInserted)(HOUTLINE outline, HITEM item);
  BOOL (*applyAttribute)(HOUTLINE outline, HITEM item, WORD attrType);
  // A design-mode window for the item, with the notify window recorded in its object record.
  HWND (*createDesignWindow)(HOUTLINE outline, HITEM item, HWND parent, HWND notify);
  HWND (*findItemWindow)(HOUTLINE outline, HITEM item);
  void (*addRevealArea)(HWND window);
  WORD (*setFormFlags)(HWND form, WORD bits, BOOL set);
  BOOL (*testFormFlags)(HWND form, WORD mask);
  void (*selectTool)(WORD tool);
  WORD (*currentTool)();
  void (*setStateFlags)(WORD bits, BOOL set);
  BOOL (*testStateFlags)(WORD mask);
  BOOL (*canArrange)(HWND form, int kind);
  BOOL (*arrange)(HWND form, int kind);
  HWND (*openTabOrder)(HWND form, LPCSTR caption);
  // The outline editor.
  BOOL (*selectItem)(HOUTLINE outline, HITEM item, BOOL clearOthers);   // toggling, with design windows
  BOOL (*toggleSelection)(HOUTLINE outline, HITEM item);                // with the design window
  void (*clearScrollTarget)();
  void (*scrollTargetIntoView)(HWND designWindow);
  BOOL (*canMoveSelection)(HOUTLINE outline, BOOL front);
  BOOL (*moveSelection)(HOUTLINE outline, BOOL front);
  BOOL (*canCustomize)(HOUTLINE outline, HITEM item);
  BOOL (*openDialogMenu)(HOUTLINE outline, HITEM item, HWND host);
  BOOL (*dontCustomizeType)(WORD type);
  BOOL (*setCustomCmd)(int n, LPCSTR text);
  void (*clearCustomCmds)();
  void (*itemChanged)(HOUTLINE outline, HITEM item);                    // redisplays a visible item
};
void KorSetOutlineHooks(const KorOutlineHooks* hooks);

// Fills the table slots of the outline built-ins.
void KorFillOutlineBuiltins(FARPROC* table);
