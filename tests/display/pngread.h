// Reads a screenshot back for the tests that look at its pixels: the display's own tests and
// the programs' headless runs.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/wintypes.h"

// Decodes a PNG file into packed RGB bytes with ReadPng, from which At gives single pixels as
// COLORREF values.
struct Png {
  int cx = 0, cy = 0;
  std::vector<uint8_t> rgb;
  COLORREF At(int x, int y) const {
    // Three bytes a pixel, no row padding: with cx 100, pixel (2, 1) starts at byte 306. The point
    // must lie inside the image.
    const uint8_t* p = &rgb[((size_t)y * cx + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

inline bool ReadPng(const std::string& path, Png* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on an error, so a damaged file gives false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out->cx = png_get_image_width(png, info);
  out->cy = png_get_image_height(png, info);
  // The buffer below holds three bytes a pixel, so other formats are refused.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  out->rgb.resize((size_t)out->cx * out->cy * 3);
  for (int y = 0; y < out->cy; y++) png_read_row(png, &out->rgb[(size_t)y * out->cx * 3], nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return true;
}

