/*
 * Runs the pieces of play without the PLAY screen, on a fake clock, a headless window and headless
 * sound. SetUp builds the framework and loads the archive's resources, StartLevel builds a level
 * on top of them, and each Frame moves the clocks, updates the play objects and then carries out
 * the commands they posted. Commands sent straight to the window arrive through HostWindowProc
 * instead; both ways end in HandleGameCommand, which logs the command in g_Commands before acting
 * on it. Nearly all the play state is global, so SetUp and TearDown both reset it to keep one test
 * from leaking into the next.
 */
#include "support/game_host.h"

#include <cstdlib>
#include <fstream>

#include "app/AppGlobals.h"
#include "app/GameState.h"
#include "app/SaveGames.h"
#include "game/GameGlobals.h"
#include "game/GameLogics.h"
#include "game/GameCommands.h"
#include "game/LevelParams.h"
#include "game/LevelStart.h"
#include "game/Music.h"
#include "game/PieceBelt.h"
#include "game/PieceLogic.h"
#include "game/PowerUps.h"
#include "game/ProgressMeter.h"
#include "game/ScorePopups.h"
#include "game/SoundCues.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "libs/DSndMgr/SoundSet.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "platform/audio.h"
#include "platform/imaging.h"
#include "platform/messages.h"
#include "platform/present.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "rez/GameArchive.h"
#include "sprites/Ani.h"
#include "sprites/EffectsList.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/SpriteMgr.h"

