// Printing a form window, dialog box or table window: the page procedure of the print job that
// re-draws every object of the window on the printer at the printer's resolution, each control
// kind with its own printing routine and fonts made again for the printer; a form larger than a
// sheet prints on a grid of sheets (tiles, row by row), a form of several pages page by page,
// each sheet as often as the copies ask when the printer cannot make them itself.
// The print built-in and the demo call FedPrintForm; the job service of the shell drives the
// page procedure.
#pragma once

#include "fed/print.h"

// The job's state (one job at a time); sizes in printer pixels.
struct FedPrintJob {
  HDC dc;
  SIZE form;          // one form page
  SIZE sheet;         // the printable sheet (HORZRES, VERTRES)
  POINT offset;       // the margins less the printer's printing offset
  int columns, rows, tiles, tile;      // tiles numbered from 1, row by row
  int pages, firstPage, lastPage, page;
  int copies, copy;   // the copies the engine repeats itself (1 when the printer makes them)
  HPEN pen;           // the printing pen, for the job's length
};
const FedPrintJob& FedGetPrintJob();

// The page procedure of the job (codes 10 start, 1 next sheet, 3 a band, 11 end): TRUE while
// more sheets follow.
BOOL FedPrintCallback(HDC hdc, int code, const RECT* rect);
// One window of the form printed at its place on the printer DC of the job.
void FedPrintControl(HWND hwnd, HRGN region);
// The windowless statics and the child windows of a form, in z-order.
void FedPrintChildren(HDC hdc, HWND form);

// Tile geometry of the current tile.
enum : WORD { FTF_FIRSTCOLUMN = 1, FTF_FIRSTROW = 2, FTF_LASTCOLUMN = 4, FTF_LASTROW = 8 };
POINT FedTileOrigin(HDC hdc);   // the window origin (form pixels on the printer)
SIZE FedTileExtent(HDC hdc);
WORD FedTileFlags();
int FedTileClip(HDC hdc, RECT* rect);   // the clip box's kind (NULLREGION: nothing to print)
void FedTileSetOrigins(HDC hdc);
// The sheets needed along one axis: the form from the offset on, a part of a sheet counting as
// one (a form ending on a sheet's edge takes no further sheet).
int FedTileCount(int offset, int size, int sheet);

// Prints the window on the default printer as one job; FALSE for no window.
BOOL FedPrintForm(HWND form);
