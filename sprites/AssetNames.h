#pragma once
// Asset names: a prefix (a screen's name, or "GAME") and the folder path below the loaded
// folder, joined with a separator (GAME_BUTTONS_OK, TITLE_BUTTONS_PLAY).
#include <string>

// prefix + separator + name, or the name alone without a prefix; below 256 characters.
inline std::string MakeAssetName(const std::string& prefix, const std::string& separator, const std::string& name)
{
    std::string joined = prefix.empty() ? name : prefix + separator + name;
    if (joined.size() > 255)
        joined.resize(255);
    return joined;
}

// The name begins with prefix + separator (byte comparison), so "LOGO" and "_" do not match
// LOGO2_X.
inline bool HasPrefix(const std::string& name, const std::string& prefix, const std::string& separator)
{
    const std::string start = prefix + separator;
    return name.compare(0, start.size(), start) == 0;
}
