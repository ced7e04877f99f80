#pragma once
// The drawing object of a dialog: image-set frames, whole surfaces and texts onto the
// display's third page (or another target), optionally colour-keyed or alpha-blended, and
// the third page presented. Three screen-sized work surfaces shared by all dialogs hold the
// composed dialog picture (0), the previous dialog's picture for a cross-fade (1) and the
// screen under the dialog (2).
#include <cstdint>

#include "platform/win32types.h"

class CDirSurf;
class CGuiHost;
class CImageSet;

class CDialogPainter {
public:
    bool Init(CGuiHost* framework, bool colourKeyed, bool useWorkSurfaces, bool copyScreen);
    void Term() {}

    bool DrawFrame(int x, int y, const CImageSet* imageSet, int frame);
    bool DrawSurface(int x, int y, CDirSurf* source);
    // Face "Comic Sans MS" when none is given.
    bool DrawText(CDirSurf* surface, const char* text, int left, int top, int right, int bottom, int height,
                  int shadowX, int shadowY, const char* face);
    bool Present(bool force);
    bool DimSurface(CDirSurf* surface, int percent);

    void SetAlphaBlend(bool on, std::uint8_t level)
    {
        m_bAlphaBlend = on;
        m_nAlphaLevel = level;
    }
    void SetTarget(CDirSurf* surface) { m_pTarget = surface; }
    // Overrides of the whole source and of the source placed at the point; null clears one.
    void SetSourceRect(const RECT* rect);
    void SetDestRect(const RECT* rect);

    bool IsReady() const { return m_bReady; }
    bool IsDirty() const { return m_bDirty; }
    CDirSurf* Target() const { return m_pTarget; }
    // The override, else the third page's surface (null without one).
    CDirSurf* TargetSurface() const;

private:
    bool m_bReady = false;
    bool m_bDirty = false;
    bool m_bColourKeyed = false;
    bool m_bUseWorkSurfaces = false;
    bool m_bCopyScreen = false;
    bool m_bAlphaBlend = false;
    RECT m_rcSource{};
    RECT m_rcDest{};
    const RECT* m_pSourceRect = nullptr;
    const RECT* m_pDestRect = nullptr;
    CDirSurf* m_pTarget = nullptr;
    std::uint8_t m_nAlphaLevel = 0;  // weight kept of the destination
    bool m_bFastBlit = true;
    CGuiHost* m_pFramework = nullptr;
};

// The painter of the dialog entered last; the dialog controls draw through it.
extern CDialogPainter* g_pCurrentDialogPainter;

constexpr int kDialogWorkSurfaces = 3;
extern CDirSurf* g_pDialogWorkSurface[kDialogWorkSurfaces];

// The whole source onto the target at 0, 0 without colour key (its mirror first when drawn on).
void CopyWholeSurface(CDirSurf* target, CDirSurf* source);

void CreateDialogWorkSurfaces(CGuiHost* framework);
void FreeDialogWorkSurfaces(CGuiHost* framework);
void RestoreDialogWorkSurfaces();
// After a display-mode switch, which deleted every surface: forgets them and makes them anew.
void RecreateDialogWorkSurfaces(CGuiHost* framework);
