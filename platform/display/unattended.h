// An unattended run of a program on the screen, as the IDE and the run-time engine take it from
// their command lines: --screenshot FILE writes a PNG picture of the screen when --exit-after MS
// has passed (2000 by default on the headless screen), after which the program is closed;
// --input-log FILE writes the host's input as it comes; --replay FILE queues such a log once the
// program's message loop runs, so that a run can be repeated on the headless screen.
#pragma once

struct UnattendedRun {
  const char* program = "";        // for messages: "fdxide: ..."
  const char* shot = nullptr;      // --screenshot FILE
  long exitAfter = -1;             // --exit-after MS
  const char* inputLog = nullptr;  // --input-log FILE
  const char* replay = nullptr;    // --replay FILE
  // Brings the program's windows up to date before the picture is taken (null: every top-level
  // window is updated).
  void (*update)() = nullptr;
  // Ends the program once --exit-after has passed (null: the message loop is asked to quit).
  void (*close)() = nullptr;
  // 1 once the screenshot could not be written (or was never taken) or the replay not read.
  int status = 0;
};

// Takes the option at argv[i] with its value (i moves onto the value): 1 taken, 0 not one of
// these options, -1 its value is missing (said on standard error).
int UnattendedTakeOption(UnattendedRun& run, int argc, char** argv, int& i);
// Called after DisplayOpen with the back end's name: on the headless screen the virtual clock
// (the run does not depend on the speed of the machine) and the default --exit-after; the input
// log; the timers of --exit-after and --replay. false (said on standard error) when the input
// log cannot be written. run must live until the program's message loop ends.
bool UnattendedStart(UnattendedRun& run, const char* backEnd);
// Called when the message loop has ended: a screenshot asked for and never taken (the program
// ended before --exit-after) is said and counted in status. Answers status.
int UnattendedFinish(UnattendedRun& run);
