// Ini files: the input becomes the file; keys are read, written, deleted and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "fuzz_input.h"
#include "platform/ini.h"

namespace {

// Writes the input to a private temporary file, reads a fixed set of keys, applies the edits
// chosen by the first byte and reads the same keys again. The process id in the name lets several
// fuzzing processes run side by side.
const std::string& IniPath()
{
    static const std::string path = "/tmp/brakkel_fuzz_ini_" + std::to_string(getpid()) + ".ini";
    return path;
}

void ReadKeys(const char* file)
{
    char out[40];
    for (const char* section : {"Options", "Scores", ""})
        for (const char* key : {"Sound", "Name", "Level", ""}) {
            GetPrivateProfileStringA(section, key, "default", out, sizeof out, file);
            // Room for one character leaves space for the terminator alone.
            GetPrivateProfileStringA(section, key, nullptr, out, 1, file);
            GetPrivateProfileIntA(section, key, -1, file);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t edits = fuzz::TakeByte(data, size);
    const char* file = IniPath().c_str();
    if (!fuzz::WriteInputFile(file, data, size))
        return 0;
    ReadKeys(file);
    if (edits & 1)
        WritePrivateProfileStringA("Options", "Sound", " \"on\" ", file);
    if (edits & 2)
        WritePrivateProfileStringA("Scores", "Name", nullptr, file);
    if (edits & 4)
        WritePrivateProfileStringA("Options", nullptr, nullptr, file);
    if (edits & 8)
        WritePrivateProfileStringA("New", "Level", "12", file);
    ReadKeys(file);
    std::remove(file);
    return 0;
}
