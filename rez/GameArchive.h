#pragma once
// The game's own archive: linked into the program as the resource "BRAKKEL" of type
// "REZFILE" (app/CMakeLists.txt packs the asset tree and embeds it).
#include "rez/RezArchive.h"

inline constexpr const char* kGameArchiveName = "BRAKKEL";
inline constexpr const char* kGameArchiveType = "REZFILE";

// Opens the linked-in archive into `archive`; traces "ERROR - Can't open rez file: BRAKKEL"
// and returns false when it is missing or not an archive.
bool OpenGameArchive(CRezArchive& archive);
