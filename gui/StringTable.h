#pragma once
// The program's string table: the texts that message boxes and dialogs show, by id.
#include "platform/win32types.h"

// The text of the id, or null when the table has none.
const char* FindGameString(UINT id);
// As LoadString: copies at most size - 1 characters of the text and a terminator into the
// buffer and answers the number copied; 0 (and an empty buffer) for a missing id.
int LoadGameString(UINT id, char* buffer, int size);
