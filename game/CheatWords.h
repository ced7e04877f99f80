#pragma once
// Typed cheat words on the PLAY screen: keys collect into a text, and a text equal to a word of
// the table posts that word's command. Most words mark the game as cheated.
#include <array>
#include <cstdint>

#include "platform/win32types.h"

class CCheatWords {
public:
    static constexpr int kMaxWords = 32;
    static constexpr std::size_t kMaxWordLength = 32;
    static constexpr std::size_t kMaxTyped = 255;
    static constexpr std::uint32_t kPauseMs = 1500;  // a longer pause starts a new word
    static constexpr std::uint32_t kNotCheating = 0x1;  // word flag: using it marks nothing
    static constexpr int kSaveSize = 4;

    struct Word {
        std::array<char, kMaxWordLength + 1> szName{};
        std::int32_t nCommand = 0;
        std::uint32_t nFlags = 0;
    };

    // Reset, then the window and the game's nine words.
    void Init(HWND window);
    void Reset();
    void AddWord(const char* name, int command, std::uint32_t flags);
    // One key-down; 1 when it completed a word.
    int OnKey(int vk);

    bool IsUsed() const { return m_bUsed != 0; }
    int WordCount() const { return m_nWordCount; }
    const Word& WordAt(int index) const { return m_aWords[static_cast<std::size_t>(index)]; }

    std::uint8_t* Save(std::uint8_t* pos, const std::uint8_t* end) const;
    const std::uint8_t* Load(const std::uint8_t* pos, const std::uint8_t* end);

private:
    void ClearTyped();

    HWND m_hWnd = nullptr;
    std::array<Word, kMaxWords> m_aWords{};
    std::array<char, kMaxTyped + 1> m_szTyped{};
    std::int32_t m_nTypedLength = 0;
    std::uint32_t m_nLastKeyTime = 0;
    std::int32_t m_bUsed = 0;
    std::int32_t m_nWordCount = 0;
};

extern CCheatWords g_CheatWords;
