/*
 * Keeps named key tables in a locked map and turns matching key-down messages into commands.
 * Loading copies the table into a new handle, so registering the name again does not change
 * handles already given out, and each handle has to be freed with DestroyAcceleratorTable.
 */
#include "platform/accel.h"

#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

struct HACCEL__ {
    std::vector<ACCEL> entries;
};

namespace {

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::mutex g_tablesLock;
std::map<std::string, std::vector<ACCEL>, NoCaseLess> g_tables;

}  // namespace

HACCEL LoadAccelerators(HINSTANCE, const char* tableName)
{
    if (!tableName)
        return nullptr;
    std::lock_guard<std::mutex> hold(g_tablesLock);
    auto it = g_tables.find(tableName);
    return it == g_tables.end() ? nullptr : new HACCEL__{it->second};
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    delete table;
    return table ? TRUE : FALSE;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg)
{
    if (!table || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return 0;
    // GetKeyState is negative while a key is down. The whole mask has to be equal, so Ctrl+Shift+S
    // does not fire an entry for Ctrl+S.
    const BYTE modifiers = static_cast<BYTE>((GetKeyState(VK_SHIFT) < 0 ? FSHIFT : 0) |
                                             (GetKeyState(VK_CONTROL) < 0 ? FCONTROL : 0) |
                                             (GetKeyState(VK_MENU) < 0 ? FALT : 0));
    for (const ACCEL& a : table->entries) {
        if ((a.fVirt & FVIRTKEY) && a.key == msg->wParam && (a.fVirt & (FSHIFT | FCONTROL | FALT)) == modifiers) {
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}

namespace platform {

void RegisterAcceleratorTable(const char* tableName, const ACCEL* entries, std::size_t count)
{
    if (!tableName)
        return;
    std::lock_guard<std::mutex> hold(g_tablesLock);
    // The entries are copied, so the caller's array may go away afterwards.
    g_tables[tableName] = std::vector<ACCEL>(entries, entries + count);
}

}  // namespace platform
