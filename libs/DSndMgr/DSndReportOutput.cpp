/*
 * Writes report text to the trace only; the beep does nothing.
 */
#include "libs/DSndMgr/DSndReportOutput.h"

#include "platform/trace.h"

void DSoundReportBeep() {}

int DSoundReportMessageBox(const char* text, const char* caption)
{
    Trace("%s: %s\n", caption, text);
    return 0;
}
