#pragma once
// The log of the score tables and their requests: the program's log file while logging is on,
// else nothing.
class CLogFile;

void SetNetLog(CLogFile* log);
void NetLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
