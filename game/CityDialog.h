#pragma once
// The CITY dialog of the Scenic mode: two least-visited cities offered as buttons; the one
// chosen travels to the next level start in g_nChosenCity, and the dialog posts
// CMD_CITYCHOSEN with the pressed button's command. Escape takes the first city.
#include "screens/DialogScreen.h"

constexpr int CMD_CITYESCAPE = 42033;
constexpr int CMD_CITYA = 43071;
constexpr int CMD_CITYB = 43072;
constexpr int CMD_CITYCHOSEN = 43073;

class CCityDialog : public CDialogScreen {
public:
    static constexpr int kBoxFrame = 14;
    static constexpr int kBoxOffsetY = -50;
    static constexpr int kButtonTopA = 140;
    static constexpr int kButtonTopB = 185;

    bool Enter(int id, int p1, int p2, int flags) override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    int BuildControls() override;
    bool DrawDialog(bool redraw) override { return DrawBoxWithControls(redraw); }

    int CityA() const { return m_nCityA; }
    int CityB() const { return m_nCityB; }

private:
    int m_nCityA = 0;
    int m_nCityB = 0;
};
