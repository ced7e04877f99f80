/*
 * Collects key presses into a text and compares the whole text with a table of words; a match
 * posts the word's command to the window and, unless the word is exempt, marks the game as
 * cheated. Init fills the table and sets the window, so no word can match before it has run. Only
 * the cheated mark is saved and loaded.
 */
#include "game/CheatWords.h"

#include <cstdio>
#include <cstring>

#include "app/Commands.h"
#include "game/GameCommands.h"
#include "platform/bytes.h"
#include "platform/messages.h"
#include "platform/timer.h"

CCheatWords g_CheatWords;

namespace {
constexpr int kFirstKey = 48;  // '0'
constexpr int kLastKey = 90;   // 'Z'
constexpr int kMinMatchLength = 5;
constexpr int kTypedLimit = 200;
}  // namespace

void CCheatWords::Reset() { *this = CCheatWords(); }

void CCheatWords::Init(HWND window)
{
    // Reset replaces the whole object, window and table included, so it has to come before both
    // are set.
    Reset();
    m_hWnd = window;
    AddWord("GOTOBED", CMD_GOTOTITLE, kNotCheating);
    AddWord("HEADOUT", CMD_GOTOTITLE, kNotCheating);
    AddWord("CONDUCTORS", CMD_CHEATMODE, 0);
    AddWord("ALLABOARD", CMD_CHEATFINISH, 0);
    AddWord("ENDOFLINE", CMD_CHEATTHEEND, 0);
    AddWord("FULLCAR", CMD_CHEATFILLCAR, 0);
    AddWord("PARTCAR", CMD_CHEATTOSSCAR, 0);
    AddWord("SINGLETS", CMD_CHEATSINGLES, 0);
    AddWord("POWERFUL", CMD_MOREPOWERUPS, 0);
}

void CCheatWords::AddWord(const char* name, int command, std::uint32_t flags)
{
    if (m_nWordCount >= kMaxWords)
        return;
    Word& word = m_aWords[static_cast<std::size_t>(m_nWordCount++)];
    std::snprintf(word.szName.data(), word.szName.size(), "%s", name ? name : "");
    word.nCommand = command;
    word.nFlags = flags;
}

void CCheatWords::ClearTyped()
{
    m_nTypedLength = 0;
    m_szTyped[0] = 0;
}

int CCheatWords::OnKey(int vk)
{
    if (vk < kFirstKey || vk > kLastKey) {
        ClearTyped();
        return 0;
    }
    const std::uint32_t now = GetTickCount();
    // The length limit keeps the two writes below inside the buffer: the longest text is 201
    // characters, with its end mark at index 201 of 256.
    if (m_nLastKeyTime + kPauseMs < now || m_nTypedLength > kTypedLimit)
        ClearTyped();
    m_nLastKeyTime = now;
    m_szTyped[static_cast<std::size_t>(m_nTypedLength++)] = static_cast<char>(vk);
    m_szTyped[static_cast<std::size_t>(m_nTypedLength)] = 0;
    if (m_nTypedLength < kMinMatchLength)
        return 0;
    // The whole text must be equal: XFULLCAR does not match FULLCAR, and the stray X stays until
    // the text is cleared, for example by a long pause.
    for (int i = 0; i < m_nWordCount; ++i) {
        const Word& word = m_aWords[static_cast<std::size_t>(i)];
        if (std::strcmp(word.szName.data(), m_szTyped.data()) != 0)
            continue;
        if (word.nCommand > 0)
            PostMessage(m_hWnd, WM_COMMAND, static_cast<WPARAM>(word.nCommand), 0);
        if (!(word.nFlags & kNotCheating))
            m_bUsed = 1;
        ClearTyped();
        return 1;
    }
    return 0;
}

std::uint8_t* CCheatWords::Save(std::uint8_t* pos, const std::uint8_t* end) const { return bytes::PutI32(pos, end, m_bUsed); }

const std::uint8_t* CCheatWords::Load(const std::uint8_t* pos, const std::uint8_t* end)
{
    std::int32_t used = 0;
    pos = bytes::GetI32(pos, end, used);
    // A failed read leaves the mark as it was.
    if (pos)
        m_bUsed = used != 0;
    return pos;
}
