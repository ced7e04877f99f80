/*
 * Runs the screen as two modes that share one global control list. SetMode stores the mode first,
 * then loads, builds the buttons and redraws according to it. Buttons and most keys end up in
 * OnCommand, which changes the database's selection or the cut. In browse mode LoadCurrentPicture
 * has to follow a change of selection, because DrawBrowseCar shows a picture only when it is the
 * one last loaded. In make mode a chosen file goes through SetCarSize and PreparePreview to a cut,
 * which AdjustCrop moves and the OK command stores.
 */
#include "pictures/CreateScreen.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "gui/GuiImageControls.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/ImageSurface.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "pictures/PictureDatabase.h"
#include "pictures/PictureFileDialog.h"
#include "platform/messages.h"
#include "screens/DialogScreen.h"
#include "screens/MessageBox.h"
#include "sprites/EffectsList.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/NumberDisplay.h"
#include "sprites/SpriteMgr.h"

CGuiMgr g_CreateControls;
int g_nCreateMode = 0;
int g_nCreateCarSize = 0;

namespace {

// The control id and the command are the same number except for the help button, which is known to
// the control list as CREATE_HELP_CONTROL but sends CMD_CREATE_HELP.
struct CreateButton {
    const char* set;
    int controlId, command, x, y;
};

constexpr CreateButton kBrowseButtons[] = {
    {"CREATE_BUTTONS_PREV", CMD_CREATE_PREV, CMD_CREATE_PREV, 310, 495},
    {"CREATE_BUTTONS_REMOVE", CMD_CREATE_REMOVE, CMD_CREATE_REMOVE, 401, 495},
    {"CREATE_BUTTONS_NEXT", CMD_CREATE_NEXT, CMD_CREATE_NEXT, 492, 495},
    {"CREATE_BUTTONS_ADDCUSTOMPICTURE", CMD_CREATE_ADD, CMD_CREATE_ADD, 173, 570},
    {"CREATE_BUTTONS_CLEARCUSTOMPICTURES", CMD_CREATE_CLEAR, CMD_CREATE_CLEAR, 424, 570},
    {"CREATE_BUTTONS_MENU", CMD_CREATE_MENU, CMD_CREATE_MENU, 618, 568},
    {"CREATE_BUTTONS_HELP", CREATE_HELP_CONTROL, CMD_CREATE_HELP, 708, 568},
};

constexpr CreateButton kMakeButtons[] = {
    {"CREATE_BUTTONS_VERTTRAIN", CMD_CREATE_VERTTRAIN, CMD_CREATE_VERTTRAIN, 133, 161},
    {"CREATE_BUTTONS_JUMBOVERTTRAIN", CMD_CREATE_JUMBOVERTTRAIN, CMD_CREATE_JUMBOVERTTRAIN, 120, 311},
    {"CREATE_BUTTONS_HORZTRAIN", CMD_CREATE_HORZTRAIN, CMD_CREATE_HORZTRAIN, 104, 431},
    {"CREATE_BUTTONS_JUMBOHORZTRAIN", CMD_CREATE_JUMBOHORZTRAIN, CMD_CREATE_JUMBOHORZTRAIN, 105, 534},
    {"CREATE_BUTTONS_ADJUSTLEFT", CMD_CREATE_ADJUSTLEFT, CMD_CREATE_ADJUSTLEFT, 418, 510},
    {"CREATE_BUTTONS_ADJUSTRIGHT", CMD_CREATE_ADJUSTRIGHT, CMD_CREATE_ADJUSTRIGHT, 548, 510},
    {"CREATE_BUTTONS_ADJUSTUP", CMD_CREATE_ADJUSTUP, CMD_CREATE_ADJUSTUP, 730, 250},
    {"CREATE_BUTTONS_ADJUSTDOWN", CMD_CREATE_ADJUSTDOWN, CMD_CREATE_ADJUSTDOWN, 730, 315},
    {"CREATE_BUTTONS_OK", CMD_CREATE_OK, CMD_CREATE_OK, 382, 569},
    {"CREATE_BUTTONS_CANCEL", CMD_CREATE_CANCEL, CMD_CREATE_CANCEL, 482, 569},
    {"CREATE_BUTTONS_HELP", CREATE_HELP_CONTROL, CMD_CREATE_HELP, 582, 569},
};

// The size buttons' car sizes, by control.
constexpr int kSizeButtons[5] = {0, CMD_CREATE_VERTTRAIN, CMD_CREATE_JUMBOVERTTRAIN, CMD_CREATE_HORZTRAIN,
                                 CMD_CREATE_JUMBOHORZTRAIN};
// Slot 0 is filler in both tables, so a car size of 1 to 4 indexes them directly. These heights
// lie 15 to 23 pixels above the y of the matching button in kMakeButtons (size 1: 143 against
// 161), so a size button that moves needs its entry here moved too.
constexpr int kSizeCountY[5] = {0, 143, 294, 416, 511};

// Indexes into m_Numbers. The four size counts follow the two browse numbers, so car size n sits
// at index n + 1: size 1 at 2, size 4 at 5.
enum { kTotal = 0, kPosition = 1, kFirstSizeCount = 2 };

constexpr int kBrowseCarX = 400, kBrowseCarY = 296;
// The car and the cut are both queued at this one point, so that the picture lies on its car.
constexpr int kPreviewX = 478, kPreviewY = 280;

CFramework* Root() { return g_ScreenServices.framework; }

void QueueImage(int x, int y, const char* set, int frame)
{
    if (CFramework* root = Root(); root && root->m_pEffectsList)
        root->m_pEffectsList->AddImageByName(x, y, set, frame, 0);
}

// Puts the command in the window's message queue, so it runs after the present handler has
// returned. A step that leaves the screen depends on this.
void Post(int command) { PostMessage(g_hMainWnd, WM_COMMAND, command, 0); }

void EnableIf(int id, bool enabled)
{
    if (enabled)
        g_CreateControls.EnableControl(id);
    else
        g_CreateControls.DisableControl(id);
}

}  // namespace

