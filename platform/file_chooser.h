#pragma once
// Choosing a file to open. In a window the desktop's own chooser (zenity, when it is
// installed and a display is there) is started as a program of its own, with an argument
// list and no shell; the game draws its own chooser otherwise (outside platform/). Tests
// script the answers. Also the player's pictures folder, where a chooser starts.
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FileChooserRequest {
    std::string title;
    std::string filterName;             // "Picture Files"
    std::vector<std::string> patterns;  // "*.jpg", both letter cases listed
    std::string startFolder;            // ends with '/'
};

enum class FileChoice { Chosen, Cancelled, Unavailable };

// Whether the desktop chooser can be shown: zenity on the PATH and a display that is not
// headless.
bool DesktopFileChooserAvailable();
// Runs the desktop chooser and waits for it; the chosen path in `path`. Unavailable when it
// cannot be started or ends without an answer of its own.
FileChoice ChooseFileWithDesktop(const FileChooserRequest& request, std::string& path);

// Scripted answers for tests, used before any chooser is shown: a path, or nothing for a
// cancelled chooser; each answer is used once.
void ScriptFileChooserAnswers(std::vector<std::optional<std::string>> answers);
// The next scripted answer, if one is left; the request it answers is kept for the test.
std::optional<std::optional<std::string>> TakeScriptedFileChoice(const FileChooserRequest& request);
// The requests that scripted answers answered, oldest first; emptied by the call.
std::vector<FileChooserRequest> TakeScriptedFileRequests();

// XDG_PICTURES_DIR of the user's folder list, else ~/Pictures when it exists, else the home
// folder; ends with '/'.
std::string UserPicturesFolder();

}  // namespace platform
