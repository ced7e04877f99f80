#pragma once
// Mirrors exist only for surfaces that have been lost once. Tests of the mirror protocol lose
// every video-memory surface and restore the ones they use, before drawing anything.
#include <initializer_list>

#include "libs/DDrawMgr/Dirsurf.h"
#include "platform/ddraw.h"

inline bool LoseAndRestore(std::initializer_list<CDirSurf*> surfaces)
{
    LoseSurfacesForTest();
    bool restored = true;
    for (CDirSurf* s : surfaces)
        restored = SUCCEEDED(s->Restore()) && restored;
    return restored;
}