// The zero width returned for an unknown size doubles as the validity test in SetCarSize and
// PreparePreview.
pictures::CarPictureSize CreateCarPictureSize(int carSize)
{
    switch (carSize) {
    case 1: return {144, 288};
    case 2: return {240, 288};
    case 3: return {288, 144};
    case 4: return {288, 240};
    default: return {0, 0};
    }
}

// Only an exact match counts: 240x288 gives 2, 288x240 gives 4 and 240x240 gives 0. The browse
// drawing treats 0 as a picture that cannot be shown.
int CreateCarSizeOf(int width, int height)
{
    for (int size = 1; size <= 4; ++size) {
        const pictures::CarPictureSize s = CreateCarPictureSize(size);
        if (s.width == width && s.height == height)
            return size;
    }
    return 0;
}

CCreateScreen::CCreateScreen() = default;

// The control list is global and outlives the screen object, so its buttons are dropped here as
// well, for a screen destroyed without Exit.
CCreateScreen::~CCreateScreen()
{
    g_CreateControls.Clear();
}

// The number displays are made only when there is a framework with an image set manager. The rest
// of the class therefore tests the entries of m_Numbers before using them.
bool CCreateScreen::Enter(int id, int p1, int p2, int flags)
{
    if (!CGameState::Enter(id, p1, p2, flags))
        return false;
    // Selected before anything reads the current picture: the position display below and the load
    // inside SetMode both depend on it.
    g_PictureDatabase.SelectCustom(g_PictureDatabase.FirstCustom());
    if (CFramework* root = Root(); root && root->m_pImageSetMgr) {
        for (auto& number : m_Numbers)
            number = std::make_unique<CNumberDisplay>(root->m_pImageSetMgr.get(), root->m_pEffectsList.get());
        // All displays start hidden; SetMode then shows those that belong to its mode.
        Number(kTotal)->Init("CREATE_NUMBERS_TOTALCUSTOM", 537, 124, 4, CNumberDisplay::kHidden);
        Number(kTotal)->SetBackground(547, 124, "CREATE_ERASE", 2);
        Number(kPosition)->Init("CREATE_NUMBERS_PICTURE", 424, 465, 4, CNumberDisplay::kHidden);
        Number(kPosition)->SetBackground(450, 464, "CREATE_ERASE", 3);
        // On the size buttons' free right part: no pad glyphs.
        for (int size = 1; size <= 4; ++size)
            Number(kFirstSizeCount + size - 1)
                ->Init("GAME_NUMBERS_PICTURESDOWNLOADED", 185, kSizeCountY[size], 4,
                       CNumberDisplay::kHidden | CNumberDisplay::kNoPads);
        Number(kTotal)->SetValue(g_PictureDatabase.CountCustom(), false);
        Number(kPosition)->SetValue(g_PictureDatabase.CustomPosition(g_PictureDatabase.GetCurrentCustom()), false);
    }
    // The screen transition is not built yet: SetMode's redraw shows the screen at once.
    g_nCreateMode = 0;
    // SetMode refuses the mode that is already set. The global still holds the mode of the last
    // visit, so without the zero above a second visit could end up with no buttons and no redraw.
    SetMode(CREATE_MODE_BROWSE);
    return true;
}

