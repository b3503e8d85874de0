// Fuzz target for the decimal numbers, their texts, pictures and masks: the input's first 26
// bytes are also taken as two stored numbers for every arithmetic call, and the input is split
// at its first NUL into a text and a picture for the parse and format calls. Every call must
// return without reading or writing outside its buffers, and comparison must be an order.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/vantor/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in((const char*)data, size);
  size_t cut = in.find('\0');
  std::string text = in.substr(0, cut);
  std::string pic = cut == std::string::npos ? "" : in.substr(cut + 1);
  pic = pic.substr(0, pic.find('\0'));
  NUMBER v;
  if (size >= 2 * NUM_SIZE) {
    NUMBER a, b, r;
    memcpy(a, data, NUM_SIZE);
    memcpy(b, data + NUM_SIZE, NUM_SIZE);
    NumAdd(r, a, b);
    NumSub(r, a, b);
    NumMul(r, a, b);
    NumDiv(r, a, b);
    NumMod(r, a, b);
    NumPower(r, a, b);
    // comparison is an order whatever the bytes: antisymmetric, and what subtraction says
    int ab = NumCompare(a, b);
    if (ab != -NumCompare(b, a) || NumCompare(a, a) != 0) __builtin_trap();
    if (NumSub(r, a, b) && !NumIsNull(a) && !NumIsNull(b)) {
      // (a difference below the range is zero, whatever the order)
      if (ab == 0 ? !NumIsZero(r) : NumSign(r) == -ab) __builtin_trap();
    }
    NumRound(r, a, (signed char)data[0]);
    NumTruncate(r, a, (signed char)data[1]);
    NumFloor(r, b);
    NumShift10(r, a, (signed char)data[2]);
    NumToDouble(a);
    NumToLong(a);
    NumToULong(b);
    char buf[NUM_TEXT_MAX];
    NumToText(a, buf, sizeof buf);
    NumDecimal d;
    NumToDecimal(b, &d);
  }
  NumFromText(v, text.c_str());
  NumScanLiteral(text.c_str(), v);
  char out[64];
  PicRequest r;
  for (int kind = PIC_DATE; kind <= PIC_NUMBER_PICTURE; kind++) {
    PicInit(&r);
    r.kind = kind;
    r.text = text.c_str();
    r.picture = pic.c_str();
    r.out = out;
    r.outSize = sizeof out;
    if (kind <= PIC_DATETIME) {
      if (PicParseDate(&r)) PicFormatDate(&r);
      PicParseDateLiteral(&r);
    } else {
      if (PicParseNumber(&r)) PicFormatNumber(&r);
      NumFromText(r.number, "-1234567.891");
      PicFormatNumber(&r);
    }
  }
  PicIsValidNumberPicture(pic.c_str());
  PicIsValidDatePicture(pic.c_str());
  PicPictureWidth(pic.c_str(), PIC_DATE);
  PicPictureWidth(pic.c_str(), PIC_NUMBER_PICTURE);
  MaskStrip(pic.c_str(), text.c_str(), out, sizeof out);
  MaskApply(pic.c_str(), text.c_str(), out, sizeof out);
  int caret = size ? data[0] % 40 : 0;
  MaskEditChar(pic.c_str(), text.c_str(), &caret, size > 1 ? (char)data[1] : 'x', out, sizeof out);
  caret = size ? data[0] % 40 : 0;
  MaskEditChar(pic.c_str(), text.c_str(), &caret, '\b', out, sizeof out);
  return 0;
}
