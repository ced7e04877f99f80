#pragma once
// Where the program's files live. Settings, saves, the picture database and the log go to
// $XDG_DATA_HOME/brakkel (default ~/.local/share/brakkel), or to the folder BRAKKEL_DATA_DIR
// names; the folder is created when missing. Decided once per run.
#include <string>

namespace platform {

const std::string& ProgramPath();    // full path of the program file
std::string ProgramBaseName();       // file name without folder and extension
std::string DataFolder();            // ends with '/'
std::string DataFilePath(const std::string& fileName);
// The player's own data folder, $XDG_DATA_HOME/brakkel/ (created when missing): where a file
// goes that cannot be kept in DataFolder().
std::string UserDataFolder();
// Replaces the decision (tests, and runs that keep their files elsewhere). Empty decides again.
void SetDataFolder(const std::string& folder);

}  // namespace platform