void CCreateScreen::Exit()
{
    // The buttons and sprites point into the screen's image sets, which the base unloads.
    g_CreateControls.Clear();
    m_pPreviewFrame.reset();
    if (CFramework* root = Root(); root && root->IsValid())
        root->m_pSpriteMgr->RemoveAll();
    CGameState::Exit();
    // Comes last, after the base has left the screen. It also empties the file name, so a later
    // visit cannot build a preview from the old file.
    Reset();
}

void CCreateScreen::Reset()
{
    // PreparePreview refuses to work while the name is empty, so no cut can be made until a new
    // file is chosen.
    m_szFileName[0] = '\0';
    m_bPreviewReady = false;
    if (CFramework* root = Root(); root && root->IsValid())
        root->m_pSpriteMgr->RemoveAll();
    CGameState::Reset();
}

// Runs two complete passes inside the command handler, so that the buttons are updated and drawn
// before the caller opens a box or the file dialog, or changes the mode.
void CCreateScreen::RunTwoFrames()
{
    Frame();
    Frame();
}

// Returns false without touching anything when the mode is out of range or already set. The
// globals are written before the later steps, since the loading, the button building and the
// redraw all read them.
bool CCreateScreen::SetMode(int mode)
{
    if (mode < 0 || mode > CREATE_MODE_MAKE || mode == g_nCreateMode)
        return false;
    g_nCreateMode = mode;
    // Make mode starts without a size. The size counts are drawn only in this state, and the
    // adjust buttons stay disabled.
    g_nCreateCarSize = 0;
    const bool browse = mode == CREATE_MODE_BROWSE;
    // Enter makes all six displays together, so the loop either covers all of them or stops at the
    // first null one.
    for (int i = 0; i < 6 && m_Numbers[i]; ++i) {
        const bool shown = i < kFirstSizeCount ? browse : mode == CREATE_MODE_MAKE;
        Number(i)->m_nFlags = shown ? Number(i)->m_nFlags & ~CNumberDisplay::kHidden
                                    : Number(i)->m_nFlags | CNumberDisplay::kHidden;
    }
    m_bPreviewReady = false;
    // Does nothing in make mode. On the way back to browse mode it reads the current picture
    // again.
    LoadCurrentPicture();
    BuildControls();
    Redraw(false);
    return true;
}

// Refuses the size already chosen as well as 0 and unknown sizes, and works in make mode only. A
// preview that fails still leaves the size chosen: the car is drawn with a sign in place of the
// cut, and the result is true.
bool CCreateScreen::SetCarSize(int carSize)
{
    if (g_nCreateMode != CREATE_MODE_MAKE || carSize == g_nCreateCarSize || CreateCarPictureSize(carSize).width == 0)
        return false;
    g_nCreateCarSize = carSize;
    BuildControls();
    PreparePreview();
    DrawPreview();
    // BuildControls has already set these buttons, but from the cut of the previous size. They
    // have to be set again now that PreparePreview has replaced the cut and its ready flag.
    UpdateAdjustButtons();
    Redraw(false);
    return true;
}

// Rebuilds the list from nothing for the current mode and car size. Changes made to single
// buttons, such as a disabled state or flashing, are lost and therefore set again at the end.
void CCreateScreen::BuildControls()
{
    g_CreateControls.Clear();
    g_CreateControls.Init(g_hMainWnd, nullptr);
    const bool browse = g_nCreateMode == CREATE_MODE_BROWSE;
    const CreateButton* first = browse ? std::begin(kBrowseButtons) : std::begin(kMakeButtons);
    const CreateButton* last = browse ? std::end(kBrowseButtons) : std::end(kMakeButtons);
    for (const CreateButton* b = first; b != last; ++b) {
        auto* button = new CGuiImageButton;
        // A button that could not be created or added is deleted here and is simply missing from
        // the screen, which is why later lookups by id test for null. One that was added is left
        // to the list.
        if (!button->CreateFromName(b->controlId, b->x, b->y, b->command, Root(), b->set, 0, GUI_HOVER_ENABLED) ||
            !g_CreateControls.Add(button, true))
            delete button;
    }
    if (browse) {
        // With no custom pictures the add button flashes, as it is the one way forward.
        if (g_PictureDatabase.CountCustom() == 0)
            if (CGuiControl* add = g_CreateControls.FindById(CMD_CREATE_ADD))
                add->StartFlash(kAddFlashTime, kAddFlashHalfPeriod);
        UpdateBrowseButtons();
    } else {
        // The chosen size's button is disabled while the other three stay usable, so the player
        // can switch straight to another size.
        if (g_nCreateCarSize != 0)
            g_CreateControls.DisableControl(kSizeButtons[g_nCreateCarSize]);
        UpdateAdjustButtons();
    }
}

