/*
 * Shows the high-score tables on six tabs, three kinds of board for each of two play modes. Enter
 * picks the tab where the newest game did best and DrawTable builds the picture: the still parts
 * on the third page, then a copy to the back page, with controls, effects and sprites on top.
 * Mouse handlers turn a position into a tab through HitTestTab, then switch table or show a hover
 * highlight. The newest entry and its ranks are globals that the score-name dialog resets, and
 * DrawTable works out the home rank itself.
 */
#include "screens/ScoresScreen.h"

#include <cstdio>
#include <cstring>

#include "app/AppGlobals.h"
#include "app/Framework.h"
#include "app/SaveGames.h"
#include "app/StateMgr.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/Music.h"
#include "game/Transitions.h"
#include "gui/GuiImageControls.h"
#include "gui/TextRenderer.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "net/HighScoreMgr.h"
#include "platform/window.h"
#include "screens/DialogScreen.h"
#include "sprites/EffectsList.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"

namespace {

constexpr int kTabLeft[CScoresScreen::kTabs] = {20, 149, 278, 407, 536, 665};
constexpr int kTabTop = 74, kTabWidth = 115, kTabHeight = 31;
constexpr int kPanelX = 20, kPanelY = 100;
// A command the screen takes and ignores.
constexpr int kIgnoredCommand = 42065;
constexpr int kRevealMs = 500;
constexpr COLORREF kCellColour = RGB(193, 193, 193);
constexpr COLORREF kTextColour = RGB(50, 50, 50);
constexpr COLORREF kHighlightColour = RGB(35, 103, 245);

// One table column in screen pixels; number selects right alignment.
struct Cell {
    int left, right;
    bool number;
};
enum CellIndex { CELL_RANK, CELL_NAME, CELL_LEVEL, CELL_THIRD, CELL_SCORE, CELLS };
constexpr Cell kCells[CELLS] = {{141, 178, true}, {181, 414, false}, {417, 461, true}, {464, 563, true}, {566, 658, true}};

// Tabs 1..3 show Quorvik's boards, 4..6 Scenic's; within each: home, daily, all-time.
bool IsQuorvikTab(int tab) { return tab <= 3; }
// Tab 5 gives (5 - 1) % 3 = 1, the daily board of the second mode.
int KindOfTab(int tab) { return (tab - 1) % 3; }  // 0 home, 1 daily, 2 all-time
int FirstTabOfMode(int playMode) { return playMode == PLAYMODE_QUORVIK ? 1 : 4; }

// Row 0 is the separate line for the newest game. The board's rows follow 19 pixels apart: row 1
// at 163, row 2 at 182.
int RowTop(int row) { return row == 0 ? 131 : 144 + 19 * row; }

// Gives null when the framework, its pages or the page itself is missing, so callers that draw
// directly have to test it.
CDirSurf* PageSurface(bool third)
{
    CFramework* root = g_ScreenServices.framework;
    CDisplayPages* pages = root ? root->m_pDisplayPages.get() : nullptr;
    CDisplayBuffer* page = pages ? (third ? pages->ThirdPage() : pages->BackPage()) : nullptr;
    return page ? page->Surface() : nullptr;
}

// Draws on both the back and the third page. Adding the hot spot makes x and y the picture's top
// left corner.
void BlitImage(const char* setName, int frame, int x, int y)
{
    const CImageSet* set = FindImageSet(g_ScreenServices.framework, setName);
    const CSpriteFrame* image = set ? set->GetImage(frame) : nullptr;
    if (!image)
        return;
    for (CDirSurf* page : {PageSurface(false), PageSurface(true)})
        DrawFrameAtHotSpot(page, image, x + image->m_nHotX, y + image->m_nHotY);
}

void DrawCellText(HDC dc, CDirSurf* surface, int row, const Cell& cell, const char* text, bool highlighted)
{
    CTextRenderer renderer;
    renderer.Init(dc, surface->Width(), surface->Height());
    renderer.SetFontFace("Arial");
    renderer.SetFontSize(16);
    // The opaque background has the colour the cell was filled with, so the text leaves no visible
    // box.
    renderer.SetBkMode(OPAQUE);
    renderer.SetBkColor(GetRValue(kCellColour), GetGValue(kCellColour), GetBValue(kCellColour));
    const COLORREF colour = highlighted ? kHighlightColour : kTextColour;
    renderer.SetTextColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    // DT_VCENTER has an effect only together with DT_SINGLELINE.
    renderer.SetFormat(DT_VCENTER | DT_SINGLELINE | (cell.number ? DT_RIGHT : DT_LEFT));
    renderer.SetRect(cell.left + 3, RowTop(row), cell.right - 3, RowTop(row) + 16);
    renderer.DrawText(text);
}

}  // namespace

