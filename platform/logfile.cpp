/*
 * Appends printf-style text to one stdio stream, taking the object's mutex around each use of the
 * handle so that opening, writing, querying and closing exclude one another.
 */
#include "platform/logfile.h"

#include <cstdarg>

CLogFile::~CLogFile() { Close(); }

bool CLogFile::Open(const char* path, bool flushEachLine)
{
    if (!path || !*path)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_pFile)
        return false;
    m_pFile = std::fopen(path, "a+");
    m_bFlushEachLine = flushEachLine;
    return m_pFile != nullptr;
}

void CLogFile::Close()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_pFile)
        return;
    std::fclose(m_pFile);
    m_pFile = nullptr;
}

bool CLogFile::Log(const char* format, ...)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_pFile || !format)
        return false;
    va_list args;
    va_start(args, format);
    // No line end is added here, so the caller's format has to carry its own newline.
    const int written = std::vfprintf(m_pFile, format, args);
    va_end(args);
    if (m_bFlushEachLine)
        std::fflush(m_pFile);
    return written >= 0;
}

bool CLogFile::IsOpen() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_pFile != nullptr;
}
