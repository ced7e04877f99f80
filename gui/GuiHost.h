#pragma once
// What the image and dialog controls and the dialog painter need of the framework root: whether
// it may be drawn through now, and the managers they draw, sound and make sprites through. The
// root lives above this library and implements this view; every getter may answer null.
class CDisplayPages;
class CEffectsList;
class CImageSetMgr;
class CLogicRegistry;
class CSoundSetMgr;
class CSpriteMgr;
class DirectDrawMgr;

class CGuiHost {
public:
    // Valid, and neither starting nor switching the display.
    virtual bool IsReadyToDraw() const = 0;
    virtual DirectDrawMgr* GetDirectDrawMgr() const = 0;
    virtual CDisplayPages* GetDisplayPages() const = 0;
    virtual CEffectsList* GetEffectsList() const = 0;
    virtual CImageSetMgr* GetImageSetMgr() const = 0;
    virtual CSpriteMgr* GetSpriteMgr() const = 0;
    virtual CLogicRegistry* GetLogicRegistry() const = 0;
    virtual CSoundSetMgr* GetSoundSetMgr() const = 0;

protected:
    ~CGuiHost() = default;
};