// The area reaches 2 pixels beyond the tab on each side: tab 1 takes x from 18 to 137, tab 2 from
// 147 to 266, both with y from 72 to 107. Returns 0 for a miss, including the gaps between tabs.
int CScoresScreen::HitTestTab(int x, int y)
{
    for (int tab = 1; tab <= kTabs; ++tab) {
        const int left = kTabLeft[tab - 1] - 2, top = kTabTop - 2;
        if (x >= left && x <= left + kTabWidth + 4 && y >= top && y <= top + kTabHeight + 4)
            return tab;
    }
    return 0;
}

// An all-time place wins over a daily one, and ranks outside the visible rows do not count. In
// Quorvik mode a daily rank of 4 with all-time rank 0 opens tab 2; without either rank the home
// tab opens.
int CScoresScreen::StartTab(int playMode, const HighScoreEntry* newest, int dailyRank, int allTimeRank)
{
    const int first = FirstTabOfMode(playMode);
    const auto onBoard = [](int rank) { return rank >= 1 && rank <= kRows; };
    if (newest && onBoard(allTimeRank))
        return first + 2;
    if (newest && onBoard(dailyRank))
        return first + 1;
    return first;
}

// Boards are stored by kind, with the two modes side by side: tab 5 is kind 1, mode 1, so index 3.
// The tab must be 1 to 6, since a miss of 0 would give a negative index.
CHighScoreMgr& CScoresScreen::BoardOfTab(int tab)
{
    const int mode = IsQuorvikTab(tab) ? 0 : 1;
    return g_aHighScoreBoards[KindOfTab(tab) * 2 + mode];
}

// Quorvik's value is shown as minutes and seconds, so 125 becomes "2:05"; the other mode shows the
// bare number.
std::string CScoresScreen::FormatThird(int tab, int value)
{
    char text[32];
    if (IsQuorvikTab(tab))
        std::snprintf(text, sizeof text, "%i:%02i", value / 60, value % 60);
    else
        std::snprintf(text, sizeof text, "%i", value);
    return text;
}

bool CScoresScreen::Enter(int id, int p1, int p2, int flags)
{
    if (!CGameState::Enter(id, p1, p2, flags))
        return false;
    m_nTab = 1;
    m_bTableDrawn = false;
    CFramework* root = g_ScreenServices.framework;
    for (int tab = 1; tab <= kTabs; ++tab) {
        // Sprites are kept by unique id rather than pointer, and looked up again at each use.
        CSprite* highlight = root ? root->m_pSpriteMgr->CreateSprite(kHighlightSpriteId, 0, 0, 1000, "DoNothing", 0) : nullptr;
        if (!highlight)
            continue;
        highlight->SetImageSetFrame("SCORES_TABHIGHLIGHTS", tab);
        const CImageSet* set = FindImageSet(root, "SCORES_TABHIGHLIGHTS");
        const CSpriteFrame* frame = set ? set->GetImage(tab) : nullptr;
        highlight->m_nX = kTabLeft[tab - 1] + (frame ? frame->m_nHotX : 0);
        highlight->m_nY = kTabTop + (frame ? frame->m_nHotY : 0);
        // Hidden until UpdateHighlights finds the mouse over the tab.
        highlight->m_nRenderFlags |= kRenderHidden;
        m_anHighlightUid[tab - 1] = highlight->m_nUid;
    }
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    auto* button = new CGuiImageButton;
    // After a successful Add the control list owns the button; if creating or adding it fails, it
    // is deleted here.
    if (!button->CreateFromName(1, 400, 578, CMD_SCORESMAINMENU, root, "SCORES_BUTTONS_MAINMENU", 0, GUI_HOVER_ENABLED) ||
        !m_Controls.Add(button, true))
        delete button;
    PlayBonusMusicTrack(3000);
    m_nTab = StartTab(g_nPlayMode, g_pNewestScoreEntry, g_nDailyRank, g_nAllTimeRank);
    // Has to run before m_bTableDrawn is set, because the flag still being false selects the
    // gradual reveal.
    DrawTable(true);
    m_bTableDrawn = true;
    return true;
}

