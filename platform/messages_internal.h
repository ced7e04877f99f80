#pragma once
// Shared inside platform/ only: how the window service and the message queue meet.
#include <cstdint>

#include "platform/messages.h"

namespace platform::detail {

// Queue side (messages.cpp).
HWND NewWindowRecord(WNDPROC procedure);
// A key went down or up: updates the keyboard now and queues WM_(SYS)KEYDOWN/UP, whose removal
// from the queue later moves the state GetKeyState answers. Without a window only the
// keyboard's state moves.
void KeyInput(HWND hwnd, int virtualKey, bool down, bool repeat);
// Mouse message at client coordinates; button messages also move the button state.
void MouseInput(HWND hwnd, UINT message, int x, int y);
void ReleaseAllKeys();  // focus went elsewhere: no key stays held
void ClearQueue();
bool QueueHasMessages();

// Window side (window.cpp).
void PumpWindowEvents();
// Waits for a window-system event and converts it; false when there is no window system.
bool WaitWindowEvent(std::uint32_t timeoutMs);
void WindowDestroyed(HWND hwnd);
POINT CursorScreenPosition();

}  // namespace platform::detail
