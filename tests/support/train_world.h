#pragma once
// The game host with what trains need: the built-in picture database in a
// data folder of the test's own, and a level of a mode. TrainFrame() also runs the trains, as the
// PLAY screen does.
#include <cstdint>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/GameUtil.h"
#include "app/SaveGames.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/TrackLayout.h"
#include "pictures/PictureDatabase.h"
#include "platform/datadir.h"
#include "platform/random.h"
#include "support/game_host.h"
#include "support/picture_fixtures.h"

namespace testing_support {

class TrainWorld : public GameHost {
protected:
    void SetUp() override
    {
        GameHost::SetUp();
        platform::SetDataFolder(m_folder.Path());
        const std::string path = platform::DataFilePath("Brakkel.dat");
        ASSERT_TRUE(ExtractResourceToFile("PICTURES", "PICDB", path.c_str()));
        g_PictureDatabase.Init();
        ASSERT_GT(g_PictureDatabase.ReadIndex(path.c_str()), 0);
        AddMissingPictureSizes(path);
        SRand(7);
        SetLevel(1, PLAYMODE_QUORVIK);  // no bonus picture cars: every car is ordinary
    }
    void TearDown() override
    {
        g_TrackLayout.Clear();
        g_PictureDatabase.Term();
        g_LevelParams.Clear();
        g_nPlayMode = PLAYMODE_SCENIC;
        platform::SetDataFolder("");
        GameHost::TearDown();
    }

    static void SetLevel(int level, int mode)
    {
        g_nPlayMode = mode;
        g_nLevel = level;
        g_LevelParams.Set(level, mode);
    }

    // Every train slot, built by the layout or by the test; while play runs the host's frame
    // runs the layout's trains itself.
    void TrainFrame(std::uint32_t ms = 16)
    {
        if (g_nPlayPhase != PHASE_PLAYING)
            for (int i = 0; i < kMaxTrains; ++i)
                g_TrackLayout.GetTrain(i).Update();
        Frame(ms);
    }
    void TrainFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            TrainFrame();
    }
    // Frames until the test holds, at most `limit`; whether it held.
    template <class Test>
    bool RunUntil(Test test, int limit = 3000)
    {
        for (int i = 0; i < limit; ++i) {
            if (test())
                return true;
            TrainFrame();
        }
        return test();
    }

    std::vector<std::uint8_t> SaveLayout() const
    {
        std::vector<std::uint8_t> buffer(1 << 20);
        std::uint8_t* end = g_TrackLayout.Save(buffer.data(), buffer.data() + buffer.size());
        buffer.resize(end ? static_cast<std::size_t>(end - buffer.data()) : 0);
        return buffer;
    }
    static bool LoadLayout(const std::vector<std::uint8_t>& record)
    {
        return g_TrackLayout.Load(record.data(), record.data() + record.size()) == record.data() + record.size();
    }

    // Every car size needs a picture; sizes the built-in set lacks get a drawn landscape.
    static void AddMissingPictureSizes(const std::string& path);

    fixtures::TempFolder m_folder;
};

}  // namespace testing_support
