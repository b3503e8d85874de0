// Class names: the class-name table (a reference-counted far block of 73 hash chains built from
// Global Declarations > Class Definitions), finding a class by name, walking the classes, the
// class of a class-based item, the class-name prefix of an item's text and the maps between
// window kinds and class-definition kinds. The kind maps and the walk by name live in the
// outline store (outline/inherit.h), which needs them for attribute inheritance; this header
// adds what the compiler and the outline editor need on top of them.
// Called by the class model and the binder, the compile driver and the outline editor (when item
// texts are read and edited, and while design windows are created).
#pragma once

#include "outline/heap.h"
#include "outline/inherit.h"

enum : int { CLS_NAME_BUCKETS = 73 };

// The default-class kind (Global Declarations > Default Classes) of a window kind, 0 when none.
WORD ClsObjectTypeToDefClassType(WORD objectType);
// TRUE for the kinds that can be based on a class: 1-22, 66, 261, 273, 274.
BOOL ClsTypeCanHaveClass(WORD type);

// The bucket of a name: the low word of the CRC-32 register over its bytes (before the final
// inversion), modulo 73.
WORD ClsNameHash(const char* name);

// The table. ClsAcquireNameTable builds it on first use (every class definition with a non-empty
// text) and counts a reference; 0 when there is no Class Definitions section or memory runs out.
// The last ClsReleaseNameTable frees it. While it exists ClsFindClassByName looks names up in it.
BOOL ClsAcquireNameTable();
void ClsReleaseNameTable();
BOOL ClsNameTableAdd(const char* name, HITEM cls);
HITEM ClsNameTableFind(const char* name);     // 0 when absent or without a table
BOOL ClsHaveNameTable();

// fn(class, context) for every class definition, in outline order, until it returns 0; FALSE
// when it stopped.
typedef BOOL (*ClsClassFn)(HITEM cls, void* context);
BOOL ClsForEachClass(ClsClassFn fn, void* context);

// The class text of a class definition (its own value, at most size - 1 characters).
WORD ClsGetClassName(HITEM cls, char* buffer, int size);

// The class of a class-based window, control or object: by the name of its Class: attribute, or
// the class resolved and stored by the compile (ClsSetItemClass); 0 when none. The resolved
// class is kept as the HITEM entry of the item's own attribute list: the Class: slot of the
// class attribute store holds the text only (the store layouts are fixed by the file format).
HITEM ClsGetItemClass(HITEM item, BOOL byName);
BOOL ClsSetItemClass(HITEM item, HITEM cls);
// Writes the Class: text of an item ("" when name is 0).
BOOL ClsSetItemClassName(HITEM item, const char* name);

// Splits the "name:" prefix from the text of a line of item: the position after the prefix and
// the blanks that follow (0 when the prefix is too long for buffer, names no class or a class of
// another kind, or when the type needs a prefix and the text has none). buffer gets the class
// name ("" for a type label); type gets the item type the line stands for; ownLabel is set when
// the prefix was a type's own label. A text that starts with "!" is a comment. A comment or an
// Insert line may name any kind of window or control its parent accepts, or a class of one.
const char* ClsParseClassPrefix(HITEM item, const char* text, char* buffer, int size, WORD* type,
                                BOOL* ownLabel);