// The counts sit on the size buttons, so they follow every drawing of the buttons.
void CCreateScreen::DrawSizeCounts()
{
    // Once a size is chosen the counts are no longer drawn. Testing the first count is enough for
    // all four, because Enter makes them together.
    if (g_nCreateMode != CREATE_MODE_MAKE || g_nCreateCarSize != 0 || !m_Numbers[kFirstSizeCount])
        return;
    for (int size = 1; size <= 4; ++size) {
        const pictures::CarPictureSize s = CreateCarPictureSize(size);
        Number(kFirstSizeCount + size - 1)->SetValue(g_PictureDatabase.CountCustomOfSize(s.width, s.height), true);
    }
}

void CCreateScreen::UpdateBrowseButtons()
{
    if (g_nCreateMode != CREATE_MODE_BROWSE)
        return;
    const int count = g_PictureDatabase.CountCustom();
    // Stepping needs a second picture to go to. With one picture just remove and clear are
    // enabled; with none, all four buttons are disabled.
    const bool stepping = count > 1 && g_PictureDatabase.GetCurrentCustom() != 0;
    EnableIf(CMD_CREATE_PREV, stepping);
    EnableIf(CMD_CREATE_NEXT, stepping);
    EnableIf(CMD_CREATE_REMOVE, count > 0);
    EnableIf(CMD_CREATE_CLEAR, count > 0);
}

// Reads the current picture from the picture file into the "CREATE_BLANKS" frame numbered by its
// car size, and notes in m_nLoadedPicture which picture that was. True means that the frame now
// holds the current picture.
bool CCreateScreen::LoadCurrentPicture()
{
    if (g_nCreateMode != CREATE_MODE_BROWSE)
        return false;
    int current = g_PictureDatabase.GetCurrentCustom();
    // With nothing selected, for example after a removal, the first custom picture takes over.
    if (current == 0)
        current = g_PictureDatabase.SelectCustom(g_PictureDatabase.FirstCustom());
    PictureEntry* entry = g_PictureDatabase.GetEntry(current);
    if (current == 0 || !entry || !entry->IsValid())
        return false;
    // A picture that cannot be read shows no picture, never the one loaded before.
    m_nLoadedPicture = 0;
    if (!entry->LoadData(pictures::PictureFilePath()))
        return false;
    const int carSize = CreateCarSizeOf(entry->m_nWidth, entry->m_nHeight);
    CFramework* root = Root();
    CImageSet* blanks = root && root->m_pImageSetMgr ? root->m_pImageSetMgr->Find("CREATE_BLANKS") : nullptr;
    bool made = false;
    if (carSize != 0 && blanks) {
        // There is one frame for each car size, so the earlier picture of this size goes first.
        // Frames of other sizes keep old pictures: after a step from a 144x288 picture to a
        // 288x144 one, frame 1 still holds the former, but m_nLoadedPicture names the latter and
        // only frame 3 is shown.
        blanks->RemoveImage(carSize);
        made = blanks->AddFromMemoryEx(entry->m_Data.data(), entry->m_nFormat, entry->m_nSize, carSize, false, false) !=
               nullptr;
    }
    // The entry gives up its bytes whether or not a frame was made, so each load reads the file
    // again and browsing does not pile up picture data.
    entry->FreeData();
    if (made)
        m_nLoadedPicture = current;
    return made;
}

void CCreateScreen::DrawBrowseCar()
{
    if (g_nCreateMode != CREATE_MODE_BROWSE)
        return;
    // Queued first to clear the spot: the cars differ in size, and a narrow one would not cover a
    // wide one shown before it.
    QueueImage(kBrowseCarX, kBrowseCarY, "CREATE_ERASE", 1);
    const int current = g_PictureDatabase.GetCurrentCustom();
    const PictureEntry* entry = g_PictureDatabase.GetEntry(current);
    const int carSize = entry && entry->IsValid() ? CreateCarSizeOf(entry->m_nWidth, entry->m_nHeight) : 0;
    // A picture that is missing, has no car size or failed to load falls through to the sign.
    // Comparing with m_nLoadedPicture keeps another picture's frame from being shown as the
    // current one.
    if (current != 0 && carSize != 0 && m_nLoadedPicture == current) {
        QueueImage(kBrowseCarX, kBrowseCarY, "CREATE_CARS", carSize);
        QueueImage(kBrowseCarX, kBrowseCarY, "CREATE_BLANKS", carSize);
    } else {
        QueueImage(kBrowseCarX, kBrowseCarY, "CREATE_SIGNS", 1);
    }
}