void CScoresScreen::Exit()
{
    // The button and the tab highlights use the screen's image sets, which the base unloads.
    if (CFramework* root = g_ScreenServices.framework)
        KillSpritesWithId(root->m_pSpriteMgr.get(), kHighlightSpriteId, true);
    m_Controls.Clear();
    CGameState::Exit();
    Reset();
    // CScoreNameDialog::Enter tests this flag, so it is cleared on leaving to keep the cheat
    // notice from the next game.
    g_bCheatUsed = false;
}

void CScoresScreen::DrawTable(bool present)
{
    CFramework* root = g_ScreenServices.framework;
    CDirSurf* third = PageSurface(true);
    if (!FrameworkReadyToDraw(root) || !third)
        return;
    BlitImage("SCORES_BACKGROUNDS", 1, 0, 0);
    m_Controls.Draw(true);
    BlitImage("SCORES_SCOREPANELS", m_nTab, kPanelX, kPanelY);

    const CHighScoreMgr& board = BoardOfTab(m_nTab);
    const HighScoreEntry* newest = g_pNewestScoreEntry;
    const int kind = KindOfTab(m_nTab);
    if (kind == 0 && newest) {
        // The home rank is looked up by gameguid each time a home tab is drawn, and stays 0 if the
        // game did not make the table.
        g_nHomeRank = 0;
        for (int row = 1; row <= kRows && row <= board.Count(); ++row)
            if (std::strcmp(board.Entry(row - 1).gameguid, newest->gameguid) == 0)
                g_nHomeRank = row;
    }
    const int rankOfKind = kind == 0 ? g_nHomeRank : kind == 1 ? g_nDailyRank : g_nAllTimeRank;
    // The newest game appears only on tabs of the mode it was played in.
    const bool showNewest = newest && IsQuorvikTab(m_nTab) == (g_nPlayMode == PLAYMODE_QUORVIK);

    struct Row {
        int row;
        const HighScoreEntry* entry;
        std::string rank;
        bool highlighted;
    };
    std::vector<Row> rows;
    // The rank cell stays blank for a score of 0 or a game that was not placed.
    if (showNewest)
        rows.push_back({0, newest, newest->score > 0 && rankOfKind != 0 ? std::to_string(rankOfKind) : "", true});
    m_nHighlightedRow = 0;
    for (int row = 1; row <= kRows && row <= board.Count(); ++row) {
        const HighScoreEntry& e = board.Entry(row - 1);
        // Marks just one row: the first at or below the known rank with the same name, score and
        // level. With rank 4, an equal entry in row 2 is passed over; with rank 0 the search
        // starts at the top.
        const bool highlighted = showNewest && m_nHighlightedRow == 0 && row >= rankOfKind && std::strcmp(e.name, newest->name) == 0 &&
                                 e.score == newest->score && e.level == newest->level;
        if (highlighted)
            m_nHighlightedRow = row;
        rows.push_back({row, &e, std::to_string(row), highlighted});
    }
    // All fills come before GetDC, because a DirectDraw surface is locked while its device context
    // is held.
    for (const Row& r : rows)
        for (const Cell& cell : kCells) {
            const RECT area{cell.left, RowTop(r.row), cell.right, RowTop(r.row) + 16};
            third->FillRect(&area, platform::ColorTo565(kCellColour));
        }
    if (HDC dc = third->GetDC()) {
        for (const Row& r : rows) {
            // The order of the texts must follow CellIndex, as kCells is read with the same index.
            const std::string texts[CELLS] = {r.rank, r.entry->name, std::to_string(r.entry->level),
                                              FormatThird(m_nTab, r.entry->third), std::to_string(r.entry->score)};
            for (int c = 0; c < CELLS; ++c)
                DrawCellText(dc, third, r.row, kCells[c], texts[c].c_str(), r.highlighted);
        }
        third->ReleaseDC(dc);
    }

    // The copy replaces what the back page held, so the moving parts are drawn after it and the
    // third page stays free of sprites.
    root->m_pDisplayPages->CopyThirdToBack();
    m_Controls.Draw(true);
    CDirSurf* back = PageSurface(false);
    root->m_pEffectsList->DrawAll(back, third, 0);
    root->m_pSpriteMgr->DrawAll(back);
    if (present) {
        // The first drawing of a visit is revealed; later ones (tabs, redraws) show at once.
        if (m_bTableDrawn)
            root->m_pDisplayPages->Present();
        else
            RevealRandom(kRevealMs);
        RestoreBackPage(*root);
    }
}

