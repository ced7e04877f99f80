/*
 * Maps numeric ids to fixed texts compiled into the program. FindGameString hands out a pointer to
 * the stored literal, which stays valid for the whole run and must not be freed. LoadGameString
 * builds on it and copies the text into a caller's buffer, cutting it to fit. Because the table is
 * constant, no set-up has to come before a lookup.
 */
#include "gui/StringTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

struct StringEntry {
    UINT id;
    const char* text;
};

// The search runs from the top and stops at the first match, so a second row with the same id
// would never be found. The order of the rows has no other effect. Text 41045 contains a %s that
// both lookups return as it stands; filling it in is up to the caller.
constexpr StringEntry kStrings[] = {
    {3, "ERROR - Unable to load the saved game."},
    {4, "ERROR - Unable to save the game."},
    {41041, "Exit to desktop, are you sure?"},
    {41042, "End current game, are you sure?"},
    {41043, "The game can't run in windowed mode because your desktop resolution is currently set to less than 1024x768."},
    {41044, "The game can't run in windowed mode because your desktop resolution is currently set to use only 256 colors."},
    {41045, "Brakkel %s\n\nPack the cargo, fill the cars, keep the trains rolling.\n\nMade by the Brakkel team."},
    {41059, "Click the \"Play\" button to start a new game."},
    {41060, "Erase all home high scores and names, are you sure?"},
    {41066, "CHEAT CODE USED"},
    {41067, "Your high score name can not be entered because a cheat code was used."},
    {43013, "Would you like to save your Scenic Mode game and exit to the main menu?"},
    {43014, "Would you like to save your Scenic Mode game and exit to the main menu?\n\nNote: your previously saved Scenic "
            "Mode game will be deleted!"},
    {43015, "Would you like to save your Quorvik Mode game and exit to the main menu?"},
    {43016, "Would you like to save your Quorvik Mode game and exit to the main menu?\n\nNote: your previously saved Quorvik "
            "Mode game will be deleted!"},
    {43061, "Click the \"New Game\" button to start a new game. Or, click the \"Resume Saved Game\" button to continue a "
            "previously saved game."},
    {43062, "Remove all custom pictures from the game, are you sure?"},
    {43092, "ERROR - Unable to add the custom picture to the game."},
    {43093, "Please wait for the current transition to finish before saving your game."},
    {43094, "Your own pictures ride in the cars of every game. Click \"Add Picture\" to choose a picture file, "
            "\"Prev\" and \"Next\" to look through your pictures, \"Remove\" to take the one shown out of the "
            "game."},
    {43095, "Pick the car size on the left, then move the picture in the car with the arrow buttons or the arrow keys "
            "(hold Ctrl for single steps). Click \"OK\" to keep the picture."},
    {43096, "ERROR - Unable to save the custom picture to the game."},
    {43097, "Remove the current picture from the game, are you sure?"},
};

}  // namespace

const char* FindGameString(UINT id)
{
    const auto it = std::find_if(std::begin(kStrings), std::end(kStrings), [id](const StringEntry& e) { return e.id == id; });
    return it == std::end(kStrings) ? nullptr : it->text;
}

int LoadGameString(UINT id, char* buffer, int size)
{
    // A size below 1 leaves no room even for the terminator, so the buffer is not touched.
    if (!buffer || size < 1)
        return 0;
    const char* text = FindGameString(id);
    // One byte is held back for the terminator. With size 8 and the 15 characters of "CHEAT CODE
    // USED", min(15, 7) copies "CHEAT C" and the terminator goes to buffer[7].
    const std::size_t length = text ? std::min(std::strlen(text), static_cast<std::size_t>(size - 1)) : 0;
    // A missing id gives length 0 with a null text, and this test keeps that null away from
    // memcpy.
    if (length)
        std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}