// Turns the cut into a drawable frame by encoding it as PNG in memory and loading that. The old
// frame goes first, so after a failure there is no frame at all rather than an outdated one.
bool CCreateScreen::MakePreviewFrame()
{
    m_pPreviewFrame.reset();
    CFramework* root = Root();
    std::vector<std::uint8_t> png;
    if (!root || !root->m_pDDrawMgr || !m_PreviewImage.EncodePng(png))
        return false;
    auto frame = std::make_unique<CSpriteFrame>(root);
    if (!frame->CreateFromMemory(*root->m_pDDrawMgr, png.data(), IMAGE_PNG, static_cast<DWORD>(png.size()), false, false))
        return false;
    m_pPreviewFrame = std::move(frame);
    return true;
}

// Loads the file anew for each size, because m_LoadedImage was scaled for the size chosen before.
// For a 640x480 file and car size 1 (144x288) the loaded image becomes 384x288 and the cut runs
// from x 120 to 264 over the full height.
bool CCreateScreen::PreparePreview()
{
    m_bPreviewReady = false;
    const pictures::CarPictureSize size = CreateCarPictureSize(g_nCreateCarSize);
    if (g_nCreateMode != CREATE_MODE_MAKE || size.width == 0 || !m_szFileName[0])
        return false;
    // Every link of the chain has to succeed. The whole scaled image stays in m_LoadedImage, so
    // AdjustCrop can cut again without reading the file.
    m_bPreviewReady = pictures::PrepareCustomPreview(m_szFileName, size.width, size.height, m_LoadedImage,
                                                     m_PreviewImage, &m_bScaled, &m_bCropped, &m_Crop) &&
                      m_LoadedImage.Crop(m_Crop.left, m_Crop.top, m_Crop.right, m_Crop.bottom, m_PreviewImage) &&
                      MakePreviewFrame();
    return m_bPreviewReady;
}

// Frame calls this and DrawBrowseCar on every pass; each returns at once in the other's mode.
void CCreateScreen::DrawPreview()
{
    if (g_nCreateMode != CREATE_MODE_MAKE)
        return;
    CFramework* root = Root();
    if (m_bPreviewReady && m_pPreviewFrame && root && root->m_pEffectsList)
        root->m_pEffectsList->AddImage(kPreviewX, kPreviewY, m_pPreviewFrame.get(), 0);
    else
        QueueImage(kPreviewX, kPreviewY, "CREATE_SIGNS", 2);
}

// The directions are laid out like the digits of a numeric keypad: 4 left, 6 right, 8 up, 2 down.
// They say where the picture moves under a fixed window, so the cut itself moves the opposite way
// in the loaded image. The cut keeps its size throughout.
void CCreateScreen::AdjustCrop(int direction)
{
    if (!m_bPreviewReady)
        return;
    const int imageWidth = m_LoadedImage.Width(), imageHeight = m_LoadedImage.Height();
    const int width = m_Crop.right - m_Crop.left, height = m_Crop.bottom - m_Crop.top;
    const bool across = direction == 4 || direction == 6;
    // The arrow keys send their commands even when the matching button is disabled, so the check
    // for room to move is needed here too. An image as wide as the cut cannot move sideways, nor
    // one as high as the cut up or down.
    if ((across && width >= imageWidth) || (!across && height >= imageHeight) ||
        (direction != 2 && direction != 4 && direction != 6 && direction != 8))
        return;
    // A step is 2 percent of the image side along the movement and at least 2 pixels; with Ctrl
    // held it is 1 pixel. An image 384 wide gives 384 * 2 / 100 = 7.
    const int step = GetKeyState(VK_CONTROL) < 0 ? 1 : std::max(2, (across ? imageWidth : imageHeight) * 2 / 100);
    pictures::CropRect& r = m_Crop;
    switch (direction) {
    case 4:
        r.left += step, r.right += step;
        // At the edge both sides are set, not just the one that ran over, or the cut would shrink.
        // With an image 384 wide and a cut of 144, a right side of 390 becomes 384 and the left
        // side 240.
        if (r.right > imageWidth)
            r.right = imageWidth, r.left = imageWidth - width;
        break;
    case 6:
        r.left -= step, r.right -= step;
        if (r.left < 0)
            r.left = 0, r.right = width;
        break;
    case 8:
        r.top += step, r.bottom += step;
        if (r.bottom > imageHeight)
            r.bottom = imageHeight, r.top = imageHeight - height;
        break;
    default:
        r.top -= step, r.bottom -= step;
        if (r.top < 0)
            r.top = 0, r.bottom = height;
        break;
    }
    // If the new cut or its frame cannot be made, the preview stops being ready: the sign appears,
    // the adjust buttons go off and OK stores nothing.
    m_bPreviewReady = m_LoadedImage.Crop(r.left, r.top, r.right, r.bottom, m_PreviewImage) && MakePreviewFrame();
    UpdateAdjustButtons();
}

