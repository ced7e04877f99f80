/*
 * Works out the folder for the program's saved files on first use and keeps the answer in
 * g_dataFolder, under g_lock. DataFilePath goes through DataFolder, which calls Decide while the
 * cached string is empty; an environment override is tried first, then UserDataFolder.
 * SetDataFolder replaces the cached value, and an empty argument makes the next call decide
 * afresh.
 */
#include "platform/datadir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/trace.h"

namespace {

std::mutex g_lock;
std::string g_dataFolder;  // empty until decided

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// Creates each parent in turn: "/a/b/" gives mkdir of "/a", "/a/b" and "/a/b/". Starting at 1
// keeps a leading slash from producing an empty path, and EEXIST counts as success.
bool MakeFolders(const std::string& folder)
{
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            std::string part = folder.substr(0, at);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

// BRAKKEL_DATA_DIR when set, else the player's data folder. Never the program's own folder:
// a rebuild would lose the files.
std::string Decide()
{
    const char* chosen = std::getenv("BRAKKEL_DATA_DIR");
    if (!chosen || !*chosen)
        return platform::UserDataFolder();
    std::string folder = WithSlash(chosen);
    if (!MakeFolders(folder))
        Trace("WARNING - Can't create the data folder %s\n", folder.c_str());
    return folder;
}

}  // namespace

namespace platform {

std::string UserDataFolder()
{
    std::string folder;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and the HOME default is used instead.
    if (xdg && *xdg == '/') {
        folder = WithSlash(xdg) + "brakkel/";
    } else {
        const char* home = std::getenv("HOME");
        folder = WithSlash(home && *home ? home : ".") + ".local/share/brakkel/";
    }
    if (!MakeFolders(folder))
        Trace("WARNING - Can't create the data folder %s\n", folder.c_str());
    return folder;
}

const std::string& ProgramPath()
{
    static const std::string path = [] {
        char buffer[4096];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        // readlink adds no terminating zero, so the string is built from the returned length.
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("./brakkel");
    }();
    return path;
}

std::string ProgramBaseName()
{
    const std::string& path = ProgramPath();
    auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    // A leading dot is no extension: ".game" stays whole, while "game.x86.bin" becomes "game.x86".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string DataFolder()
{
    // Decide runs with this lock held, and std::mutex is not recursive.
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_dataFolder.empty())
        g_dataFolder = Decide();
    return g_dataFolder;
}

std::string DataFilePath(const std::string& fileName) { return DataFolder() + fileName; }

void SetDataFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_dataFolder = folder.empty() ? std::string() : WithSlash(folder);
}

}  // namespace platform
