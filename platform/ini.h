#pragma once
// Ini files with the behaviour of the Win32 private-profile functions: section and key names
// ignore case; values are trimmed and lose one pair of enclosing quotes; an integer that is
// not a number reads as 0; new sections and keys are appended in the order they are first
// written; lines the reader does not understand are kept.
//
// Writes hold an advisory lock on the file's folder around read-modify-replace and replace
// the file atomically through a temporary file of their own, so two programs writing the same
// file lose no key. A symbolic link keeps pointing at the replaced file, which keeps its
// permissions. A file that exists but cannot be read is never written over. A line break in a
// value is written as a blank; a section or key name with one is refused.
#include <memory>
#include <string>

#include "platform/win32types.h"

// Copies the value (or the default) into out, truncated to outSize - 1 characters; answers
// the number of characters copied.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* out,
                               DWORD outSize, const char* file);
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* file);
// A null value deletes the key; a null key deletes the whole section. FALSE when the file was
// not written (the reason goes to the trace).
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file);

namespace platform {

struct IniScopeSnapshot;

// While one lives, the profile reads of this thread for its file answer from one reading of
// the file, taken when it was made (and updated by the profile writes of this thread).
class IniReadScope {
public:
    explicit IniReadScope(const char* file);
    ~IniReadScope();
    IniReadScope(const IniReadScope&) = delete;
    IniReadScope& operator=(const IniReadScope&) = delete;

    // The file exists but could not be read; Reason() says why.
    bool Unreadable() const;
    const std::string& Reason() const;

private:
    IniScopeSnapshot* m_previous;
    std::unique_ptr<IniScopeSnapshot> m_snapshot;
};

}  // namespace platform
