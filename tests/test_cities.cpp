// Cities: the chooser's least-visited choice and its fallbacks, its save record, the CITY
// dialog's bookkeeping and keys, and the plate that introduces a city.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "app/AppGlobals.h"
#include "app/GameState.h"
#include "app/StateMgr.h"
#include "game/Cities.h"
#include "game/CityDialog.h"
#include "game/CityLogics.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/TrackLayout.h"
#include "gui/DialogPainter.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "screens/DialogScreen.h"
#include "screens/MessageBox.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"
#include "support/game_host.h"

namespace {

TEST(CityChooser, ChoosesALeastVisitedCityOfAnotherGroupWhileThereIsOne)
{
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        // A fixed seed makes the draws repeatable, and the failure message names the seed that
        // broke the rule.
        SRand(seed);
        CCityChooser chooser;
        // Take makes the city current and counts a visit, so city 1 stands at one and the other 29
        // at zero.
        chooser.Take(1);  // Seattle, GRASS
        const int chosen = chooser.Choose();
        EXPECT_NE(CityById(chosen).nGroup, TERRAIN_GRASS) << "seed " << seed;
        EXPECT_EQ(chooser.Visits(chosen), 0);
    }
    // Only the GRASS cities are left unvisited: one of them is the choice.
    CCityChooser chooser;
    chooser.Take(1);
    // City 1 and the cities of other groups now have one visit each, so the lowest count, 0, is
    // found only in the current city's own group. The chooser has to give up the wish for another
    // group before it gives up the lowest count.
    for (int id = 1; id <= kCityCount; ++id)
        if (CityById(id).nGroup != TERRAIN_GRASS)
            chooser.AddVisit(id);
    for (int i = 0; i < 20; ++i) {
        const int chosen = chooser.Choose();
        EXPECT_EQ(CityById(chosen).nGroup, TERRAIN_GRASS);
        EXPECT_NE(chosen, 1) << "never the current city";
    }
}

TEST(CityChooser, FallsBackToOneVisitMoreAndThenToRandomDraws)
{
    // The current city holds the lowest count; every other city one more: one of those.
    CCityChooser chooser;
    chooser.Take(5);
    // City 5 has one visit from Take and the others have two. The lowest count is 1, but only the
    // current city holds it, so the chooser has to look at lowest plus one.
    for (int id = 1; id <= kCityCount; ++id)
        if (id != 5)
            chooser.AddVisit(id), chooser.AddVisit(id);
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(chooser.Choose(), 5);

    // Every other city two visits above the current one: only random draws remain.
    CCityChooser lonely;
    lonely.Take(7);
    // City 7 has one visit and the others three. Neither the lowest count, 1, nor one more, 2,
    // belongs to another city, so both searches come up empty.
    for (int id = 1; id <= kCityCount; ++id)
        if (id != 7)
            for (int i = 0; i < 3; ++i)
                lonely.AddVisit(id);
    // Collecting 200 draws in a set shows how many different cities came up. A fixed fallback
    // would leave one entry. The checks ask only for a valid id, so the current city may be drawn
    // here.
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) {
        const int chosen = lonely.Choose();
        ASSERT_GE(chosen, 1);
        ASSERT_LE(chosen, kCityCount);
        drawn.insert(chosen);
    }
    EXPECT_GT(drawn.size(), 10u) << "random draws, not a fixed candidate";
}

TEST(CityChooser, TakeClampsTheIdAndCountsTheVisit)
{
    CCityChooser chooser;
    EXPECT_EQ(chooser.Take(0), 1);
    EXPECT_STREQ(chooser.Current().szName, "Seattle");
    // The id is clamped to 1 to 30 and the clamped id is returned, so 31 counts as a visit to city
    // 30. The Take(30) below is therefore its second visit.
    EXPECT_EQ(chooser.Take(31), 30);
    EXPECT_STREQ(chooser.Current().szName, "Washington D.C.");
    EXPECT_EQ(chooser.Current().nGroup, TERRAIN_GRASS);
    chooser.Take(30);
    EXPECT_EQ(chooser.Visits(30), 2);
    EXPECT_EQ(chooser.LowestVisitCount(), 0);
}