namespace testing_support {

namespace {

// Every command handled since the last TakeCommands or SetUp, in the order of handling.
std::vector<std::pair<int, LPARAM>> g_Commands;

// What the PLAY screen does with the commands of the pieces in play.
void HandleGameCommand(int command, LPARAM lParam)
{
    // Logged before the switch, so a command with no case here still shows up in TakeCommands.
    g_Commands.emplace_back(command, lParam);
    const int value = static_cast<int>(lParam);
    switch (command) {
    case CMD_ADDSCORE:
        g_nScore += value;
        g_ProgressMeter.Add(value);
        break;
    case CMD_METERFULL:
        ShowSingleAward(1, g_nGameClock + 500, 600, 500);
        break;
    case CMD_SINGLEAWARDED:
        ++g_nSinglesAwarded;
        PlaySinglePieceAwardedCue();
        g_SinglesBelt.SpawnPiece();
        break;
    case CMD_TIMEBONUS:
        // The value is scaled by a thousand: a bonus of 3 takes 3000 off the car time.
        g_TrackLayout.SubtractCarTime(static_cast<std::uint32_t>(value) * 1000);
        PlayTimeBonusCue();
        break;
    case CMD_BELTBOMB:
        // The clock is widened before the 500 is added, so the sum is made in 64 bits.
        g_MainBelt.Bomb(static_cast<std::int64_t>(g_nGameClock) + 500, 250, value);
        PlayBeltBombCue();
        break;
    default:
        break;
    }
}

LRESULT HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only sent commands come this way; Frame takes the posted ones off the queue itself and never
    // dispatches them.
    if (message == WM_COMMAND) {
        HandleGameCommand(static_cast<int>(LOWORD(wParam)), lParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void GameHost::SetUp()
{
    platform::UseFakeClock(100000);
    // Chosen ahead of root.Init, which runs here without FWF_NOSOUND.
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
    // The decoder goes in before the sound folder is loaded. It is a member of the fixture and is
    // handed over by address, so it has to outlive its use by the sound manager.
    root.m_pSoundSetMgr->RegisterDecoder(&m_Ogg);
    root.m_pImageSetMgr->LoadFolder(archive.FindFolder("GAME_IMAGES"), "GAME", "_");
    root.m_pSoundSetMgr->LoadFolder(archive.FindFolder("GAME_SOUNDS"), "GAME", "_");
    root.m_pAniMgr->LoadFolder(archive.FindFolder("GAME_ANIS"), "GAME", "_");
    ResetAllGameGlobals();
    ResetMusic();
    ResetPowerups();
    g_Commands.clear();
    g_bSoundEnabled = 1;
    g_nEffectsVolume = 100;
    g_nGameClock = 1000;
    // Called only to empty the queue, so that commands posted during the set-up do not reach the
    // first Frame.
    Posted();
}

// Takes things down roughly in reverse. The layout, belts, meter and sprites go while the
// framework still stands, the shared service pointers are cleared before what they point to is
// shut down, and the archive closes after the framework that loaded from it.
void GameHost::TearDown()
{
    g_TrackLayout.Clear();
    g_MainBelt.Clear();
    g_SinglesBelt.Clear();
    g_ProgressMeter.Clear();
    root.m_pSpriteMgr->RemoveAll();
    ResetPowerups();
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

// Both clocks move before the updates, so everything in the frame sees the same new time. Posted
// commands are handled last: a score posted by a belt in this frame is added after the meter's
// update and first counts there in the next one.
void GameHost::Frame(std::uint32_t ms)
{
    platform::AdvanceFakeClock(ms);
    g_nFrameTime = ms;
    g_MusicStreams.Update();
    g_nGameClock += ms;
    g_MainBelt.Update();
    g_SinglesBelt.Update();
    // Outside the playing phase the trains stand still, while belts, meter and sprites go on.
    if (g_nPlayPhase == PHASE_PLAYING)
        g_TrackLayout.Update();
    g_ProgressMeter.Update();
    root.m_pSpriteMgr->Update(true);
    root.m_pSpriteMgr->DeleteFlagged();
    if (CSoundMgr* system = root.m_pSoundSetMgr->GetSoundSystem())
        system->UpdateEffects();
    ClearFrameInput();
    MSG msg{};
    // The queue is read until it is empty, so a command posted by a handler is dealt with in this
    // same frame.
    while (PeekMessage(&msg, g_hMainWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        HandleGameCommand(static_cast<int>(LOWORD(msg.wParam)), msg.lParam);
}

// The level parameters are set early because the meter, the layout and the number of singles are
// read from them. On failure it returns before StartPlaying, leaving the phase as it was and the
// belts and meter already initialised.
bool GameHost::StartLevel(int level, int mode)
{
    g_nPlayMode = mode;
    g_nStartLevel = level;
    ResetGameGlobals();
    g_LevelParams.Set(level, mode);
    ResetLevelGlobals();
    g_MainBelt.Init(BELT_MAIN);
    g_SinglesBelt.Init(BELT_SINGLES);
    g_ProgressMeter.Init(21, 479, 750, CProgressMeter::kKindSingle);
    g_ProgressMeter.SetMaximum(MeterMaximum(level, mode, g_LevelParams.m_nBonusRound != 0));
    root.m_pSpriteMgr->CreateSprite(kCargoDoorId, 0, 0, 10, "CargoDoorLogic", 0);
    if (!g_TrackLayout.Setup(g_LevelParams.m_nLayoutType, TERRAIN_GRASS) || g_TrackLayout.TrainCount() == 0)
        return false;
    // The belt has to be initialised by now, as each starting single is spawned onto it.
    for (int i = StartingSingles(level, mode, g_LevelParams.m_nBonusRound != 0); i > 0; --i)
        g_SinglesBelt.SpawnPiece();
    StartPlaying();
    g_TrackLayout.SetAllStates(TRAINSTATE_ARRIVING);
    return true;
}

// The state is tested before each frame, so a train already at the station costs no frame. The
// test after the loop covers the last frame allowed.
bool GameHost::WaitForTrainAtStation(int maxFrames)
{
    for (int i = 0; i < maxFrames && !g_TrackLayout.AnyTrainInState(TRAINSTATE_ATSTATION); ++i)
        Frame();
    return g_TrackLayout.AnyTrainInState(TRAINSTATE_ATSTATION);
}

// The swap hands over the log and leaves it empty, so each command is returned once.
std::vector<std::pair<int, LPARAM>> GameHost::TakeCommands()
{
    std::vector<std::pair<int, LPARAM>> commands;
    commands.swap(g_Commands);
    return commands;
}

void GameHost::StartPlaying()
{
    // Static storage gives an address that is not null and stays valid for the whole run, so no
    // dangling pointer is left between tests.
    static std::uint8_t standIn;
    g_pPlayScreen = reinterpret_cast<CPlayScreen*>(&standIn);
    g_nPlayPhase = PHASE_PLAYING;
}

void GameHost::MouseAt(int x, int y)
{
    g_nMouseX = x;
    g_nMouseY = y;
}

// Removes the commands without handling them: they change no game state and do not appear in
// TakeCommands.
std::vector<std::pair<int, LPARAM>> GameHost::Posted()
{
    std::vector<std::pair<int, LPARAM>> posted;
    MSG msg{};
    while (PeekMessage(&msg, g_hMainWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        posted.emplace_back(static_cast<int>(LOWORD(msg.wParam)), msg.lParam);
    return posted;
}

void GameHost::Shoot(const char* name)
{
    const char* folder = std::getenv("BRAKKEL_SHOTS");
    // Leaves before drawing anything, so a run without screenshots does not touch the pages.
    if (!folder || !*folder)
        return;
    CDisplayPages& pages = *root.m_pDisplayPages;
    CDirSurf* back = pages.BackPage()->Surface();
    root.m_pEffectsList->DrawAll(back, pages.ThirdPage()->Surface(), 0);
    root.m_pSpriteMgr->DrawAll(back);
    pages.Present();
    ShootPresented(name);
}

void GameHost::ShootPresented(const char* name)
{
    const char* folder = std::getenv("BRAKKEL_SHOTS");
    if (!folder || !*folder)
        return;
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    platform::RasterImage image;
    if (!platform::ReadPresentedFrameRgb888(rgb, width, height) || !image.Create(width, height, 24))
        return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Three bytes a pixel with no padding between rows: pixel (2, 1) of an 800-wide frame
            // starts at (800 + 2) * 3 = 2406.
            const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            image.SetPixel(x, height - 1 - y, platform::Rgb{p[0], p[1], p[2]});  // rows from the bottom
        }
    std::vector<std::uint8_t> png;
    if (!image.EncodePng(png))
        return;
    // The stream does not create the folder; if it is absent, nothing is written and the test goes
    // on.
    std::ofstream out(std::string(folder) + "/" + name + ".png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

bool GameHost::Sounding(const char* name) const
{
    CSoundItem* item = root.m_pSoundSetMgr->Find(name);
    if (!item || !item->m_pSound)
        return false;
    // A sound may play through one of its voices or by itself, so both are asked. Hush stops both
    // for the same reason.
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
