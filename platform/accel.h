#pragma once
// Keyboard accelerators: tables of key + modifiers -> command id, registered by name (the
// program's resources) and loaded by name. A key that matches becomes WM_COMMAND (high word of
// wParam 1) sent to the window; the key message is then not processed further, so it gives
// no WM_KEYDOWN handling and no WM_CHAR.
#include <cstddef>

#include "platform/messages.h"
#include "platform/win32types.h"

constexpr BYTE FVIRTKEY = 0x01;  // key is a virtual-key code (the only kind supported)
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct HACCEL__;
using HACCEL = HACCEL__*;

// Null when no table of that name is registered.
HACCEL LoadAccelerators(HINSTANCE instance, const char* tableName);
BOOL DestroyAcceleratorTable(HACCEL table);
// Key-down messages (WM_KEYDOWN, WM_SYSKEYDOWN) whose key and Shift/Ctrl/Alt state match an
// entry exactly. Non-zero when the message became a command.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

namespace platform {
// Names ignore case. A later registration of the same name replaces the earlier one.
void RegisterAcceleratorTable(const char* tableName, const ACCEL* entries, std::size_t count);
}  // namespace platform
