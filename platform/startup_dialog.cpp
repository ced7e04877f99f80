/*
 * Describes the startup options dialog as constant data and hands out a reference to it; showing
 * it and acting on the choices happen elsewhere.
 */
#include "platform/startup_dialog.h"

namespace platform {

namespace {

// The two group boxes are frames around controls listed before them: the first runs from 7 to 62
// down and holds the rows at 20, 31 and 45, the second from 67 to 112 and holds 82 and 95. Moving
// a row means checking its frame.
constexpr DialogItemTemplate kStartupOptionsItems[] = {
    {IDC_FULLSCREEN, DialogControlKind::RadioButton, "Full Screen", 32, 20, 120, 10, true},
    {IDC_WINDOWED, DialogControlKind::RadioButton, "Windowed mode", 32, 31, 120, 10, false},
    {IDC_DISABLE_SYSMEM_COPY, DialogControlKind::CheckBox, "Disable Sys-Mem Copy", 32, 45, 120, 10, false},
    {IDC_PRELOAD_ALL_IMAGES, DialogControlKind::CheckBox, "Pre-load all images", 32, 82, 120, 10, false},
    {IDC_ENABLE_LOGGING, DialogControlKind::CheckBox, "Enable logging", 32, 95, 120, 10, false},
    {IDC_PLAY_GAME, DialogControlKind::DefaultPushButton, "&Play Game", 24, 124, 50, 14, false},
    {IDC_CANCEL, DialogControlKind::PushButton, "Cancel", 90, 124, 50, 14, false},
    {DialogIdStatic, DialogControlKind::GroupBox, "Display Options", 7, 7, 150, 55, false},
    {DialogIdStatic, DialogControlKind::GroupBox, "Internal Options", 7, 67, 150, 45, false},
};

constexpr DialogTemplate kStartupOptions{
    "STARTUP_OPTIONS", "Brakkel Startup Options", "MS Sans Serif", 8, 164, 145, kStartupOptionsItems,
};

}  // namespace

const DialogTemplate& StartupOptionsTemplate() { return kStartupOptions; }

}  // namespace platform
