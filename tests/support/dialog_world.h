#pragma once
// A program around a dialog, for tests: the framework root on a headless window, a state
// manager whose MESSAGEBOX is the dialog base and whose other screens are plain, the main
// window as the target of commands, a fake clock, and box and button pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "app/AppGlobals.h"
#include "app/Framework.h"
#include "app/GameState.h"
#include "app/StateMgr.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "platform/messages.h"
#include "platform/present.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "screens/DialogScreen.h"
#include "screens/MessageBox.h"
#include "support/surface_fixture.h"

namespace testing_support {

constexpr std::uint16_t kBelowColour = 0xFFFF, kBoxColour = 0x001F;

inline LRESULT DialogWorldWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class DialogWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::UseFakeClock(5000);
        ASSERT_TRUE(platform::OpenTestWindow(800, 600));
        WNDCLASS windowClass{0, DialogWorldWindowProc, GetModuleHandle(nullptr), nullptr, "DialogWorld"};
        RegisterClass(&windowClass);
        g_hMainWnd = CreateWindowEx(0, "DialogWorld", "dialog", 0, 0, 0, 800, 600, nullptr, GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(g_hMainWnd, nullptr);
        ASSERT_EQ(root.Init(reinterpret_cast<HWND>(1), 800, 600, 16, FWF_WINDOWED | FWF_NOSOUND), 1);
        root.m_pImageSetMgr->SetColorKey(255, 0, 255);
        g_ScreenServices.framework = &root;
        states.SetCreateCallback([](int id, int, int, int) -> CStateBase* {
            if (id == GS_MESSAGEBOX)
                return new CDialogScreen;
            return IsKnownGameState(id) ? new CGameState : nullptr;
        });
        SetDialogStateMgr(&states);
        g_MessageBoxRequest.Reset();
        Faces("GAME_MESSAGEBOXES", 400, 200, kBoxColour);
        Faces("GAME_BUTTONS_OK", 100, 30, 0x0011);
        Faces("GAME_BUTTONS_CANCEL", 100, 30, 0x0022);
        Faces("GAME_BUTTONS_YES", 100, 30, 0x0033);
        Faces("GAME_BUTTONS_NO", 100, 30, 0x0044);
        ASSERT_TRUE(states.Change(GS_TITLE));
        // The screen below: white on every page and on screen.
        root.m_pDisplayPages->ThirdPage()->Surface()->Fill(kBelowColour);
        root.m_pDisplayPages->BackPage()->Surface()->Fill(kBelowColour);
        root.m_pDisplayPages->Present();
        g_nGameClock = 1000;
    }
    void TearDown() override
    {
        states.Term();
        FreeDialogWorkSurfaces(g_ScreenServices.framework);
        SetDialogStateMgr(nullptr);
        g_ScreenServices.framework = nullptr;
        root.Shutdown();
        DestroyWindow(g_hMainWnd);
        g_hMainWnd = nullptr;
        UnregisterClass("DialogWorld", GetModuleHandle(nullptr));
        platform::CloseTestWindow();
        platform::UseRealClock();
        g_MessageBoxRequest.Reset();
    }

    // Frames 1..4 of a set, frame i of colour + i - 1.
    void Faces(const char* name, int width, int height, std::uint16_t colour)
    {
        for (int i = 1; i <= 4; ++i) {
            CSpriteFrame* frame = root.m_pImageSetMgr->AddBlank(name, width, height, i, true);
            ASSERT_NE(frame, nullptr);
            frame->Surface()->Fill(static_cast<DWORD>(colour + i - 1));
        }
    }

    CDialogScreen* Dialog() const { return dynamic_cast<CDialogScreen*>(states.Current()); }

    // Every command posted to the main window since the last call: command and lParam.
    std::vector<std::pair<int, LPARAM>> Posted()
    {
        std::vector<std::pair<int, LPARAM>> posted;
        MSG msg{};
        while (PeekMessage(&msg, g_hMainWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            posted.emplace_back(static_cast<int>(LOWORD(msg.wParam)), msg.lParam);
        return posted;
    }
    // Hands the posted commands to the current screen as the application does; what was
    // posted in reply.
    std::vector<std::pair<int, LPARAM>> Deliver(const std::vector<std::pair<int, LPARAM>>& commands)
    {
        for (const auto& [command, lParam] : commands) {
            CStateMgr::ScreenCall call(states);
            if (CStateBase* current = states.Current())
                current->OnCommand(0, command, lParam);
        }
        return Posted();
    }

    std::uint16_t Presented(int x, int y)
    {
        std::vector<std::uint16_t> frame;
        int w = 0, h = 0;
        if (!platform::ReadPresentedFrame565(frame, w, h) || x >= w || y >= h)
            return 0xDEAD;
        return frame[static_cast<std::size_t>(y * w + x)];
    }

    CFramework root;
    CGameStateMgr states;
};

}  // namespace testing_support
