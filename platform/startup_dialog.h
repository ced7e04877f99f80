#pragma once
// The dialog template "STARTUP_OPTIONS": display and diagnostic choices offered before the game
// window opens. The program's own procedure for it lives with the settings (app/StartupOptions.h).
#include "platform/modal_dialog.h"

namespace platform {

constexpr int IDC_FULLSCREEN = 1002;
constexpr int IDC_WINDOWED = 1004;
constexpr int IDC_DISABLE_SYSMEM_COPY = 1006;
constexpr int IDC_PRELOAD_ALL_IMAGES = 1007;
constexpr int IDC_ENABLE_LOGGING = 1008;
constexpr int IDC_PLAY_GAME = DialogIdOk;
constexpr int IDC_CANCEL = DialogIdCancel;

const DialogTemplate& StartupOptionsTemplate();

}  // namespace platform