TEST(CityChooser, InitStartsOutsideBlacktopAndPairsDiffer)
{
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        SRand(seed);
        CCityChooser chooser;
        ASSERT_TRUE(chooser.Init());
        EXPECT_NE(chooser.Current().nGroup, TERRAIN_BLACKTOP);
        EXPECT_EQ(chooser.Visits(chooser.Current().nId), 1);
        int first = 0, second = 0;
        // The pair is only picked here: the first city's count is back at 0 afterwards. The visits
        // for being offered show up once the dialog opens.
        chooser.ChoosePair(first, second);
        EXPECT_NE(first, second) << "seed " << seed;
        EXPECT_EQ(chooser.Visits(first), 0) << "the extra count is taken back";
    }
}

TEST(CityChooser, SaveAndLoadKeepTheRecordAndRefuseBadOnes)
{
    CCityChooser saved;
    saved.Take(22);
    saved.AddVisit(3);
    std::array<std::uint8_t, CCityChooser::kSavedSize> buffer{};
    ASSERT_EQ(saved.Save(buffer.data(), buffer.data() + buffer.size()), buffer.data() + buffer.size());
    EXPECT_EQ(saved.Save(buffer.data(), buffer.data() + buffer.size() - 1), nullptr);

    CCityChooser loaded;
    ASSERT_EQ(loaded.Load(buffer.data(), buffer.data() + buffer.size()), buffer.data() + buffer.size());
    EXPECT_STREQ(loaded.Current().szName, "Chicago");
    EXPECT_EQ(loaded.Visits(22), 1);
    EXPECT_EQ(loaded.Visits(3), 1);

    struct Damage {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    const std::size_t visits3 = 8 + kCityNameSize + 3 * 4;  // city 3's count, low byte first
    const Damage damages[] = {{"id 31", 0, 31},
                              {"id negative", 3, 0x80},
                              {"group 7", 4, 7},
                              {"group negative", 7, 0xFF},
                              {"visits near the int limit (the next visit overflows)", visits3 + 3, 0x7F},
                              {"visits negative", visits3 + 3, 0x80}};
    for (const Damage& damage : damages) {
        auto bad = buffer;
        bad[damage.offset] = damage.value;
        CCityChooser target;
        target.Take(9);
        EXPECT_EQ(target.Load(bad.data(), bad.data() + bad.size()), nullptr) << damage.what;
        EXPECT_STREQ(target.Current().szName, "Carson City") << damage.what << ": nothing changed";
    }
    auto unterminated = buffer;
    std::memset(unterminated.data() + 8, 'A', kCityNameSize);
    EXPECT_EQ(loaded.Load(unterminated.data(), unterminated.data() + unterminated.size()), nullptr);
    EXPECT_EQ(loaded.Load(buffer.data(), buffer.data() + buffer.size() - 1), nullptr) << "short";
}

// The game host with a state manager whose CITY is the real dialog over a plain PLAY screen.
class CityWorld : public testing_support::GameHost {
protected:
    // The base class comes first because the dialog surfaces are made on its root. The create
    // callback must be in place before the first Change, which uses it to build the PLAY screen.
    void SetUp() override
    {
        GameHost::SetUp();
        CreateDialogWorkSurfaces(&root);
        states.SetCreateCallback([](int id, int, int, int) -> CStateBase* {
            if (id == GS_CITY)
                return new CCityDialog;
            return IsKnownGameState(id) ? new CGameState : nullptr;
        });
        SetDialogStateMgr(&states);
        g_MessageBoxRequest.Reset();
        g_MessageBoxRequest.bFade = false;
        ASSERT_TRUE(states.Change(GS_PLAY));
        SRand(11);
        g_CityChooser.Init();
    }
    // The screens end while the surfaces and the host still exist, and the globals are cleared
    // because later tests share the same process.
    void TearDown() override
    {
        states.Term();
        FreeDialogWorkSurfaces(&root);
        SetDialogStateMgr(nullptr);
        g_MessageBoxRequest.Reset();
        g_CityChooser.Clear();
        g_LevelParams.Clear();
        GameHost::TearDown();
    }
    // Gives null when the current state is some other screen, which is how a test sees that the
    // dialog is not open.
    CCityDialog* Dialog() const { return dynamic_cast<CCityDialog*>(states.Current()); }
    // Hands a command straight to the current screen. The ScreenCall object spans the handler,
    // because a command such as CMD_CITYB closes the very screen that is handling it.
    void Deliver(int command)
    {
        CStateMgr::ScreenCall call(states);
        states.Current()->OnCommand(0, command, 0);
    }

    CGameStateMgr states;
};

TEST_F(CityWorld, TheDialogCountsItsVisitsAndPostsTheChoice)
{
    PushCityDialog(false);
    CCityDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_Controls.GetCount(), 2) << "two city buttons";
    const int a = dialog->CityA(), b = dialog->CityB();
    EXPECT_NE(a, b);
    // Being offered counts as a visit for both cities, including the one the player will not
    // choose.
    EXPECT_EQ(g_CityChooser.Visits(a), 1);
    EXPECT_EQ(g_CityChooser.Visits(b), 1);
    ShootPresented("city_dialog");

    // A second request while the dialog is open leaves the same object on top.
    PushCityDialog(false);
    EXPECT_EQ(Dialog(), dialog) << "no second dialog over the first";

    Deliver(CMD_CITYB);
    EXPECT_EQ(states.Current()->m_nId, GS_PLAY);
    EXPECT_EQ(g_nChosenCity, b);
    EXPECT_EQ(g_CityChooser.Visits(b), 2);
    EXPECT_EQ(g_nLastDialogCommand, CMD_CITYB);
    // The choice goes out as one posted command whose second value is the button pressed; the city
    // itself is read from g_nChosenCity.
    const auto posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, CMD_CITYCHOSEN);
    EXPECT_EQ(posted[0].second, CMD_CITYB);
    g_CityChooser.Take(g_nChosenCity);
    EXPECT_EQ(g_CityChooser.Visits(b), 3) << "offered, chosen and taken";
}

