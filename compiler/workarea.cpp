// The compiler's work areas: the token buffer, the tree area (which also receives the emitted
// code), the second work area that holds the tree while code is emitted, the node-offset map and
// the parser's state and value stacks. All are made once at start-up as moveable, zero-filled
// global blocks, locked for the life of the program, and freed at shut-down.
#include <cstring>

#include "compiler/compiler.h"
#include "compiler/parser.h"
#include "platform/win/kernel/kernel.h"
#include "shell/msgbox.h"

namespace {

enum { waToken, waTree, waSecond, waNodeMap, waStates, waValues, waCount };
const DWORD kSizes[waCount] = {CMP_TOKEN_BUFFER_SIZE, CMP_TREE_AREA_SIZE, CMP_TREE_AREA_SIZE,
                               CMP_NODE_MAP_SIZE, CMP_STACK_DEPTH * 2, CMP_STACK_DEPTH * 13};
HGLOBAL g_blocks[waCount];
BYTE* g_areas[waCount];

}  // namespace

BYTE* g_cmpTokenBuffer = nullptr;
FARPTR g_cmpTokenFar = 0;
BYTE* g_cmpTreeArea = nullptr;

void CmpFreeWorkAreas() {
  for (int i = 0; i < waCount; i++) {
    if (g_blocks[i]) {
      GlobalUnlock(g_blocks[i]);
      GlobalFree(g_blocks[i]);
    }
    g_blocks[i] = 0;
    g_areas[i] = nullptr;
  }
  g_cmpTreeArea = nullptr;
  g_cmpTokenBuffer = nullptr;
  g_cmpTokenFar = 0;
}

BOOL CmpAllocWorkAreas() {
  if (CmpHaveWorkAreas()) return TRUE;
  for (int i = 0; i < waCount; i++) {
    g_blocks[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kSizes[i]);
    g_areas[i] = g_blocks[i] ? (BYTE*)GlobalLock(g_blocks[i]) : nullptr;
    if (!g_areas[i]) {
      CmpFreeWorkAreas();
      MsgErrorBox(0, 3206);
      return FALSE;
    }
  }
  g_cmpTokenFar = NativeToFar(g_areas[waToken]);
  g_cmpTokenBuffer = g_areas[waToken];
  g_cmpTreeArea = g_areas[waTree];
  g_cmpTreeUsed = thSize;
  return TRUE;
}

BOOL CmpHaveWorkAreas() { return g_areas[waValues] != nullptr; }
BYTE* CmpSecondArea() { return g_areas[waSecond]; }
BYTE* CmpNodeMap() { return g_areas[waNodeMap]; }
HGLOBAL CmpTreeAreaHandle() { return g_blocks[waTree]; }
WORD* CmpStateStack() { return (WORD*)g_areas[waStates]; }
BYTE* CmpValueStack() { return g_areas[waValues]; }

// The tree area's bump pointer: nodes, texts and values follow the header one after the other;
// nothing is freed until the next parse resets it.
WORD g_cmpTreeUsed = thSize;

void CmpTreeReset() {
  if (g_cmpTreeArea && g_cmpTreeUsed > thSize) memset(g_cmpTreeArea + thSize, 0, g_cmpTreeUsed - thSize);
  g_cmpTreeUsed = thSize;
}

void CmpTreeFull() {
  CmpReportError(CmpCurrentItem(), CmpTreeArea() ? LexPosition() : 0, 3019);
  CmpThrow(3019);
}

HGLOBAL EmitFinishBlock(WORD root, WORD temporaries) {
  BYTE* area = CmpTreeArea();
  SetByte(area, thFlags, 0);
  SetWord(area, thRoot, root);
  SetWord(area, thUsed, g_cmpTreeUsed);
  SetWord(area, thTemps, temporaries);
  return CmpTreeAreaHandle();
}
