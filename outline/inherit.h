// Class attribute inheritance: keeping the inherited values of class-related windows and
// controls and of derived class definitions current, through the class attribute stores and
// their bit sets (A: inherited from the class, B: supplied by a base class). Classes are found
// by name under Global Declarations > Class Definitions; a visited list makes every class be
// handled once per run, also when its bases form a cycle.
// Called by the item attributes (value texts), the text reader, the class model, the outline
// built-ins and the designer.
#pragma once

#include "outline/heap.h"

typedef HGLOBAL OUTLITEMLIST;

// Kinds and classes.
WORD ClsObjectTypeToClassType(WORD objectType);   // 0 when no class defines the kind
WORD ClsClassTypeToObjectType(WORD classType);
// The class definition of that name (exact case), 0 when none: through the finder the class-name
// table installs while it exists, else by walking Class Definitions.
HITEM ClsFindClassByName(const char* name);
// The finder answers FALSE when it cannot tell (no table, or a table of another outline).
void ClsSetClassFinder(BOOL (*find)(const char* name, HITEM* cls));
// Application > Global Declarations > Class Definitions of the current outline, 0 when none.
HITEM ClsClassDefinitions();
// The class of a class-related item: the class definition its Class: names, when that defines
// the item's kind; 0 otherwise.
HITEM ClsClassOfItem(HITEM item);

BOOL AttrIsClassSlot(HITEM item, WORD attrType);
BOOL AttrIsInheritedForItem(WORD heap, WORD index, WORD attrType);
BOOL AttrSetInheritedForItem(HITEM item, WORD attrType, BOOL on);
BOOL AttrIsClassDefaultValue(HITEM item, WORD attrType);
BOOL AttrSetClassDefaultValue(HITEM item, WORD attrType);
BOOL AttrInheritFromClass(HITEM item, WORD childType, WORD attrType);
BOOL AttrInheritFromBase(HITEM item, HITEM base, WORD childType, WORD attrType, BOOL fromBaseList,
                         BOOL* done);
BOOL AttrInheritCopyPair(HITEM holder, HITEM baseHolder, WORD attrType, BOOL classRelated);
BOOL AttrResetToDefault(HITEM item, WORD childType, WORD attrType);
BOOL AttrInheritToDerived(HITEM classItem, WORD childType, WORD attrType);
BOOL AttrInheritAllClasses(WORD classType);
BOOL AttrInheritClass(HITEM classItem, OUTLITEMLIST list);
BOOL AttrPropagateClassChange(OUTLITEMLIST list, WORD classType, WORD childType, WORD attrType);
BOOL AttrMarkAllInherited(HITEM item, BOOL withSizes);
BOOL AttrResetClassStores(WORD heap, WORD index);
