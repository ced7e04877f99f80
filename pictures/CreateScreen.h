#pragma once
// CREATE: where the player manages custom pictures. Browse mode shows the current custom
// picture in the car of its size and steps through, removes, clears and adds pictures; make
// mode shows a chosen picture file cut to a chosen car size, moves the cut and stores the
// result as a new custom picture.
#include <cstdint>
#include <memory>

#include "app/GameState.h"
#include "gui/GuiMgr.h"
#include "pictures/CustomPictureImport.h"
#include "platform/imaging.h"

class CNumberDisplay;
class CSpriteFrame;

// Commands of the screen's buttons.
constexpr int CMD_CREATE_NEXT = 43094;
constexpr int CMD_CREATE_REMOVE = 43095;
constexpr int CMD_CREATE_PREV = 43096;
constexpr int CMD_CREATE_MENU = 43098;
constexpr int CMD_CREATE_CANCEL = 43099;
constexpr int CMD_CREATE_ADD = 43100;
constexpr int CMD_CREATE_CLEAR = 43101;
constexpr int CMD_CREATE_VERTTRAIN = 43102;
constexpr int CMD_CREATE_HORZTRAIN = 43103;
constexpr int CMD_CREATE_JUMBOVERTTRAIN = 43104;
constexpr int CMD_CREATE_JUMBOHORZTRAIN = 43105;
constexpr int CMD_CREATE_ADJUSTUP = 43106;
constexpr int CMD_CREATE_ADJUSTDOWN = 43107;
constexpr int CMD_CREATE_ADJUSTLEFT = 43108;
constexpr int CMD_CREATE_ADJUSTRIGHT = 43109;
constexpr int CMD_CREATE_OK = 43110;
constexpr int CMD_CREATE_HELP = 42060;
constexpr int CREATE_HELP_CONTROL = 43097;
constexpr int BOX_REMOVEPICTURE = 43111;

constexpr int CREATE_MODE_BROWSE = 1;
constexpr int CREATE_MODE_MAKE = 2;

// The screen's control list, its mode (0 before the first SetMode) and the car size of make
// mode (0 none; 1 144x288, 2 240x288, 3 288x144, 4 288x240).
extern CGuiMgr g_CreateControls;
extern int g_nCreateMode;
extern int g_nCreateCarSize;

// The picture size of a car size 1 to 4, {0, 0} for others; the car size of a picture size.
pictures::CarPictureSize CreateCarPictureSize(int carSize);
int CreateCarSizeOf(int width, int height);

class CCreateScreen : public CGameState {
public:
    static constexpr std::uint32_t kAddFlashTime = 30000;
    static constexpr std::uint32_t kAddFlashHalfPeriod = 333;

    CCreateScreen();  // out of line, where the owned displays and frame are complete types
    ~CCreateScreen() override;

    bool Enter(int id, int p1, int p2, int flags) override;
    void Exit() override;
    void Reset() override;
    bool Frame() override;
    bool Resume(int poppedId) override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool OnMouseMove(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonDown(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonUp(WPARAM keyFlags, int x, int y) override;
    bool RecreateImages() override;
    bool RestoreImages() override;
    bool Redraw(bool noPresent) override;

    bool SetMode(int mode);
    bool SetCarSize(int carSize);
    void BuildControls();
    void UpdateBrowseButtons();
    bool LoadCurrentPicture();
    void DrawBrowseCar();
    bool PreparePreview();
    void DrawPreview();
    void AdjustCrop(int direction);
    void UpdateAdjustButtons();
    void DrawSizeCounts();

    platform::RasterImage m_LoadedImage;   // the chosen file, widened and scaled
    platform::RasterImage m_PreviewImage;  // the cut
    char m_szFileName[512] = {};
    bool m_bScaled = false;
    bool m_bCropped = false;
    pictures::CropRect m_Crop;
    bool m_bPreviewReady = false;
    // Total custom pictures, the current one's position, the counts of the four car sizes.
    std::unique_ptr<CNumberDisplay> m_Numbers[6];

private:
    void RunTwoFrames();
    void AfterBrowseStep();
    bool MakePreviewFrame();
    bool RenewPictures();
    CNumberDisplay* Number(int i) const { return m_Numbers[i].get(); }

    std::unique_ptr<CSpriteFrame> m_pPreviewFrame;
    int m_nLoadedPicture = 0;  // the custom picture whose bytes the blank frame of its size holds
};
