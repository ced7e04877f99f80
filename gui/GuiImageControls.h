#pragma once
// The drawing layers of the controls: image layers queue their face in the framework's
// effects list (drawn at the next render), dialog layers draw it through the open dialog's
// painter, and the sprite button shows it on a sprite of its own. Faces come from an image
// set (frames: 1 normal, 2 pressed or checked, 3 disabled, 4 hovered or lit).
#include <string>

#include "gui/GuiControl.h"

class CGuiHost;
class CImageSet;
class CSprite;

// Size of a set's first frame; 0, 0 without one.
SIZE FirstFrameSize(const CImageSet* set);
// The framework's image set of that name, or null.
CImageSet* FindImageSet(const CGuiHost* framework, const std::string& name);
// A sound by name through the framework's sound-set manager, at the effects volume under the
// sound's repeat rule; nothing without sound or without that sound.
void PlayGuiSound(const CGuiHost* framework, const char* name);
inline void PlayButtonClick(const CGuiHost* framework) { PlayGuiSound(framework, "GAME_BUTTONCLICK"); }

class CGuiImageButton : public CGuiButton {
public:
    using CGuiButton::Create;
    virtual bool CreateWithImageSet(int id, int centreX, int centreY, int command, CGuiHost* framework, CImageSet* imageSet,
                                    int soundId, std::uint32_t flags);
    virtual bool CreateFromName(int id, int centreX, int centreY, int command, CGuiHost* framework, const char* setName,
                                int soundId, std::uint32_t flags);
    void Reset() override;
    bool Draw() override;
    void PlayClickSound() override { PlayButtonClick(m_pFramework); }

    CGuiHost* m_pFramework = nullptr;
    CImageSet* m_pImageSet = nullptr;
};

class CDialogButton : public CGuiImageButton {
public:
    bool Draw() override;
};

class CGuiSpriteButton : public CGuiButton {
public:
    static constexpr const char* kLogicName = "TolGuiSpriteButtonLogic";

    using CGuiButton::Create;
    bool CreateWithImageSet(int id, int centreX, int centreY, int z, int command, CGuiHost* framework, CImageSet* imageSet,
                            std::uint32_t flags);
    bool CreateFromName(int id, int centreX, int centreY, int z, int command, CGuiHost* framework, const char* setName,
                        std::uint32_t flags);
    void Destroy() override;
    void Reset() override;
    bool Draw() override;
    CSprite* GetSprite() const;

    CGuiHost* m_pFramework = nullptr;
    CImageSet* m_pImageSet = nullptr;
    int m_nSpriteUid = 0;
};

class CGuiImageCheckBox : public CGuiCheckBox {
public:
    using CGuiCheckBox::Create;
    virtual bool CreateWithImageSet(int id, int centreX, int centreY, int uncheckCommand, int checkCommand,
                                    CGuiHost* framework, CImageSet* imageSet, int soundId, std::uint32_t flags);
    virtual bool CreateFromName(int id, int centreX, int centreY, int uncheckCommand, int checkCommand, CGuiHost* framework,
                                const char* setName, int soundId, std::uint32_t flags);
    void Reset() override;
    bool Draw() override;
    void PlayClickSound() override { PlayButtonClick(m_pFramework); }

    CGuiHost* m_pFramework = nullptr;
    CImageSet* m_pImageSet = nullptr;
};

// Its set has frames 1 and 2 only: no hover face.
class CDialogCheckBox : public CGuiImageCheckBox {
public:
    bool Draw() override;
};

class CGuiImageSlider : public CGuiSlider {
public:
    using CGuiSlider::Create;
    virtual bool CreateWithImageSet(int id, int pressCommand, int moveCommand, int releaseCommand, CGuiHost* framework,
                                    CImageSet* thumbSet, int x0, int y0, int x1, int y1, int minValue, int maxValue,
                                    int value, int barX, int barY, bool showBar, HWND clipWindow, int soundId,
                                    std::uint32_t flags);
    virtual bool CreateFromName(int id, int pressCommand, int moveCommand, int releaseCommand, CGuiHost* framework,
                                const char* thumbSetName, int x0, int y0, int x1, int y1, int minValue, int maxValue,
                                int value, int barX, int barY, bool showBar, HWND clipWindow, int soundId,
                                std::uint32_t flags);
    void Destroy() override;
    void Reset() override;
    bool Draw() override;
    CSprite* GetThumbSprite() const;

    CGuiHost* m_pFramework = nullptr;
    CImageSet* m_pThumbSet = nullptr;
    int m_nThumbSpriteUid = 0;
    int m_nBarX = 0, m_nBarY = 0;
    bool m_bShowBar = false;
};

class CDialogSlider : public CGuiImageSlider {
public:
    bool Draw() override;
};
