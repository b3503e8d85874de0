// The run-time engine: opens a compiled application (editable, or run-only) or a text outline,
// compiles it when it is not compiled, and runs it in user mode without the development
// environment: the start-up actions, the windows' messages until the application quits or has
// no window left, then the end of the run. The program fdxexec40 and its tests call it.
#pragma once

#include <string>
#include <vector>

// The engine's tables and hooks, set up once; FALSE when they cannot be loaded.
bool Exec40Startup();

// Runs the application in file with the arguments that follow it (nArgCount and strArgArray).
// baseOffset is where the application starts inside the file (the -@ switch: an executable
// holds it behind the launcher stub). 0 when the run ended normally, 1 after a run-time error,
// 2 when the application could not be opened, compiled or started.
int Exec40Run(const std::string& file, const std::vector<std::string>& args, long baseOffset = 0);
// The same for an application kept in a database row, named "table/name/database/user/password"
// as the IDE's -d takes it (a password not given comes from FORMIDEX_DB_PASSWORD, which is taken
// out of the environment at once). The row is fetched into a private temporary file, removed
// after the run; a row that cannot be fetched is status 2 after the fetch's own box.
int Exec40RunDatabase(const std::string& source, const std::vector<std::string>& args);