void CCreateScreen::UpdateAdjustButtons()
{
    if (g_nCreateMode != CREATE_MODE_MAKE)
        return;
    // Without a ready cut there is nothing to move.
    const bool ready = g_nCreateCarSize != 0 && m_bPreviewReady;
    const int imageWidth = m_LoadedImage.Width(), imageHeight = m_LoadedImage.Height();
    const bool wider = m_Crop.right - m_Crop.left != imageWidth;
    const bool taller = m_Crop.bottom - m_Crop.top != imageHeight;
    // Each test looks at the edge the cut moves towards, which is opposite to the button's name:
    // up needs image left below the cut, left needs image to the right of it.
    EnableIf(CMD_CREATE_ADJUSTUP, ready && m_Crop.bottom < imageHeight && taller);
    EnableIf(CMD_CREATE_ADJUSTDOWN, ready && m_Crop.top > 0 && taller);
    EnableIf(CMD_CREATE_ADJUSTLEFT, ready && m_Crop.right < imageWidth && wider);
    EnableIf(CMD_CREATE_ADJUSTRIGHT, ready && m_Crop.left > 0 && wider);
}

// Draws the whole screen from the background up and returns false when the framework is not ready.
// With noPresent the finished back page is left for the caller to show.
bool CCreateScreen::Redraw(bool noPresent)
{
    CFramework* root = Root();
    if (!FrameworkReadyToDraw(root))
        return false;
    char background[16];
    // Gives "frame01" in browse mode and "frame02" in make mode.
    std::snprintf(background, sizeof background, "frame0%i", g_nCreateMode);
    LoadBackground(background, 2, false);
    CDisplayPages& pages = *root->m_pDisplayPages;
    pages.CopyThirdToBack();
    if (g_nCreateMode == CREATE_MODE_MAKE) {
        if (g_nCreateCarSize != 0) {
            // The car goes into the queue before the cut that lies on it. Without a chosen size
            // there is no car to draw.
            QueueImage(kPreviewX, kPreviewY, "CREATE_CARS", g_nCreateCarSize);
            DrawPreview();
        } else {
            DrawPreview();
        }
    } else {
        DrawBrowseCar();
        if (m_Numbers[kTotal]) {
            Number(kTotal)->SetValue(g_PictureDatabase.CountCustom(), true);
            Number(kPosition)->SetValue(g_PictureDatabase.CustomPosition(g_PictureDatabase.GetCurrentCustom()), true);
        }
    }
    g_CreateControls.Draw(true);
    DrawSizeCounts();
    CDirSurf* back = pages.BackPage()->Surface();
    // The images queued above reach the back page here, and the sprites go on top of them. Both
    // must be done before Present.
    root->m_pEffectsList->DrawAll(back, pages.ThirdPage()->Surface(), 0);
    root->m_pSpriteMgr->DrawAll(back);
    if (!noPresent)
        pages.Present();
    return true;
}

bool CCreateScreen::Frame()
{
    // Restores the buttons if the list was emptied while the screen is still running.
    if (g_CreateControls.GetCount() == 0)
        BuildControls();
    if (g_nCreateMode == CREATE_MODE_BROWSE && m_Numbers[kTotal]) {
        Number(kTotal)->SetValue(g_PictureDatabase.CountCustom(), false);
        Number(kPosition)->SetValue(g_PictureDatabase.CustomPosition(g_PictureDatabase.GetCurrentCustom()), false);
    }
    g_CreateControls.Update();
    if (g_CreateControls.Draw(false) > 0)
        DrawSizeCounts();
    DrawBrowseCar();
    DrawPreview();
    // The base frame comes last, after this pass has queued all its images.
    return CGameState::Frame();
}

bool CCreateScreen::Resume(int)
{
    if (!g_bDialogCrossFadeArmed)
        Redraw(false);
    return true;
}

// Loading comes before drawing, since DrawBrowseCar shows the sign for a picture that is not the
// loaded one. Callers change the selection first.
void CCreateScreen::AfterBrowseStep()
{
    LoadCurrentPicture();
    DrawBrowseCar();
    UpdateBrowseButtons();
}

