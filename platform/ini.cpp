/*
 * Gives the Windows private-profile calls a POSIX implementation over plain text files. A lookup
 * splits the file into lines and searches them for the section and key, reading the file anew
 * unless this thread has an IniReadScope open on the same path. A write follows links, locks the
 * folder, reads the current lines, edits them in memory and renames a finished temporary file over
 * the old one. That order matters: reading under the lock keeps another writer's changes, and the
 * rename lets readers, which take no lock, see either the old file or the new one.
 */
#include "platform/ini.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/trace.h"

namespace {

std::string Trim(const std::string& s)
{
    std::size_t begin = 0, end = s.size();
    // The cast is needed because isspace is undefined for negative values, which bytes above 127
    // would be where char is signed.
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1])))
        --end;
    return s.substr(begin, end - begin);
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// One reading of a file: its lines, or why there are none.
struct IniText {
    bool exists = false;
    // Set when the file is there but could not be opened or read to its end. Writers must then
    // leave it alone, as `lines` is empty without the file being so.
    bool unreadable = false;
    std::string reason;
    // Permission bits of the file, given to the one that replaces it.
    mode_t mode = 0;
    std::vector<std::string> lines;
};

IniText ReadIni(const char* file)
{
    IniText text;
    const int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file or folder is an ordinary case and reads as no lines. Other errors, such
        // as denied permission, are kept apart so that a write does not replace contents it never
        // saw.
        if (errno != ENOENT && errno != ENOTDIR) {
            text.exists = text.unreadable = true;
            text.reason = std::strerror(errno);
        }
        return text;
    }
    text.exists = true;
    struct stat info {};
    if (fstat(fd, &info) == 0)
        text.mode = info.st_mode & 07777;
    std::string all;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            all.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            text.unreadable = true;
            text.reason = std::strerror(errno);
            break;
        }
    }
    close(fd);
    // A partial read yields no lines at all, so it cannot pass for a shorter file.
    if (text.unreadable)
        return text;
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find('\n', at);
        // A last line without a line break still counts, while a break at the very end adds no
        // empty line: "a\r\nb" and "a\r\nb\r\n" both give a and b.
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        text.lines.push_back(std::move(line));
        at = end + 1;
    }
    return text;
}

}  // namespace

namespace platform {
struct IniScopeSnapshot {
    std::string file;
    IniText text;
};
}  // namespace platform

namespace {

using platform::IniScopeSnapshot;

// The scope of this thread, if any.
thread_local IniScopeSnapshot* t_scope = nullptr;

// Paths are compared as text, so another spelling of the same file misses the snapshot and is read
// from disk. Only the innermost scope is looked at.
IniScopeSnapshot* ScopeOf(const char* file) { return t_scope && t_scope->file == file ? t_scope : nullptr; }

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a chain of symbolic links ends at, so that replacing it keeps the links.
std::string FollowLinks(std::string path)
{
    // The hop limit ends a loop of links. A path that does not exist stops the walk at once and is
    // returned as it is, so a write can create it.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0)
            break;
        std::string next(target, static_cast<std::size_t>(n));
        // A relative target counts from the folder of the link, not from the working directory:
        // /a/x.ini pointing to b/y.ini leads to /a/b/y.ini.
        path = next[0] == '/' ? next : FolderOf(path) + next;
    }
    return path;
}

