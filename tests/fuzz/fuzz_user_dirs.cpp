// The desktop's folder list (user-dirs.dirs), read for the folder the picture chooser opens
// in: the input becomes the list in a home folder of this run's own, which has a Pictures and
// a Bilder folder. The answer is always an absolute folder ending with '/'.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "fuzz_input.h"
#include "platform/file_chooser.h"

namespace {

const std::string& Home()
{
    static const std::string home = "/dev/shm/brakkel_fuzz_home_" + std::to_string(getpid());
    return home;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::create_directories(Home() + "/Pictures");
    std::filesystem::create_directories(Home() + "/Bilder");
    std::filesystem::create_directories(Home() + "/.config");
    setenv("HOME", Home().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string list = Home() + "/.config/user-dirs.dirs";
    if (!fuzz::WriteInputFile(list.c_str(), data, size))
        return 0;
    const std::string folder = platform::UserPicturesFolder();
    if (folder.empty() || folder.front() != '/' || folder.back() != '/')
        __builtin_trap();
    return 0;
}
