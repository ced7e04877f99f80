// Every layout type of both modes at a few levels, drawn the way the PLAY screen draws: the
// trains roll in, stop with a car at the station, get pieces, rows and a full picture, and
// depart. The frames are written as PNG into $BRAKKEL_SHOTS when it is set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "game/GameServices.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "platform/present.h"
#include "sprites/ImageSetMgr.h"
#include "support/game_host.h"
#include "support/train_world.h"

namespace {

using testing_support::TrainWorld;

constexpr std::uint32_t kStepMs = 50;

class TrainFrames : public TrainWorld {
protected:
    void Render()
    {
        CDirSurf* back = root.m_pDisplayPages->BackPage()->Surface();
        CDisplayBuffer* third = root.m_pDisplayPages->ThirdPage();
        root.m_pEffectsList->DrawAll(back, third ? third->Surface() : nullptr, 0);
        root.m_pSpriteMgr->DrawAll(back);
        root.m_pDisplayPages->Present();
        RestoreBackPage(root);
    }
    template <class Test>
    bool StepUntil(Test test, int limit)
    {
        for (int i = 0; i < limit && !test(); ++i)
            TrainFrame(kStepMs);
        return test();
    }

    std::uint16_t Presented(int x, int y) const
    {
        std::vector<std::uint16_t> frame;
        int w = 0, h = 0;
        if (!platform::ReadPresentedFrame565(frame, w, h) || x < 0 || y < 0 || x >= w || y >= h)
            return 0;
        return frame[static_cast<std::size_t>(y * w + x)];
    }

    // A frame's pixel in the display format, or 0 outside it.
    static std::uint16_t FramePixel(const CSpriteFrame* frame, int x, int y)
    {
        CDirSurf* surface = frame ? frame->Surface() : nullptr;
        BYTE* pixels = surface ? surface->Lock() : nullptr;
        if (!pixels)
            return 0;
        std::uint16_t value = 0;
        if (x >= 0 && y >= 0 && x < frame->m_nWidth && y < frame->m_nHeight)
            std::memcpy(&value, pixels + y * surface->Pitch() + x * 2, 2);
        surface->Unlock();
        return value;
    }
    static const CSpriteFrame* SetFrame(const std::string& name, int index)
    {
        const CImageSet* set = GameImageSets()->Find(name);
        return set ? set->GetImage(index) : nullptr;
    }

