/*
 * Runs zenity as a child process so the player can pick a file, plays back scripted answers, and
 * finds the pictures folder. A chooser run builds the argument list, spawns the child with its
 * standard output on a pipe, reads that pipe to its end, then reaps the child and turns exit
 * status and output into a FileChoice. The scripted side keeps a queue of answers and a list of
 * the requests they met, both under one mutex. ChooseFileWithDesktop does not look at that queue,
 * so a caller that wants scripted answers has to ask TakeScriptedFileChoice first.
 */
#include "platform/file_chooser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>

#include "platform/modal_dialog.h"
#include "platform/trace.h"

extern char** environ;

namespace platform {

namespace {

// Guards g_answers and g_requests together, so an answer and the request it met stay in step.
std::mutex g_lock;
std::deque<std::optional<std::string>> g_answers;
std::vector<FileChooserRequest> g_requests;

// Storing stops once the answer has reached this size, but the pipe is still drained; the last
// chunk may carry it up to 4095 bytes past.
constexpr std::size_t kMaxAnswer = 64 * 1024;

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Falls back to "/" when HOME is unset or empty. The result ends with a slash, so callers append
// names directly.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return WithSlash(home && *home ? home : "/");
}

// The program's full path on the PATH, or empty.
std::string FindOnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The last folder moves start to size() + 1, which ends the loop: "/a:/b" is cut at 0 and 3,
    // then start is 6, past the length of 5.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = WithSlash(folder) + program;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

bool DesktopFileChooserAvailable() { return !DialogsAreHeadless() && HasDisplay() && !FindOnPath("zenity").empty(); }

FileChoice ChooseFileWithDesktop(const FileChooserRequest& request, std::string& path)
{
    const std::string zenity = FindOnPath("zenity");
    if (zenity.empty())
        return FileChoice::Unavailable;
    // zenity reads a filter as a name, a bar and patterns: "Picture Files | *.jpg *.png".
    std::string filter = request.filterName + " |";
    for (const std::string& pattern : request.patterns)
        filter += " " + pattern;
    std::vector<std::string> args = {zenity, "--file-selection", "--title=" + request.title, "--file-filter=" + filter};
    // The trailing slash makes the chooser open inside the folder instead of selecting it in its
    // parent.
    if (!request.startFolder.empty())
        args.push_back("--filename=" + WithSlash(request.startFolder));
    // These pointers lead into the strings of args, so args must not change or go away before the
    // spawn.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0)
        return FileChoice::Unavailable;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe's write end must become standard output before the two original descriptors are
    // closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, zenity.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // posix_spawn returns its error number instead of setting errno, hence strerror(spawned).
    if (spawned != 0) {
        ::close(out[0]);
        Trace("File chooser: zenity could not be started (%s)\n", std::strerror(spawned));
        return FileChoice::Unavailable;
    }
    std::string answer;
    char buffer[4096];
    // End of file comes when no write end is open any more, which is why the parent closed its own
    // copy after the spawn. Draining before waitpid keeps a child with much output from blocking
    // on a full pipe.
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (answer.size() < kMaxAnswer)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code to read.
    if (!WIFEXITED(status))
        return FileChoice::Unavailable;
    // zenity answers 0 with the path, 1 when cancelled; anything else means it could not run.
    if (WEXITSTATUS(status) == 1)
        return FileChoice::Cancelled;
    if (WEXITSTATUS(status) != 0)
        return FileChoice::Unavailable;
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    // A line break left inside the text means it is not one plain path, so it counts as no choice;
    // path is written only for Chosen.
    if (answer.empty() || answer.find('\n') != std::string::npos)
        return FileChoice::Cancelled;
    path = answer;
    return FileChoice::Chosen;
}

void ScriptFileChooserAnswers(std::vector<std::optional<std::string>> answers)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Replaces answers left over from an earlier script and forgets its requests.
    g_answers.assign(answers.begin(), answers.end());
    g_requests.clear();
}

std::optional<std::optional<std::string>> TakeScriptedFileChoice(const FileChooserRequest& request)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // The outer optional is empty when no script is left, and the request is then not recorded; an
    // empty inner one is a scripted cancel.
    if (g_answers.empty())
        return std::nullopt;
    g_requests.push_back(request);
    std::optional<std::string> answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

std::vector<FileChooserRequest> TakeScriptedFileRequests()
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::vector<FileChooserRequest> requests;
    requests.swap(g_requests);
    return requests;
}

std::string UserPicturesFolder()
{
    const std::string home = HomeFolder();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config/.
    const std::string list = (config && *config == '/' ? WithSlash(config) : home + ".config/") + "user-dirs.dirs";
    std::ifstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The length test keeps the key's own opening quote from passing as the closing one.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string folder = line.substr(key.size(), line.size() - key.size() - 1);
        // home already ends with a slash, so the one after $HOME is dropped too: with home
        // "/home/me/", "$HOME/Pics" becomes "/home/me/Pics".
        if (folder.rfind("$HOME", 0) == 0)
            folder = home + folder.substr(folder.size() > 5 && folder[5] == '/' ? 6 : 5);
        if (!folder.empty() && folder[0] == '/' && IsFolder(folder))
            return WithSlash(folder);
    }
    if (IsFolder(home + "Pictures"))
        return home + "Pictures/";
    return home;
}

}  // namespace platform
