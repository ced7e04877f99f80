// The cheat-word matcher: whole words within the pause, keys that clear, the used flag and
// the table's limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/Commands.h"
#include "game/CheatWords.h"
#include "game/GameCommands.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

// The matcher reports a finished word by posting WM_COMMAND to the window given to Init, so the
// fixture makes a real window and the tests read its queue.
class CheatWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Time moves only when a test advances this clock, which lets the tests put a key exactly
        // on the 1.5 s limit or 1 ms past it.
        platform::UseFakeClock(10000);
        WNDCLASS windowClass{0, DefWindowProc, GetModuleHandle(nullptr), nullptr, "CheatWords"};
        RegisterClass(&windowClass);
        m_hWnd = CreateWindowEx(0, "CheatWords", "cheat words", 0, 0, 0, 800, 600, nullptr, GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        words.Init(m_hWnd);
        Posted();
    }
    void TearDown() override
    {
        Posted();
        DestroyWindow(m_hWnd);
        UnregisterClass("CheatWords", GetModuleHandle(nullptr));
        platform::UseRealClock();
    }
    // Each character a key, `gapMs` apart.
    int Type(const std::string& text, std::uint32_t gapMs = 100)
    {
        int matched = 0;
        for (char c : text) {
            // The clock moves before the first key too, so gapMs also separates this text from
            // whatever was typed before it.
            platform::AdvanceFakeClock(gapMs);
            matched += words.OnKey(c);
        }
        return matched;
    }
    // PM_REMOVE takes the commands out of the queue, so a second call in a row returns an empty
    // list. Tests also call it just to discard what earlier typing posted.
    std::vector<int> Posted()
    {
        std::vector<int> posted;
        MSG msg{};
        while (PeekMessage(&msg, m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            posted.push_back(static_cast<int>(msg.wParam));
        return posted;
    }

    HWND m_hWnd = nullptr;
    CCheatWords words;
};

}  // namespace

TEST_F(CheatWords, TheNineWordsHaveTheirLengthsAndCommands)
{
    const struct {
        std::size_t length;
        int command;
        bool cheats;
    } table[] = {{7, CMD_GOTOTITLE, false}, {7, CMD_GOTOTITLE, false}, {10, CMD_CHEATMODE, true},
                 {9, CMD_CHEATFINISH, true}, {9, CMD_CHEATTHEEND, true}, {7, CMD_CHEATFILLCAR, true},
                 {7, CMD_CHEATTOSSCAR, true}, {8, CMD_CHEATSINGLES, true}, {8, CMD_MOREPOWERUPS, true}};
    ASSERT_EQ(words.WordCount(), 9);
    for (int i = 0; i < 9; ++i) {
        const CCheatWords::Word& word = words.WordAt(i);
        const std::string name = word.szName.data();
        EXPECT_EQ(name.size(), table[i].length) << name;
        EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << name;
        EXPECT_EQ(word.nCommand, table[i].command) << name;

        // A new matcher for each word keeps the used flag of one word from showing up in the check
        // of the next.
        CCheatWords fresh;
        fresh.Init(m_hWnd);
        for (char c : name) {
            platform::AdvanceFakeClock(50);
            fresh.OnKey(c);
        }
        // Comparing the whole list also catches a command posted twice or a second word matching
        // on the way.
        EXPECT_EQ(Posted(), std::vector<int>{table[i].command}) << name;
        EXPECT_EQ(fresh.IsUsed(), table[i].cheats) << name;
    }
}

TEST_F(CheatWords, OnlyAWholeWordWithinThePauseMatches)
{
    const std::string word = words.WordAt(5).szName.data();  // fills a car
    struct Case {
        const char* what;
        std::string before;
        std::uint32_t gap;
        int matches;
    } cases[] = {
        {"typed plainly", "", 100, 1},
        {"after other letters", "XQ", 100, 0},
        {"with a pause between letters", "", 1501, 0},
        {"a pause of exactly 1.5 s", "", 1500, 1},
    };
    for (const Case& c : cases) {
        words.Init(m_hWnd);
        platform::AdvanceFakeClock(5000);
        // The word's first letter follows Q by 100 ms, well within the pause, so XQ still stands
        // in front of it and the whole text is not a word.
        Type(c.before);
        EXPECT_EQ(Type(word, c.gap), c.matches) << c.what;
        Posted();
    }

    // After other letters, a pause starts the word afresh.
    words.Init(m_hWnd);
    Type("XQ");
    // 2000 ms here plus the 100 ms before the first key make 2100 ms, past the 1500 ms limit, so
    // XQ is dropped.
    platform::AdvanceFakeClock(2000);
    EXPECT_EQ(Type(word), 1);
}

TEST_F(CheatWords, KeysOutsideLettersAndDigitsClearWhatWasTyped)
{
    const std::string word = words.WordAt(2).szName.data();
    for (int clearing : {VK_SPACE, VK_LEFT, VK_RETURN}) {
        words.Init(m_hWnd);
        Type("XQ");
        words.OnKey(clearing);
        EXPECT_EQ(Type(word), 1) << clearing;
    }
    Posted();
    words.Init(m_hWnd);
    // Ten letters are split as 4 and 6. The space between them clears the first four, and the
    // remaining six are no word by themselves.
    Type(word.substr(0, 4));
    words.OnKey(VK_SPACE);
    EXPECT_EQ(Type(word.substr(4)), 0);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(CheatWords, TheUsedFlagIsSavedAndTheTableHoldsThirtyTwoWords)
{
    Type(words.WordAt(0).szName.data());
    EXPECT_FALSE(words.IsUsed()) << "a title word";
    Type(words.WordAt(8).szName.data());
    EXPECT_TRUE(words.IsUsed());
    std::uint8_t record[CCheatWords::kSaveSize];
    ASSERT_NE(words.Save(record, record + sizeof record), nullptr);
    CCheatWords loaded;
    ASSERT_NE(loaded.Load(record, record + sizeof record), nullptr);
    EXPECT_TRUE(loaded.IsUsed());
    // Two bytes are too few for the record, and Load answers with null.
    EXPECT_EQ(loaded.Load(record, record + 2), nullptr);

    // Nine words are there already, so i runs from 9 to 32 and makes 24 additions. The first 23
    // fill the table, the last of them with command 40031 at index 31; the one with 40032 finds no
    // room.
    for (int i = words.WordCount(); i < 33; ++i)
        words.AddWord("ZZZZZZ", 40000 + i, 0);
    EXPECT_EQ(words.WordCount(), CCheatWords::kMaxWords);
    EXPECT_EQ(words.WordAt(31).nCommand, 40031);
}
