// The program's string table as LoadString reads it.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/StringTable.h"

namespace {

// Checks that texts are found by id, that a copy is cut to the buffer with its terminator kept,
// and that a missing id empties the buffer.
TEST(StringTable, TextsByIdCutToTheBufferAndEmptyWhenMissing)
{
    char buffer[64];
    EXPECT_EQ(LoadGameString(3, buffer, sizeof buffer), 38);
    EXPECT_STREQ(buffer, "ERROR - Unable to load the saved game.");
    EXPECT_STREQ(FindGameString(41041), "Exit to desktop, are you sure?");
    EXPECT_STREQ(FindGameString(43097), "Remove the current picture from the game, are you sure?");

    // Six bytes hold five characters and the terminator, so the result is the 5 copied, not 38.
    EXPECT_EQ(LoadGameString(3, buffer, 6), 5);
    EXPECT_STREQ(buffer, "ERROR");

    std::strcpy(buffer, "old");
    EXPECT_EQ(LoadGameString(12345, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(FindGameString(12345), nullptr);
    EXPECT_EQ(LoadGameString(3, buffer, 0), 0);
    EXPECT_EQ(LoadGameString(3, nullptr, 10), 0);
}

}  // namespace
