#pragma once
// The log file: printf-style lines appended to a text file from the window thread and the
// network workers at once. Lines never interleave. Log before Open or after Close writes
// nothing and answers false, also while another thread is closing the log: the lock belongs
// to the object, not to the open file, so it lives as long as anyone can call Log.
#include <cstdio>
#include <mutex>

class CLogFile {
public:
    CLogFile() = default;
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Appends to the file (created when missing). Refused when already open or without a path.
    bool Open(const char* path, bool flushEachLine);
    void Close();
    bool Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool IsOpen() const;

private:
    mutable std::mutex m_lock;
    std::FILE* m_pFile = nullptr;
    bool m_bFlushEachLine = false;
};