TEST_F(CityWorld, EscapeTakesTheFirstCityAndOtherKeysAreSwallowed)
{
    PushCityDialog(false);
    CCityDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    const int a = dialog->CityA();
    // Returning true with nothing posted means the key was consumed but had no effect, so it
    // cannot reach the game underneath.
    EXPECT_TRUE(dialog->OnKeyDown(VK_RETURN, 0));
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(dialog->OnKeyDown(VK_ESCAPE, 0));
    // Escape does not close the dialog directly. It posts one command, which the test then
    // delivers by hand as the message loop would, and only then is the city chosen.
    const auto escape = Posted();
    ASSERT_EQ(escape.size(), 1u);
    Deliver(escape[0].first);
    EXPECT_EQ(g_nChosenCity, a);
    const auto posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].second, CMD_CITYA);
}

TEST_F(CityWorld, APlateDismissedEarlyNeverShowsTheClickSign)
{
    StartPlaying();
    g_nPlayPhase = PHASE_CITYPLATE;
    // The second and third arguments are the command and value that the plate posts when it is
    // dismissed, checked after the click below.
    CSprite* plate = CreateCityIntroPlate(19, 42021, 4);
    ASSERT_NE(plate, nullptr);
    // The sprite is deleted once it has faded out, so the later lookup goes by this saved id and
    // not by the pointer.
    const std::int32_t uid = plate->m_nUid;
    // The click sign is due after 750 ms of fading in and 1000 ms of standing; 50 frames stay
    // short of those 1750 ms.
    Frames(50);  // faded in, the click sign not yet due
    ASSERT_TRUE(SpriteWithIdExists(root.m_pSpriteMgr.get(), kCityPlateShadowId));
    EXPECT_FALSE(SpriteWithIdExists(root.m_pSpriteMgr.get(), kClickToContinueId));
    g_bLeftClickThisFrame = true;
    Frame();
    EXPECT_EQ(TakeCommands(), (std::vector<std::pair<int, LPARAM>>{{42021, 4}}));
    // Long enough for the fade-out to end and also to pass the moment when the sign would have
    // appeared had the plate stayed.
    Frames(100);
    EXPECT_EQ(root.m_pSpriteMgr->FindByUniqueId(uid), nullptr) << "faded out and deleted";
    EXPECT_FALSE(SpriteWithIdExists(root.m_pSpriteMgr.get(), kClickToContinueId));
    EXPECT_FALSE(SpriteWithIdExists(root.m_pSpriteMgr.get(), kCityPlateShadowId));
}