// Returns true for a command dealt with here, even if it had no effect, and false to leave it to
// others.
bool CCreateScreen::OnCommand(int, int id, LPARAM lParam)
{
    const bool browse = g_nCreateMode == CREATE_MODE_BROWSE;
    switch (id) {
    case CMD_CREATE_NEXT:
    case CMD_CREATE_PREV: {
        const int current = g_PictureDatabase.GetCurrentCustom();
        const int next = id == CMD_CREATE_NEXT ? g_PictureDatabase.NextCustom(current, true)
                                               : g_PictureDatabase.PrevCustom(current, true);
        if (next != 0) {
            g_PictureDatabase.SelectCustom(next);
            AfterBrowseStep();
        }
        return true;
    }
    case CMD_CREATE_REMOVE:
        RunTwoFrames();
        // This only asks. The removal happens when the box reports back through
        // CMD_MESSAGEBOXCLOSED with its id in lParam; clearing works the same way.
        ShowMessageBoxFromResource(BOX_REMOVEPICTURE, "GAME_MESSAGEBOXHEADERS_PICTURES", 43097, CMD_YES, CMD_NO, 0, 0,
                                   true, 16, false);
        return true;
    case CMD_CREATE_CLEAR:
        RunTwoFrames();
        ShowMessageBoxFromResource(BOX_REMOVEPICTURES, "GAME_MESSAGEBOXHEADERS_PICTURES", 43062, CMD_YES, CMD_NO, 0, 0,
                                   true, 16, false);
        return true;
    case CMD_MESSAGEBOXCLOSED: {
        const int box = static_cast<int>(lParam);
        // Other boxes (the quit question among them) belong to the application.
        if (box != BOX_REMOVEPICTURE && box != BOX_REMOVEPICTURES)
            return false;
        if (g_nLastDialogCommand == CMD_YES) {
            if (box == BOX_REMOVEPICTURES) {
                g_PictureDatabase.RemoveAllCustom();
            } else {
                // Looked up before the removal, while the current picture is still there to step
                // from. If selecting it leaves nothing current, LoadCurrentPicture falls back to
                // the first custom picture.
                const int previous = g_PictureDatabase.PrevCustom(g_PictureDatabase.GetCurrentCustom(), true);
                g_PictureDatabase.RemoveCustom();
                g_PictureDatabase.SelectCustom(previous);
                LoadCurrentPicture();
            }
            // The controls are not rebuilt after a removal, so the flashing that BuildControls
            // starts for an empty collection is started here as well.
            if (g_PictureDatabase.CountCustom() == 0)
                if (CGuiControl* add = g_CreateControls.FindById(CMD_CREATE_ADD))
                    add->StartFlash(kAddFlashTime, kAddFlashHalfPeriod);
        }
        DrawBrowseCar();
        UpdateBrowseButtons();
        return true;
    }
    case CMD_CREATE_HELP:
        ShowMessageBoxFromResource(BOX_OK, "GAME_MESSAGEBOXHEADERS_DEFAULT", browse ? 43094 : 43095, CMD_OK, 0, 0, 0,
                                   true, 16, true);
        return true;
    case CMD_CREATE_MENU:
        RunTwoFrames();
        Post(CMD_BACKTOTITLE);
        return true;
    case CMD_CREATE_ADD:
        RunTwoFrames();
        if (CPictureFileDialog::Show()) {
            // The precision of 511 leaves room for the terminator in the 512-byte member.
            std::snprintf(m_szFileName, sizeof m_szFileName, "%.511s", pictures::g_szPictureFileName);
            // Make mode is entered only with a file that has been decoded once and is large
            // enough. A refused file leaves the screen in browse mode.
            if (pictures::ValidatePictureFile(m_szFileName))
                SetMode(CREATE_MODE_MAKE);
            else
                ShowOkMessageBox(43092, true, BOX_OK);
        } else {
            Redraw(false);
        }
        return true;
    case CMD_CREATE_VERTTRAIN:
    case CMD_CREATE_HORZTRAIN:
    case CMD_CREATE_JUMBOVERTTRAIN:
    case CMD_CREATE_JUMBOHORZTRAIN: {
        // Indexed by the command's distance from CMD_CREATE_VERTTRAIN, whose order differs from
        // that of the car sizes: CMD_CREATE_HORZTRAIN is 1 further on and gives size 3,
        // CMD_CREATE_JUMBOVERTTRAIN is 2 further on and gives size 2.
        static constexpr int kCarSizes[] = {1, 3, 2, 4};
        RunTwoFrames();
        SetCarSize(kCarSizes[id - CMD_CREATE_VERTTRAIN]);
        return true;
    }
    case CMD_CREATE_ADJUSTUP: AdjustCrop(8); return true;
    case CMD_CREATE_ADJUSTDOWN: AdjustCrop(2); return true;
    case CMD_CREATE_ADJUSTLEFT: AdjustCrop(4); return true;
    case CMD_CREATE_ADJUSTRIGHT: AdjustCrop(6); return true;
    case CMD_CREATE_OK:
        if (g_nCreateMode != CREATE_MODE_MAKE)
            return true;
        // Only a cut made for the chosen size is stored.
        if (m_bPreviewReady && pictures::StoreCustomPicture(m_PreviewImage))
            SetMode(CREATE_MODE_BROWSE);
        else
            ShowOkMessageBox(43096, true, BOX_OK);
        return true;
    case CMD_CREATE_CANCEL:
        RunTwoFrames();
        SetMode(CREATE_MODE_BROWSE);
        return true;
    default:
        return false;
    }
}

