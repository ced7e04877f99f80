/*
 * Opens the archive embedded in the program and traces a message on failure.
 */
#include "rez/GameArchive.h"

#include "platform/trace.h"

bool OpenGameArchive(CRezArchive& archive)
{
    if (archive.OpenResource(kGameArchiveName, kGameArchiveType))
        return true;
    Trace("ERROR - Can't open rez file: %s\n", kGameArchiveName);
    return false;
}
