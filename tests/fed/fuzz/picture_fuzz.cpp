// Fuzz target of the picture readers: the first byte chooses the reader (a BMP image with or
// without its file header, a packed DIB, an .ico or .cur image, a .bmp file read from disk), the
// rest is the image, copied to a block of exactly its size so that any read past it shows under
// the memory checkers. What loads is drawn (stretched, transparent over a brush, disabled),
// written back as a BMP file image, and freed.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "fed/picture.h"
#include "platform/win/testing/testing.h"
#include "platform/win/user/user.h"

namespace {

HDC Canvas() {
  static HDC hdc = 0;
  if (!hdc) {
    TstBegin();
    hdc = CreateCompatibleDC(0);
    HDC screen = GetDC(0);
    SelectObject(hdc, CreateCompatibleBitmap(screen, 48, 48));
    ReleaseDC(0, screen);
  }
  return hdc;
}

void DrawPicture(HPICDIB pic) {
  HDC hdc = Canvas();
  BITMAPINFOHEADER h;
  if (!PicDibGetHeader(pic, &h)) return;
  HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
  PicDibSetCaching(pic, TRUE);
  PicDrawDib(hdc, 0, 0, 40, 30, pic, 0, 0, (int)h.biWidth, (int)h.biHeight, SRCCOPY, 0);
  PicDrawDibEx(hdc, 2, 2, 20, 20, pic, 1, 1, 5, 9, SRCCOPY, 0, RGB(255, 255, 255), brush, FALSE);
  PicDrawDibEx(hdc, 2, 2, 20, 20, pic, 0, 0, (int)h.biWidth, 3, SRCCOPY, 0, 0, brush, TRUE);
  PicDibSetCaching(pic, FALSE);
  PicDrawDib(hdc, -5, -5, 60, 60, pic, -3, -3, 1000, 1000, SRCCOPY, 0);
  DeleteObject(brush);
  DWORD n = PicDibFileImageSize(pic);
  if (n && n < (1u << 24)) {
    std::vector<BYTE> out(n);
    PicDibToFileImage(pic, out.data(), n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  Canvas();
  std::vector<BYTE> image(data + 1, data + size);
  const BYTE* p = image.empty() ? nullptr : image.data();
  DWORD n = (DWORD)image.size();
  int w = 0, h = 0;
  BOOL isIcon = FALSE;
  switch (data[0] % 5) {
    case 0:
      if (HPICDIB pic = PicDibFromImage(p, n)) {
        DrawPicture(pic);
        PicDibFree(pic);
      }
      break;
    case 1:
      if (HPICDIB pic = PicDibFromPackedDib(p, n)) {
        DrawPicture(pic);
        PicDibFree(pic);
      }
      break;
    case 2:
      if (HICON icon = PicLoadIconImage(0, p, n, &w, &h)) {
        DrawIcon(Canvas(), 0, 0, icon);
        DestroyIcon(icon);
      }
      break;
    case 3:
      if (HANDLE cursor = PicLoadCursorImage(0, p, n, &isIcon, &w, &h)) {
        if (isIcon) DestroyIcon(cursor);
        else DestroyCursor(cursor);
      }
      break;
    case 4: {
      char path[64];
      snprintf(path, sizeof path, "/tmp/fdx_picture_fuzz_%d.bmp", (int)getpid());
      if (FILE* f = fopen(path, "wb")) {
        if (n) fwrite(p, 1, n, f);
        fclose(f);
        if (HPICDIB pic = PicLoadDibFile(path)) {
          DrawPicture(pic);
          PicDibFree(pic);
        }
        remove(path);
      }
      break;
    }
  }
  return 0;
}