bool CCreateScreen::OnKeyDown(WPARAM key, LPARAM)
{
    if (g_nCreateMode == CREATE_MODE_MAKE) {
        switch (key) {
        case VK_ESCAPE: SetMode(CREATE_MODE_BROWSE); return true;
        // Sent rather than posted, so the cut is stored, or the error box called for, before this
        // key handler returns.
        case VK_RETURN: SendMessage(g_hMainWnd, WM_COMMAND, CMD_CREATE_OK, 0); return true;
        case VK_LEFT: Post(CMD_CREATE_ADJUSTLEFT); return true;
        case VK_UP: Post(CMD_CREATE_ADJUSTUP); return true;
        case VK_RIGHT: Post(CMD_CREATE_ADJUSTRIGHT); return true;
        case VK_DOWN: Post(CMD_CREATE_ADJUSTDOWN); return true;
        default: return false;
        }
    }
    switch (key) {
    case VK_ESCAPE: Post(CMD_BACKTOTITLE); return true;
    case VK_PRIOR:
    case VK_NEXT:
        // Page Up and Page Down move five pictures. The loading waits until after the loop, so the
        // four passed over are not read from the file.
        for (int step = 0; step < 5; ++step) {
            const int current = g_PictureDatabase.GetCurrentCustom();
            g_PictureDatabase.SelectCustom(key == VK_NEXT ? g_PictureDatabase.NextCustom(current, true)
                                                          : g_PictureDatabase.PrevCustom(current, true));
        }
        AfterBrowseStep();
        return true;
    case VK_END:
    case VK_HOME:
        g_PictureDatabase.SelectCustom(key == VK_END ? g_PictureDatabase.LastCustom() : g_PictureDatabase.FirstCustom());
        AfterBrowseStep();
        return true;
    case VK_LEFT: Post(CMD_CREATE_PREV); return true;
    case VK_RIGHT: Post(CMD_CREATE_NEXT); return true;
    case VK_DELETE: Post(CMD_CREATE_REMOVE); return true;
    default: return false;
    }
}

bool CCreateScreen::OnMouseMove(WPARAM keyFlags, int x, int y)
{
    g_CreateControls.OnMouseMove(static_cast<std::uint32_t>(keyFlags), x, y);
    return true;
}

bool CCreateScreen::OnLButtonDown(WPARAM keyFlags, int x, int y)
{
    g_CreateControls.OnLButtonDown(static_cast<std::uint32_t>(keyFlags), x, y);
    return true;
}

bool CCreateScreen::OnLButtonUp(WPARAM keyFlags, int x, int y)
{
    g_CreateControls.OnLButtonUp(static_cast<std::uint32_t>(keyFlags), x, y);
    return true;
}

// The pictures are renewed only after the base has succeeded, because they go into image sets that
// it has to bring back first.
bool CCreateScreen::RecreateImages() { return CGameState::RecreateImages() && RenewPictures(); }

bool CCreateScreen::RestoreImages() { return CGameState::RestoreImages() && RenewPictures(); }

// The custom picture's frame and the preview are made again on the new surfaces.
bool CCreateScreen::RenewPictures()
{
    // The frame can no longer be relied on, so the mark is cleared before loading. In make mode
    // the load does nothing and the mark stays 0 until SetMode returns to browse mode.
    m_nLoadedPicture = 0;
    LoadCurrentPicture();
    // Made from the cut still held in m_PreviewImage, so neither the file nor the crop is worked
    // through again. A failure here shows the sign but does not fail the restore.
    if (m_bPreviewReady)
        m_bPreviewReady = MakePreviewFrame();
    return true;
}
