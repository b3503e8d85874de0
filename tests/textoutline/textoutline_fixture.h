// Fixtures of the text outline tests: a fresh application outline, scripted answers to the
// reader's error boxes, an in-memory resource table, and the helpers that write, read and
// compare texts.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "appfile/textread.h"
#include "appfile/textwrite.h"
#include "outline/attr.h"
#include "outline/classstore.h"
#include "outline/doc.h"
#include "outline/itype.h"
#include "outline/restable.h"
#include "outline/tree.h"
#include "shell/lowmem.h"
#include "shell/msgbox.h"
#include "tests/filetext.h"

// The error boxes the reader showed, answered from a script (OK when the script runs out).
struct BoxLog {
  std::vector<WORD> ids;
  std::vector<std::string> texts;
  std::vector<int> script;
};
BoxLog& Boxes();

// A resource table of unnamed entries held in memory.
struct FakeEntry {
  WORD type = 0;
  LONG value = 0;
  bool named = false;
  std::vector<BYTE> image;
};
std::map<WORD, FakeEntry>& FakeResources();
const AppTextResourceOps* FakeResourceOps();
// An 18-byte header followed by the bytes, stored plain.
std::vector<BYTE> StoredImage(const std::vector<BYTE>& data);

class TextOutline : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes a new current outline with the application item and its fixed children.
  HITEM NewApp(const char* name);
  HITEM Insert(HITEM parent, WORD type, const char* value = nullptr);
  // Parses a text as a file (or clipboard) source; the outline is freed at TearDown.
  HOUTLINE Read(const std::string& text, BOOL file = TRUE, WORD* flags = nullptr);
  std::string Write(BOOL indented) { return AppTextWriteString(indented); }
  // writer -> reader -> writer in the same form.
  std::string RoundTrip(const std::string& text, BOOL indented);

  std::vector<HOUTLINE> outlines;
  AppTextErrorBoxFn prevBox = nullptr;
  const AppTextResourceOps* prevOps = nullptr;
  MemErrorBoxFn prevMemBox = nullptr;
};
