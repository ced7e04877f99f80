#pragma once
// Where the game's pieces find the framework's managers: the root of the running program
// (g_ScreenServices). Each answers null while no framework is bound.
class CEffectsList;
class CImageSetMgr;
class CRezArchive;
class CSoundSetMgr;
class CSpriteMgr;

CSpriteMgr* GameSprites();
CImageSetMgr* GameImageSets();
CSoundSetMgr* GameSoundSet();
CEffectsList* GameEffects();
CRezArchive* GameArchive();