TEST_F(CityWorld, APlateLeftStandingShowsTheClickSignOnce)
{
    // City 20 becomes the current one so that the sign behind the plate has a known city to show.
    g_CityChooser.Take(20);
    root.m_pSpriteMgr->CreateSprite(kCitySignId, 0, 0, 190, "CitySignLogic", 0);
    // With command 0 the plate has nothing to post, as the empty command list at the end confirms.
    CSprite* plate = CreateCityIntroPlate(20, 0, 0);
    ASSERT_NE(plate, nullptr);
    Frames(120);  // 750 ms in, 1000 ms standing
    EXPECT_EQ(CountSpritesWithId(root.m_pSpriteMgr.get(), kClickToContinueId), 2) << "sign and shadow";
    // The extra frames show that the sign is made once and not again on each frame after it is
    // due.
    Frames(10);
    EXPECT_EQ(CountSpritesWithId(root.m_pSpriteMgr.get(), kClickToContinueId), 2);
    const CSprite* sign = root.m_pSpriteMgr->FindById(kCitySignId);
    // Frames count from 0 and cities from 1, so city 20 uses frame 19.
    EXPECT_EQ(sign->m_nFrame, 19);
    EXPECT_NE(sign->m_pFrameImage, nullptr) << "the sign of the city, loaded when it came up";
    Shoot("city_plate");
    EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(CityWorld, TheTimerSignShowsTheLevelTimeOutsideBonusRounds)
{
    g_LevelParams.Set(2, PLAYMODE_QUORVIK);
    ASSERT_FALSE(g_LevelParams.m_nBonusRound);
    g_LevelParams.m_nSeconds = 95;
    CSprite* sign = root.m_pSpriteMgr->CreateSprite(kCitySignId, 0, 0, 190, "CityTimerSignLogic", 0);
    ASSERT_NE(sign, nullptr);
    Frame();
    auto shown = [&] {
        std::vector<int> values;
        for (CSprite* sprite : root.m_pSpriteMgr->ListedSprites())
            if (auto* number = dynamic_cast<CSpriteNum*>(sprite); number && number->m_nId == kCitySignId &&
                                                                   !(number->m_nFormat & CSpriteNum::kHidden))
                values.push_back(number->m_nValue);
        return values;
    };
    EXPECT_EQ(shown(), (std::vector<int>{1, 35}));
    Shoot("timer_sign");
    // The digits land where the game puts them; the art must leave the sign's colon room.
    std::vector<std::pair<int, int>> columns;  // first and last column of each glyph frame
    for (CSprite* sprite : root.m_pSpriteMgr->ListedSprites())
        if (auto* number = dynamic_cast<CSpriteNum*>(sprite); number && number->m_nId == kCitySignId)
            for (const auto& glyph : number->Children())
                if (!(glyph->m_nRenderFlags & kRenderHidden) && glyph->m_pFrameImage) {
                    const int left = glyph->m_nX - glyph->m_pFrameImage->m_nHotX;
                    columns.emplace_back(left, left + glyph->m_pFrameImage->m_nWidth - 1);
                }
    std::sort(columns.begin(), columns.end());
    ASSERT_EQ(columns.size(), 3u) << "1:35";
    EXPECT_EQ(columns[2].first - columns[1].second, 2) << "the seconds' digits one column apart";
    EXPECT_GE(columns[1].first - columns[0].second, 5) << "a colon of two columns and a free one either side";
    EXPECT_EQ(sign->m_nX, 400);
    EXPECT_EQ(sign->m_nY, 448);
    g_LevelParams.m_nBonusRound = 1;
    Frame();
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(sign->m_nRenderFlags & kRenderHidden);
}

}  // namespace