// An exclusive advisory lock on a folder, held while it lives. The file itself cannot carry
// the lock: each replace gives it a new inode.
class FolderLock {
public:
    // Waits until the lock is free. Each object opens the folder itself, so flock also keeps
    // threads of one process apart. Callers must ask Held(), since a failure to open or lock only
    // leaves m_fd at -1.
    explicit FolderLock(const std::string& folder)
        : m_fd(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0)
            return;
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            close(m_fd);  // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Temporary files are "<name>.tmp.<pid>.<count>"; under the lock any such file is left over
// from a writer that died mid-write.
std::string TemporaryPrefix(const std::string& target) { return target.substr(FolderOf(target).size()) + ".tmp."; }

// Call this only with the folder lock held; otherwise it could delete a file that another writer
// is still filling.
void RemoveStaleTemporaries(const std::string& target)
{
    const std::string folder = FolderOf(target);
    const std::string prefix = TemporaryPrefix(target);
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    // write may take only part of the data or be interrupted by a signal, so the rest is offered
    // again until all is out.
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reports the current errno, so callers must keep it intact up to this call. The fixed false lets
// them return the result directly.
bool WriteFailed(const std::string& file, const char* what)
{
    Trace("WARNING - Can't write the ini file %s: %s (%s)\n", file.c_str(), what, std::strerror(errno));
    return false;
}

// Replaces the file by the lines through a temporary file of this write's own.
bool ReplaceFile(const std::string& target, const std::vector<std::string>& lines, const IniText& old)
{
    static std::atomic<unsigned> s_count{0};
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // Process id and counter keep names apart between processes and threads, and O_EXCL refuses a
    // name already taken.
    const std::string temporary = FolderOf(target) + TemporaryPrefix(target) + std::to_string(getpid()) + "." +
                                  std::to_string(s_count++);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return WriteFailed(target, "no temporary file");
    std::string bytes;
    for (const std::string& line : lines)
        bytes.append(line).append("\r\n");
    // Contents and permissions are complete and flushed to disk before the rename, so the target's
    // name is not given to a half-written file. A new file keeps the mode it was created with.
    bool ok = WriteAll(fd, bytes) && (!old.exists || fchmod(fd, old.mode) == 0) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        // unlink may change errno, and the warning should name the first error.
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return WriteFailed(target, "writing failed");
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return WriteFailed(target, "the file could not be replaced");
    }
    return true;
}

// "[name]" (anything after the bracket is ignored, as Windows does).
bool SectionName(const std::string& line, std::string& name)
{
    // Lines that cannot be a header are turned away before a trimmed copy is made.
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] != '[')
        return false;
    const std::string t = Trim(line);
    if (t.size() < 2 || t[0] != '[')
        return false;
    const std::size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

bool KeyValue(const std::string& line, std::string& key, std::string& value)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(line.substr(0, eq));
    // A semicolon in front makes the line a comment, even if it holds an equals sign.
    if (key.empty() || key[0] == ';')
        return false;
    value = Trim(line.substr(eq + 1));
    // One pair of matching quotes is removed after trimming, so spaces inside them survive: `k = "
    // a "` gives a value with both spaces.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

// Where a section's lines lie: [header, end) with end the next section's header.
struct SectionSpan {
    int header = -1, end = -1;
};

// Finds the first section of that name; a later one with the same name is not searched. A header
// of -1 means there is none, and the last section ends with the file.
SectionSpan FindSection(const std::vector<std::string>& lines, const char* section)
{
    SectionSpan span;
    std::string name;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (!SectionName(lines[i], name))
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (SameName(name, section))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = static_cast<int>(lines.size());
    return span;
}

// Returns the line index of the first match or -1. `value` may be null when only the position is
// wanted.
int FindKey(const std::vector<std::string>& lines, const SectionSpan& span, const char* key, std::string* value)
{
    std::string k, v;
    for (int i = span.header + 1; i < span.end; ++i)
        if (KeyValue(lines[i], k, v) && SameName(k, key)) {
            if (value)
                *value = v;
            return i;
        }
    return -1;
}

bool Lookup(const char* section, const char* key, const char* file, std::string& value)
{
    if (!section || !key || !file)
        return false;
    const IniScopeSnapshot* scope = ScopeOf(file);
    const IniText read = scope ? IniText() : ReadIni(file);
    // Refers to the snapshot's lines or to those just read, without copying either; `read` has to
    // live as long as this reference.
    const std::vector<std::string>& lines = scope ? scope->text.lines : read.lines;
    const SectionSpan span = FindSection(lines, section);
    return span.header >= 0 && FindKey(lines, span, key, &value) >= 0;
}

}  // namespace

// Copies the value, or the trimmed default if the lookup fails, and always ends it with a null.
// The result counts the characters without that null: "hello" into a buffer of 4 gives "hel" and
// 3.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* out,
                               DWORD outSize, const char* file)
{
    if (!out || outSize == 0)
        return 0;
    std::string value;
    if (!Lookup(section, key, file, value))
        value = Trim(defaultValue ? defaultValue : "");
    const std::size_t copied = std::min<std::size_t>(value.size(), outSize - 1);
    std::memcpy(out, value.data(), copied);
    out[copied] = '\0';
    return static_cast<DWORD>(copied);
}

