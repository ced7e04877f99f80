#pragma once
// The change from one level's play field to the next: the old screen is kept in dialog work
// surface 2, the new one in work surface 0, and the visible screen cross-fades from one to
// the other (or a wiper bar uncovers the new one row by row).
class CSprite;

// The back page into work surface 2; false when a surface is missing.
bool CopyPreparedScreen();
// The back page (the new screen) into work surface 0, then work surface 2 (the old screen)
// onto the back and third pages; true when all three copies were made.
bool SwapNewScreen();
// Fades the visible screen from the old screen to the new one over ms, on the window thread;
// nothing for 0 ms or a missing surface. The back page holds the old screen afterwards.
void CrossFade(int ms);
// Rows first..last of work surface 0 onto the back and third pages; nothing unless
// 0 <= first <= last < 600.
void CopyNewScreenRows(int first, int last);

int WiperLogic(CSprite* sprite);
