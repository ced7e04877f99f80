#pragma once
// The start-up options, offered when Shift is held at start or the program is started with
// --options.
constexpr int STARTUP_PLAY = 1;    // "&Play Game"
constexpr int STARTUP_CANCEL = 2;  // the program ends

int RunStartupOptions();
