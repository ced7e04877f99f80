/*
 * Gives screens their shared life cycle. Entering stores the id, finds the archive folder named
 * after it and loads the folder's images, sounds and animations under that name as prefix; exiting
 * unloads by the same prefix. In between, a frame draws effects and sprites on the back page,
 * presents it and then copies the saved background from the third page over it for the next frame.
 * Framework, archive and frame rate are reached through the shared g_ScreenServices. GetName is
 * derived from m_nId, so the id must be set before loading and kept until unloading is done.
 */
#include "app/GameState.h"

#include <cstdio>
#include <cstring>

#include "app/AppGlobals.h"
#include "app/Framework.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSurface.h"
#include "rez/RezArchive.h"

// The pointers start out null, so code that uses them has to cope with a screen that runs before
// they are filled in.
CScreenServices g_ScreenServices;
bool g_bCheatMode = false;

namespace {

struct StateName {
    int id;
    const char* name;
};

// Searched by id rather than indexed, because the ids have gaps (there is no 11 or 14, for
// example). An id missing here, such as GS_NONE, gets the name "Unknown", which then also serves
// as folder name and asset prefix.
constexpr StateName kStateNames[] = {
    {GS_LOGO, "LOGO"},         {GS_LOGO2, "LOGO2"},       {GS_TITLE, "TITLE"},
    {GS_PLAY, "PLAY"},         {GS_MESSAGEBOX, "MESSAGEBOX"}, {GS_MENU, "MENU"},
    {GS_OPTIONS, "OPTIONS"},   {GS_SCORENAME, "SCORENAME"}, {GS_SCORES, "SCORES"},
    {GS_EMAILCAPTURE, "EMAILCAPTURE"}, {GS_NETCHECK, "NETCHECK"}, {GS_NONET, "NONET"},
    {GS_SELECT, "SELECT"},     {GS_LOADING, "LOADING"},   {GS_NOCOMM, "NOCOMM"},
    {GS_LEVEL, "LEVEL"},       {GS_GAMEPLAY, "GAMEPLAY"}, {GS_CITY, "CITY"},
    {GS_DOWNLOAD, "DOWNLOAD"}, {GS_LOAD, "LOAD"},         {GS_PICTURE, "PICTURE"},
    {GS_CREATE, "CREATE"},
};

// Background pictures: the tags tried in order.
constexpr RezType kBackgroundTypes[] = {REZ_PCX, REZ_JPG, REZ_PNG, REZ_JP2, REZ_GRM};

// One line in black and then in red a pixel up and left, where the surface is drawn on.
void DrawOverlayText(CDirSurf& surface, const char* text)
{
    HDC dc = surface.GetDC();
    if (!dc)
        return;
    // The screen's system font: 16 pixels, bold.
    if (HFONT font = CreateFontA(16, FW_BOLD, "MS Sans Serif")) {
        const int r = 800, b = 600;  // the client area is the 800x600 picture
        HFONT previous = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        // With b = 600 the shadow starts at (21, 571) and the red copy at (20, 570), so a black
        // edge stays visible at the right and below, keeping the text readable on a bright
        // picture.
        RECT shadow{21, b - 29, r - 20, b - 10};
        SetTextColor(dc, RGB(0, 0, 0));
        DrawTextA(dc, text, -1, &shadow, DT_SINGLELINE);
        RECT front{20, b - 30, r - 20, b - 10};
        SetTextColor(dc, RGB(255, 0, 0));
        DrawTextA(dc, text, -1, &front, DT_SINGLELINE);
        // GDI does not delete a font that is still selected, so the previous one goes back into
        // the device context before DeleteObject.
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    surface.ReleaseDC(dc);
}

// Re-entry guard of RecreateImages: a nested call answers true at once.
bool g_bRecreatingImages = false;

}  // namespace

const char* GameStateName(int id)
{
    for (const StateName& entry : kStateNames)
        if (entry.id == id)
            return entry.name;
    return "Unknown";
}

// Decided by the name table alone, so a new screen id counts as known only once it has an entry in
// kStateNames.
bool IsKnownGameState(int id) { return std::strcmp(GameStateName(id), "Unknown") != 0; }

bool FrameworkReadyToDraw(const CFramework* root) { return root && root->IsReadyToDraw(); }

// Copies the whole third page (a null source rectangle) over the back page. Does nothing unless
// both pages exist and have surfaces. A target that draws on a mirror gets the copy there as well
// as on the surface itself.
void RestoreBackPage(CFramework& root)
{
    CDisplayBuffer* back = root.m_pDisplayPages->BackPage();
    CDisplayBuffer* third = root.m_pDisplayPages->ThirdPage();
    if (!back || !third || !back->Surface() || !third->Surface())
        return;
    CDirSurf* target = back->Surface();
    if (target->DrawsOnMirror())
        target->BltFastMirror(0, 0, third->Surface(), nullptr, DDBLTFAST_WAIT);
    target->BltFast(0, 0, third->Surface(), nullptr, DDBLTFAST_WAIT);
}

// ---------------------------------------------------------------------------------------------
// The framework's state base: every handler refuses

bool CStateBase::Enter(int id, int p1, int p2, int flags)
{
    // Reset is virtual, so this also clears what a derived screen keeps, such as the folder and
    // background name of CGameState. It has to run before the assignments, because it sets the id
    // to GS_NONE and the parameters and flags to 0.
    Reset();
    m_nId = id;
    m_nParam1 = p1;
    m_nParam2 = p2;
    m_nFlags = flags;
    return true;
}

void CStateBase::Reset()
{
    m_nId = GS_NONE;
    m_nParam1 = m_nParam2 = m_nFlags = 0;
}

// The life-cycle handlers and Frame agree with true by default; the command, paint and input
// handlers below answer false for not handled, so a screen overrides just those it needs.
bool CStateBase::Activated(int) { return true; }
bool CStateBase::Deactivating(int) { return true; }
bool CStateBase::Frame() { return true; }
bool CStateBase::Suspend(int) { return true; }
bool CStateBase::Resume(int) { return true; }
bool CStateBase::OnCommand(int, int, LPARAM) { return false; }
bool CStateBase::OnPaint() { return false; }
bool CStateBase::OnChar(WPARAM, LPARAM) { return false; }
bool CStateBase::OnKeyDown(WPARAM, LPARAM) { return false; }
bool CStateBase::OnMouseMove(WPARAM, int, int) { return false; }
bool CStateBase::OnLButtonDown(WPARAM, int, int) { return false; }
bool CStateBase::OnRButtonDown(WPARAM, int, int) { return false; }
bool CStateBase::OnLButtonUp(WPARAM, int, int) { return false; }
bool CStateBase::OnRButtonUp(WPARAM, int, int) { return false; }

// ---------------------------------------------------------------------------------------------
// The screen base

bool CGameState::Enter(int id, int p1, int p2, int flags)
{
    CStateBase::Enter(id, p1, p2, flags);
    CRezArchive* archive = g_ScreenServices.archive;
    // A closed archive or an absent folder is not a failure: a warning is traced, the loaders find
    // no folder and return 0, and Enter still answers true. The lookup uses the id that the base
    // Enter has just stored.
    m_pFolder = archive && archive->IsOpen() ? archive->FindFolder(GetName()) : nullptr;
    if (!m_pFolder)
        Trace("WARNING - Can't get rez dir for %s state!\n", GetName());
    if (!(flags & STATEF_NOLOAD)) {
        LoadImages();
        LoadSounds();
        LoadAnis();
    }
    return true;
}

void CGameState::Exit()
{
    CFramework* root = g_ScreenServices.framework;
    // STATEF_NOUNLOAD leaves the assets loaded under the screen's name after it has gone. Flags
    // and name are both read here, so the Reset at the end must stay last.
    if (root && root->IsValid() && !(m_nFlags & STATEF_NOUNLOAD)) {
        const char* prefix = GetName();
        root->m_pImageSetMgr->UnloadPrefix(prefix, "_");
        if (root->m_pSoundSetMgr)
            root->m_pSoundSetMgr->UnloadPrefix(prefix, "_");
        if (root->m_pAniMgr)
            root->m_pAniMgr->UnloadPrefix(prefix, "_");
    }
    Reset();
}

void CGameState::Reset()
{
    CStateBase::Reset();
    // The folder pointer is only forgotten, not freed.
    m_pFolder = nullptr;
    m_szBackground[0] = '\0';
}

// Tolerates a screen without a folder, which lets RestoreImages call it without a check of its
// own.
CRezFolder* CGameState::SubFolder(const char* name) const { return m_pFolder ? m_pFolder->GetFolder(name) : nullptr; }

// Answers the result of LoadFolder, or 0 when the folder, its IMAGES sub-folder or the image
// manager is absent. Enter ignores the value. LoadSounds and LoadAnis follow the same pattern with
// their own sub-folder and manager.
int CGameState::LoadImages()
{
    if (!m_pFolder)
        return 0;
    CRezFolder* images = SubFolder("IMAGES");
    if (!images) {
        Trace("Images sub-folder not found for %s state. 0 image sets added\n", GetName());
        return 0;
    }
    CFramework* root = g_ScreenServices.framework;
    return root && root->m_pImageSetMgr ? root->m_pImageSetMgr->LoadFolder(images, GetName(), "_") : 0;
}

int CGameState::LoadSounds()
{
    if (!m_pFolder)
        return 0;
    CRezFolder* sounds = SubFolder("SOUNDS");
    if (!sounds) {
        Trace("Sounds sub-folder not found for %s state. 0 sounds added\n", GetName());
        return 0;
    }
    CFramework* root = g_ScreenServices.framework;
    return root && root->m_pSoundSetMgr ? root->m_pSoundSetMgr->LoadFolder(sounds, GetName(), "_") : 0;
}

int CGameState::LoadAnis()
{
    if (!m_pFolder)
        return 0;
    CRezFolder* anis = SubFolder("ANIS");
    if (!anis) {
        Trace("Anis sub-folder not found for %s state. 0 anis added\n", GetName());
        return 0;
    }
    CFramework* root = g_ScreenServices.framework;
    return root && root->m_pAniMgr ? root->m_pAniMgr->LoadFolder(anis, GetName(), "_") : 0;
}

bool CGameState::LoadBackground(const char* name, int page, bool present)
{
    CFramework* root = g_ScreenServices.framework;
    if (!m_pFolder || !name || !*name || !root || !root->m_pDisplayPages)
        return false;
    char path[160];
    std::snprintf(path, sizeof path, "SCREENS\\%s", name);
    for (RezType type : kBackgroundTypes) {
        // The first type with an entry decides. If a name exists as both PCX and JPG, the PCX is
        // used, and when it fails to load the answer is false without trying the JPG.
        CRezEntry* entry = m_pFolder->FindEntry(path, type);
        if (!entry)
            continue;
        const std::uint8_t* data = entry->GetData();
        const int loaded = data && root->m_pDisplayPages->LoadPageFromRez(data, entry->GetSize(), ImageTypeFromRezType(type), page);
        // Released before the result is tested, so the failing path gives the entry's data back
        // too.
        entry->FreeData();
        if (!loaded)
            return false;
        if (present)
            root->m_pDisplayPages->Present();
        // Recorded only after a successful load, so a failed call keeps the earlier name.
        std::snprintf(m_szBackground, sizeof m_szBackground, "%s", name);
        return true;
    }
    return false;
}

void CGameState::Render()
{
    CFramework* root = g_ScreenServices.framework;
    if (!FrameworkReadyToDraw(root))
        return;
    // Sprites are updated before anything is drawn, then effects go down first and sprites over
    // them. Restoring must follow Present, or the background would cover the frame before it is
    // shown.
    root->m_pSpriteMgr->Update(true);
    CDirSurf* back = root->m_pDisplayPages->BackPage()->Surface();
    CDisplayBuffer* third = root->m_pDisplayPages->ThirdPage();
    root->m_pEffectsList->DrawAll(back, third ? third->Surface() : nullptr, 0);
    root->m_pSpriteMgr->DrawAll(back);
    root->m_pDisplayPages->Present();
    RestoreBackPage(*root);
}

bool CGameState::Frame()
{
    // A negative value means the high bit is set, that is, Shift is held right now. The text goes
    // onto the back page before Render, so the same frame presents it and the restore afterwards
    // wipes it; sprites can cover it.
    if (g_bCheatMode && GetAsyncKeyState(VK_SHIFT) < 0)
        DrawDebugOverlay("");
    Render();
    return true;
}

void CGameState::DrawDebugOverlay(const char* suffix)
{
    CFramework* root = g_ScreenServices.framework;
    if (!root || !root->m_pDisplayPages || !root->m_pDisplayPages->BackPage())
        return;
    CDirSurf* surface = root->m_pDisplayPages->BackPage()->Surface();
    if (!surface)
        return;
    char text[160];
    std::snprintf(text, sizeof text, "State = %s, Fps = %i%s      ", GetName(),
                  g_ScreenServices.fps ? *g_ScreenServices.fps : 0, suffix ? suffix : "");
    DrawOverlayText(*surface, text);
}

bool CGameState::RecreateImages()
{
    // The guard is shared by all screens, so a nested call for another screen returns at once too.
    if (g_bRecreatingImages)
        return true;
    CFramework* root = g_ScreenServices.framework;
    // A screen entered with STATEF_NOLOAD loaded no images itself, so having nothing to recreate
    // counts as success.
    if (!m_pFolder || (m_nFlags & STATEF_NOLOAD) || !root || !root->m_pImageSetMgr)
        return true;
    CRezFolder* images = SubFolder("IMAGES");
    if (!images) {
        Trace("Image folder does not exist for %s state\n", GetName());
        return true;
    }
    g_bRecreatingImages = true;
    const int recreated = root->m_pImageSetMgr->RecreateFolder(images, GetName(), "_");
    // Cleared before the result is examined, so a failure cannot leave later calls blocked.
    g_bRecreatingImages = false;
    // Only a negative count is a failure; 0 recreated sets is still a success.
    if (recreated < 0) {
        Trace("Unable to recreate %s image sets after screen change\n", GetName());
        return false;
    }
    Trace("%i %s image sets recreated due to screen change\n", recreated, GetName());
    return true;
}

// Answers true even when there is nothing to restore, and ignores the result of RestoreFolder.
bool CGameState::RestoreImages()
{
    CFramework* root = g_ScreenServices.framework;
    CRezFolder* images = SubFolder("IMAGES");
    if (images && root && root->m_pImageSetMgr)
        root->m_pImageSetMgr->RestoreFolder(images, GetName(), "_");
    return true;
}

bool CGameState::Redraw(bool) { return true; }
