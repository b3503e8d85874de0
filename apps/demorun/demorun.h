// What the demo programs share: their common options (--screenshot, --exit-after, --log,
// --input-log, --replay), opening the screen (the headless one on the virtual clock), the
// demo's log of events for the scripts that drive it, and the message loop that ends with the
// screenshot. windemo and tabledemo call it.
#pragma once

#include "platform/win/user/user.h"

struct DemoRun {
  const char* program;         // for messages: "windemo: ..."
  const char* shot = nullptr;  // --screenshot FILE
  const char* logPath = nullptr;
  const char* inputLog = nullptr;
  const char* replay = nullptr;
  long exitAfter = -1;  // --exit-after MS (headless default: 2000)
  const char* backEnd = "";
  bool headless = false;
  // Called after the screenshot, before the screen closes: the program destroys its windows.
  void (*closing)() = nullptr;
};

// Prints a program's usage text: to stdout and 0 when it was asked for (--help), else to
// stderr and 2.
int DemoUsage(const char* text, bool asked);
// Takes the shared option at argv[i] with its value; false when argv[i] is not one of them.
bool DemoTakeOption(DemoRun& d, int argc, char** argv, int& i);
// Opens the log and the screen; false (with a message on stderr) when the log cannot be
// written or no screen can be had.
bool DemoOpen(DemoRun& d);
// One line in the demo's log (nothing without --log).
void DemoLog(const char* fmt, ...);
// Starts the replay of --replay; false (with a message) when it cannot be read.
bool DemoStartReplay(DemoRun& d);
// Runs the message loop until the program quits or --exit-after has passed, lets what is due be
// drawn, takes the screenshot and closes the screen. filter (may be null) takes a message
// before it is dispatched and answers true when it handled it. Returns the exit code.
int DemoLoop(DemoRun& d, bool (*filter)(MSG*));
