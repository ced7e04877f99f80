/*
 * Offers two cities as buttons and records the one taken. Enter picks the pair and counts both as
 * visited, BuildControls makes a button for each, and OnCommand stores the choice in g_nChosenCity
 * before it closes the dialog. Escape goes through OnCommand too, as a posted command.
 */
#include "game/CityDialog.h"

#include <cstdio>
#include <tuple>

#include "app/AppGlobals.h"
#include "app/Framework.h"
#include "app/GameState.h"
#include "game/Cities.h"
#include "game/GameGlobals.h"
#include "game/SoundCues.h"
#include "gui/GuiHost.h"
#include "gui/GuiImageControls.h"
#include "platform/messages.h"
#include "screens/MessageBox.h"
#include "sprites/ImageSetMgr.h"

namespace {

constexpr int kButtonFrames[] = {1, 2, 4};

CImageSetMgr* DialogImageSets()
{
    CGuiHost* host = g_ScreenServices.framework;
    return host ? host->GetImageSetMgr() : nullptr;
}

void LoadCityButtonFaces(int city, const char* setName)
{
    CImageSetMgr* sets = DialogImageSets();
    if (!sets || !g_ScreenServices.archive)
        return;
    char folder[64];
    std::snprintf(folder, sizeof folder, "GAME_IMAGES_BUTTONS_CITIES_CITY%02i", city);
    for (int frame : kButtonFrames)
        sets->LoadIndex(setName, frame, g_ScreenServices.archive, folder);
}

}  // namespace

bool CCityDialog::Enter(int id, int p1, int p2, int flags)
{
    UseBoxFrame(kMessageBoxSet, kBoxFrame);
    g_CityChooser.ChoosePair(m_nCityA, m_nCityB);
    // Being offered counts as a visit, and OnCommand adds another for the chosen city: two
    // different cities at 0 end at 2 for the chosen one and 1 for the other.
    g_CityChooser.AddVisit(m_nCityA);
    g_CityChooser.AddVisit(m_nCityB);
    g_nDialogOffsetY = kBoxOffsetY;
    m_nEnterCommand = m_nEscCommand = 0;
    return EnterDialog(id, p1, p2, flags);
}

int CCityDialog::BuildControls()
{
    // Without a first button kind in the request the dialog gets no controls at all.
    if (g_MessageBoxRequest.nButtonKind[0] <= 0)
        return 0;
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    m_bControlsBuilt = true;
    CGuiHost* host = g_ScreenServices.framework;
    const int x = m_nBoxLeft + m_nHalfBoxWidth + 1;
    int built = 0;
    for (const auto& [city, top, command] : {std::tuple{m_nCityA, kButtonTopA, CMD_CITYA}, std::tuple{m_nCityB, kButtonTopB, CMD_CITYB}}) {
        char setName[64];
        std::snprintf(setName, sizeof setName, "GAME_BUTTONS_CITIES_CITY%02i", city);
        LoadCityButtonFaces(city, setName);
        // The control list takes the button over once Add succeeds; if creation or Add fails, it
        // is deleted here and not counted.
        auto* button = new CDialogButton;
        if (button->CreateFromName(1, x, m_nBoxTop + top, command, host, setName, 0, GUI_HOVER_ENABLED) && m_Controls.Add(button, true))
            ++built;
        else
            delete button;
    }
    return built;
}

bool CCityDialog::OnKeyDown(WPARAM key, LPARAM)
{
    if (key == VK_ESCAPE)
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_CITYESCAPE, g_MessageBoxRequest.nBoxId);
    // Every key is reported as handled, not just Escape.
    return true;
}

bool CCityDialog::OnCommand(int, int id, LPARAM)
{
    if (id == CMD_CITYESCAPE)
        id = CMD_CITYA;
    if (id != CMD_CITYA && id != CMD_CITYB)
        return false;
    g_nChosenCity = id == CMD_CITYA ? m_nCityA : m_nCityB;
    g_CityChooser.AddVisit(g_nChosenCity);
    PlayCitySelectOutroCue();
    CloseDialog(id, CMD_CITYCHOSEN, id);
    return true;
}