// The default serves only when the key is not found. A key that is present but empty or not
// numeric gives 0, and "-1" comes back as the largest UINT.
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* file)
{
    std::string value;
    if (!Lookup(section, key, file, value))
        return static_cast<UINT>(defaultValue);
    // Leading digits with an optional sign; anything else reads as 0.
    return static_cast<UINT>(std::strtol(value.c_str(), nullptr, 10));
}

namespace {

bool HasLineBreak(const char* text) { return text && std::strpbrk(text, "\r\n"); }

// Edits the lines in memory only. A null key removes the whole section with its comments, a null
// value removes the one key, and removing what is absent changes nothing.
void ApplyWrite(std::vector<std::string>& lines, const char* section, const char* key, const char* value)
{
    SectionSpan span = FindSection(lines, section);
    if (!key) {
        if (span.header >= 0)
            lines.erase(lines.begin() + span.header, lines.begin() + span.end);
        return;
    }
    const int existing = span.header >= 0 ? FindKey(lines, span, key, nullptr) : -1;
    if (!value) {
        if (existing >= 0)
            lines.erase(lines.begin() + existing);
        return;
    }
    // A value is one line: a line break in it would start new keys and sections.
    std::string text = value;
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    if (existing >= 0) {
        // The key keeps the spelling it has in the file.
        lines[existing] = Trim(lines[existing].substr(0, lines[existing].find('='))) + "=" + text;
    } else if (span.header >= 0) {
        // After the section's last non-blank line, so blank separators stay between sections.
        int at = span.end;
        // Stops right after the header when the section holds nothing but blank lines, so the new
        // key stays inside it.
        while (at > span.header + 1 && Trim(lines[at - 1]).empty())
            --at;
        lines.insert(lines.begin() + at, std::string(key) + "=" + text);
    } else {
        lines.push_back(std::string("[") + section + "]");
        lines.push_back(std::string(key) + "=" + text);
    }
}

}  // namespace

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file)
{
    if (!section || !file)
        return FALSE;
    // A line break in a name is refused, not replaced as in a value, because it would split the
    // entry into extra lines.
    if (HasLineBreak(section) || HasLineBreak(key)) {
        Trace("WARNING - Ini section or key with a line break refused: %s\n", file);
        return FALSE;
    }
    const std::string target = FollowLinks(file);
    const FolderLock lock(FolderOf(target));
    if (!lock.Held()) {
        WriteFailed(target, "its folder cannot be locked");
        return FALSE;
    }
    RemoveStaleTemporaries(target);
    // Read from disk even inside a scope, since the snapshot may lack what others have written
    // since.
    IniText text = ReadIni(target.c_str());
    if (text.unreadable) {
        Trace("WARNING - The ini file %s exists but cannot be read (%s); it is not written over\n", target.c_str(),
              text.reason.c_str());
        return FALSE;
    }
    ApplyWrite(text.lines, section, key, value);
    if (!ReplaceFile(target, text.lines, text))
        return FALSE;
    // After a successful replace, this thread's snapshot takes the new lines, so later lookups in
    // the scope see the write. It is matched by the path the caller gave, not by the resolved one.
    if (IniScopeSnapshot* scope = ScopeOf(file))
        scope->text = std::move(text);
    return TRUE;
}

namespace platform {

// Reads the file once and makes it this thread's current scope. The earlier scope is remembered,
// so scopes can nest, but they must end in reverse order and on the thread that opened them. A
// null path is treated as an empty one, which finds no file.
IniReadScope::IniReadScope(const char* file)
    : m_previous(t_scope), m_snapshot(new IniScopeSnapshot{file ? file : "", ReadIni(file ? file : "")})
{
    t_scope = m_snapshot.get();
}

IniReadScope::~IniReadScope() { t_scope = m_previous; }

bool IniReadScope::Unreadable() const { return m_snapshot->text.unreadable; }

const std::string& IniReadScope::Reason() const { return m_snapshot->text.reason; }

}  // namespace platform
