#include "app/StartupOptions.h"

#include "platform/trace.h"

int RunStartupOptions()
{
    // No options can be changed yet: the program starts as it would without them.
    Trace("Start-up options: nothing to change, starting\n");
    return STARTUP_PLAY;
}