// Highlights are hidden before DrawTable, which draws the sprites; otherwise the tab just chosen
// would still show its hover picture.
void CScoresScreen::SelectTab(int tab)
{
    m_nTab = tab;
    if (CFramework* root = g_ScreenServices.framework)
        for (int uid : m_anHighlightUid)
            if (CSprite* highlight = root->m_pSpriteMgr->FindByUniqueId(uid))
                highlight->m_nRenderFlags |= kRenderHidden;
    DrawTable(true);
}

// Only flags change here. The selected tab gets no highlight even with the mouse over it.
void CScoresScreen::UpdateHighlights(int x, int y)
{
    CFramework* root = g_ScreenServices.framework;
    if (!root)
        return;
    const int under = HitTestTab(x, y);
    for (int tab = 1; tab <= kTabs; ++tab)
        if (CSprite* highlight = root->m_pSpriteMgr->FindByUniqueId(m_anHighlightUid[tab - 1])) {
            if (tab == under && under != m_nTab)
                highlight->m_nRenderFlags &= ~kRenderHidden;
            else
                highlight->m_nRenderFlags |= kRenderHidden;
        }
}

bool CScoresScreen::Frame()
{
    m_Controls.Update();
    m_Controls.Draw(false);
    return CGameState::Frame();
}

bool CScoresScreen::Redraw(bool noPresent)
{
    // Until Enter has drawn the first table a redraw does nothing, which leaves the reveal to
    // Enter.
    if (m_bTableDrawn)
        DrawTable(!noPresent);
    return true;
}

bool CScoresScreen::OnCommand(int, int id, LPARAM)
{
    if (id == CMD_SCORESMAINMENU) {
        Frame();
        Frame();
        if (CStateMgr* states = DialogStateMgr())
            states->Change(GS_TITLE);
        return true;
    }
    // Reports the ignored command as handled, and other commands as not handled.
    return id == kIgnoredCommand;
}

bool CScoresScreen::OnKeyDown(WPARAM key, LPARAM)
{
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE)
        if (CStateMgr* states = DialogStateMgr())
            states->Change(GS_TITLE);
    return true;
}

bool CScoresScreen::OnMouseMove(WPARAM keyFlags, int x, int y)
{
    m_Controls.OnMouseMove(static_cast<std::uint32_t>(keyFlags), x, y);
    UpdateHighlights(x, y);
    return true;
}

bool CScoresScreen::OnLButtonDown(WPARAM keyFlags, int x, int y)
{
    m_Controls.OnLButtonDown(static_cast<std::uint32_t>(keyFlags), x, y);
    const int tab = HitTestTab(x, y);
    // A miss and a click on the current tab cause no redraw. The switch happens on the press, not
    // on the release.
    if (tab && tab != m_nTab)
        SelectTab(tab);
    UpdateHighlights(x, y);
    return true;
}

bool CScoresScreen::OnLButtonUp(WPARAM keyFlags, int x, int y)
{
    m_Controls.OnLButtonUp(static_cast<std::uint32_t>(keyFlags), x, y);
    return true;
}
