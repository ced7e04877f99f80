#pragma once
// Where the sound library's error report beeps and shows its box.
void DSoundReportBeep();
int DSoundReportMessageBox(const char* text, const char* caption);
