// The main() of every test program: tests run headless, whatever the shell that starts them.
#include <gtest/gtest.h>

#include <cstdlib>

// Caches that system libraries keep for the life of the process are not our leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("BRAKKEL_HEADLESS", "1", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
