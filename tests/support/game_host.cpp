#include "support/game_host.h"

#include "app/AppGlobals.h"
#include "app/GameState.h"
#include "game/GameGlobals.h"
#include "game/GameLogics.h"
#include "game/Music.h"
#include "libs/DSndMgr/SoundSet.h"
#include "platform/audio.h"
#include "platform/messages.h"
#include "platform/present.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "rez/GameArchive.h"
#include "sprites/Ani.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/SpriteMgr.h"

namespace testing_support {

namespace {
LRESULT HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }
}  // namespace

void GameHost::SetUp()
{
    platform::UseFakeClock(100000);
    platform::SetAudioBackend(platform::AudioBackend::Headless);
    ASSERT_TRUE(platform::OpenTestWindow(800, 600));
    WNDCLASS windowClass{0, HostWindowProc, GetModuleHandle(nullptr), nullptr, "GameHost"};
    RegisterClass(&windowClass);
    g_hMainWnd = CreateWindowEx(0, "GameHost", "game", 0, 0, 0, 800, 600, nullptr, GetModuleHandle(nullptr), nullptr);
    ASSERT_NE(g_hMainWnd, nullptr);
    ASSERT_EQ(root.Init(g_hMainWnd, 800, 600, 16, FWF_WINDOWED), 1);
    ASSERT_TRUE(OpenGameArchive(archive));
    g_ScreenServices.framework = &root;
    g_ScreenServices.archive = &archive;
    root.m_pImageSetMgr->SetColorKey(255, 0, 255);
    RegisterGameLogics(root.m_pLogicRegistry.get());
    root.m_pSoundSetMgr->RegisterDecoder(&m_Ogg);
    root.m_pImageSetMgr->LoadFolder(archive.FindFolder("GAME_IMAGES"), "GAME", "_");
    root.m_pSoundSetMgr->LoadFolder(archive.FindFolder("GAME_SOUNDS"), "GAME", "_");
    root.m_pAniMgr->LoadFolder(archive.FindFolder("GAME_ANIS"), "GAME", "_");
    ResetAllGameGlobals();
    ResetMusic();
    g_bSoundEnabled = 1;
    g_nEffectsVolume = 100;
    g_nGameClock = 1000;
    Posted();
}

void GameHost::TearDown()
{
    ResetMusic();
    ResetAllGameGlobals();
    g_ScreenServices = {};
    root.Shutdown();
    archive.Close();
    DestroyWindow(g_hMainWnd);
    g_hMainWnd = nullptr;
    UnregisterClass("GameHost", GetModuleHandle(nullptr));
    platform::CloseTestWindow();
    platform::SetAudioBackend(platform::AudioBackend::Auto);
    platform::UseRealClock();
}

void GameHost::Frame(std::uint32_t ms)
{
    platform::AdvanceFakeClock(ms);
    g_nFrameTime = ms;
    g_MusicStreams.Update();
    g_nGameClock += ms;
    root.m_pSpriteMgr->Update(true);
    if (CSoundMgr* system = root.m_pSoundSetMgr->GetSoundSystem())
        system->UpdateEffects();
    ClearFrameInput();
}

void GameHost::StartPlaying()
{
    static std::uint8_t standIn;
    g_pPlayScreen = reinterpret_cast<CPlayScreen*>(&standIn);
    g_nPlayPhase = PHASE_PLAYING;
}

void GameHost::MouseAt(int x, int y)
{
    g_nMouseX = x;
    g_nMouseY = y;
}

std::vector<std::pair<int, LPARAM>> GameHost::Posted()
{
    std::vector<std::pair<int, LPARAM>> posted;
    MSG msg{};
    while (PeekMessage(&msg, g_hMainWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        posted.emplace_back(static_cast<int>(LOWORD(msg.wParam)), msg.lParam);
    return posted;
}

bool GameHost::Sounding(const char* name) const
{
    CSoundItem* item = root.m_pSoundSetMgr->Find(name);
    if (!item || !item->m_pSound)
        return false;
    for (CSoundBufferBase* voice : item->m_pSound->Voices())
        if (voice->IsPlaying())
            return true;
    return item->m_pSound->IsPlaying() != 0;
}

void GameHost::Hush()
{
    for (CSoundItem* item = root.m_pSoundSetMgr->GetFirst(); item; item = root.m_pSoundSetMgr->GetNext(item))
        if (item->m_pSound) {
            item->m_pSound->Stop();
            item->m_pSound->StopVoices();
        }
}

}  // namespace testing_support