    // Some pieces and two finished rows in a car, drawn over its blockers.
    static void PackSome(CTrainCar& car)
    {
        const CCargoGrid& grid = car.Grid();
        const int kinds[] = {PIECE_SQUARE, PIECE_LSHAPE, PIECE_TRIPLE, PIECE_CORNER, PIECE_DOUBLE};
        int k = 0;
        for (int r = grid.Rows() - 1; r >= 2 && k < 5; r -= 3)
            for (int c = 0; c + 2 < grid.Columns() && k < 5; c += 4) {
                std::unique_ptr<CPiece> piece = CPiece::Create(kinds[k]);
                const int x = car.GetX() - grid.AreaWidth() / 2 + c * 24 + 24;
                const int y = car.GetY() - grid.AreaHeight() / 2 + r * 24;
                if (car.PlacePiece(piece, x, y, true))
                    ++k;
            }
        car.FillRow(0);
        car.FillRow(1);
    }
};

TEST_F(TrainFrames, EveryLayoutOfBothModesArrivesIsPackedAndDeparts)
{
    struct Case {
        int mode;
        int layoutType;
        int level;
        int terrain;
    };
    std::vector<Case> cases;
    int terrain = TERRAIN_GRASS;
    for (int mode : {PLAYMODE_SCENIC, PLAYMODE_QUORVIK})
        for (int type = 1; type <= 5; ++type)
            for (int level : {2, 14}) {
                cases.push_back({mode, type, level, terrain});
                terrain = terrain % TERRAIN_BLACKTOP + 1;
            }
    // Quorvik's bonus rounds, on the single-train layouts their levels have: jumbo cars only.
    cases.push_back({PLAYMODE_QUORVIK, 1, 3, TERRAIN_SAND});
    cases.push_back({PLAYMODE_QUORVIK, 4, 6, TERRAIN_WHEAT});
    for (const Case& c : cases) {
        const std::string name = std::string(c.mode == PLAYMODE_SCENIC ? "scenic" : "quorvik") + "_type" +
                                 std::to_string(c.layoutType) + "_level" + std::to_string(c.level);
        SCOPED_TRACE(name);
        SetLevel(c.level, c.mode);
        g_LevelParams.m_nLayoutType = c.layoutType;
        if (g_LevelParams.m_nFirstDirection < TRAIN_EAST) {
            g_LevelParams.m_nFirstDirection = TRAIN_EAST;
            g_LevelParams.m_nSecondDirection = TRAIN_WEST;
        }
        g_LevelParams.m_nCarsPerTrain = std::min(g_LevelParams.m_nCarsPerTrain, 4);
        root.m_pEffectsList->Clear();
        root.m_pDisplayPages->ThirdPage()->Surface()->Fill(0);
        ASSERT_TRUE(g_TrackLayout.Setup(c.layoutType, c.terrain));
        const int trains = g_TrackLayout.TrainCount();
        ASSERT_EQ(trains, CLevelParams::TrainsForLayout(c.layoutType));
        for (int i = 0; i < trains; ++i)
            ASSERT_EQ(g_TrackLayout.GetTrain(i).CountCars(), g_LevelParams.m_nCarsPerTrain);

        g_nPlayPhase = PHASE_PLAYING;
        g_TrackLayout.SetAllStates(TRAINSTATE_ARRIVING);
        ASSERT_TRUE(StepUntil([] { return g_TrackLayout.AllTrainsInState(TRAINSTATE_ATSTATION); }, 1000));

        // The first train's car gets pieces and rows; the last train's car is filled whole.
        CTrainCar* packed = g_TrackLayout.GetTrain(0).CurrentCar();
        CTrainCar* full = g_TrackLayout.GetTrain(trains - 1).CurrentCar();
        ASSERT_NE(packed, nullptr);
        const bool first = c.level == 2;
        if (trains > 1 || first)
            PackSome(*packed);
        if (trains > 1 || !first)
            full->FillAll();
        for (int i = 0; i < 12; ++i)
            TrainFrame(kStepMs);  // the row flashes run out
        Render();  // the scenery queued at the set-up goes into the background with this frame

        // The full car shows its picture: the picture's middle lies under the car's middle.
        if (full->IsComplete()) {
            const CSpriteFrame* picture = SetFrame(full->PictureSetName(), 1);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(Presented(full->GetX(), full->GetY()), FramePixel(picture, picture->m_nWidth / 2, picture->m_nHeight / 2));
        }
        // A blocker outside the finished rows shows the blocker's image.
        for (int i = 0; i < packed->PieceCount(); ++i) {
            const CPiece* piece = packed->Piece(i);
            if (piece->m_nKind != PIECE_BLOCKER || packed->RowDone(piece->m_nRow) || packed->IsComplete())
                continue;
            const int x = packed->GetX() - packed->Grid().AreaWidth() / 2 + piece->m_nColumn * 24 + 12;
            const int y = packed->GetY() - packed->Grid().AreaHeight() / 2 + piece->m_nRow * 24 + 12;
            EXPECT_EQ(Presented(x, y), FramePixel(SetFrame("GAME_PIECES_BLOCKER", 0), 12, 12));
            break;
        }
        Shoot(name.c_str());

        g_TrackLayout.SetAllStates(TRAINSTATE_DEPARTING);
        ASSERT_TRUE(StepUntil([] { return g_TrackLayout.AllTrainsInState(TRAINSTATE_GONE); }, 1000));
        for (int i = 0; i < trains; ++i) {
            const CTrain& train = g_TrackLayout.GetTrain(i);
            const CTrainPart* last = train.GetPart(train.PartCount() - 1);
            const int behind = train.Direction() == TRAIN_NORTH ? last->GetY() : train.Direction() == TRAIN_WEST ? last->GetX() : -last->GetX();
            EXPECT_LT(behind, train.Direction() == TRAIN_EAST ? -1200 : -400);
        }
        TakeCommands();
    }
}

}  // namespace
