#pragma once
// SCORES: one of the six score tables as 20 rows under six tabs (for each mode its home table,
// the daily and the all-time board). The newest game's entry stands in an extra row on top
// with its rank and is highlighted in the table. The main-menu button, Enter, Esc and Space go
// back to the title.
#include <string>

#include "app/GameState.h"
#include "gui/GuiMgr.h"

class CHighScoreMgr;
struct HighScoreEntry;

constexpr int CMD_SCORESMAINMENU = 42075;

class CScoresScreen : public CGameState {
public:
    static constexpr int kTabs = 6;
    static constexpr int kRows = 20;
    static constexpr int kHighlightSpriteId = 202;

    bool Enter(int id, int p1, int p2, int flags) override;
    void Exit() override;
    bool Resume(int) override { return Redraw(false); }
    bool Frame() override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool OnMouseMove(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonDown(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonUp(WPARAM keyFlags, int x, int y) override;
    bool Redraw(bool noPresent) override;

    // The tab (1..6) at the point, its rectangle grown by 2 px; 0 for none.
    static int HitTestTab(int x, int y);
    // The tab the screen opens on: the best board of the play mode the newest entry reached.
    static int StartTab(int playMode, const HighScoreEntry* newest, int dailyRank, int allTimeRank);
    // The table of a tab.
    static CHighScoreMgr& BoardOfTab(int tab);
    // A third value as shown: "m:ss" on Quorvik tabs, the number on Scenic ones.
    static std::string FormatThird(int tab, int value);

    void SelectTab(int tab);
    void DrawTable(bool present);
    int CurrentTab() const { return m_nTab; }
    // The row (1..20) highlighted at the last drawing, 0 for none; the home rank worked out.
    int HighlightedRow() const { return m_nHighlightedRow; }

private:
    void UpdateHighlights(int x, int y);

    CGuiMgr m_Controls;
    int m_nTab = 1;
    int m_nHighlightedRow = 0;
    bool m_bTableDrawn = false;
    int m_anHighlightUid[kTabs] = {};  // the tabs' highlight sprites
};
