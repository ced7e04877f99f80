/*
 * Turns DirectDraw result codes into names, texts and two report layouts, and passes failures on
 * to the outputs a client has switched on. ReportDirectDrawError combines two pieces of
 * process-wide state: the switches say which outputs are wanted, and the shell holds the functions
 * that carry them out. The beep, the debug text and the box need both a switch and a shell
 * function, while the callback sits in the switches themselves. The lookups work without any of
 * this set up.
 */
#include "libs/DDrawMgr/DDError.h"

#include <cstdio>

namespace {

// One known result. Both strings are literals, so the pointers handed out by the lookups stay
// valid for the whole run.
struct ErrorRow {
    HRESULT result;
    const char* name;
    const char* text;
};

// Stands in for codes that have a name but no description, which keeps them apart from codes that
// are not in the table at all.
constexpr const char* kNoMessage = "No message";

constexpr ErrorRow kRows[] = {
    {DD_OK, "DD_OK", "No error"},
    {DDERR_UNSUPPORTED, "DDERR_UNSUPPORTED", "Action not supported"},
    {DDERR_GENERIC, "DDERR_GENERIC", "Generic failure"},
    {DDERR_OUTOFMEMORY, "DDERR_OUTOFMEMORY", kNoMessage},
    {DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS", kNoMessage},
    {DDERR_INVALIDCAPS, "DDERR_INVALIDCAPS", "One or more of the caps bits passed to the callback are incorrect"},
    {DDERR_INVALIDMODE, "DDERR_INVALIDMODE", kNoMessage},
    {DDERR_INVALIDOBJECT, "DDERR_INVALIDOBJECT", kNoMessage},
    {DDERR_INVALIDPIXELFORMAT, "DDERR_INVALIDPIXELFORMAT", "Pixel format was invalid as specified."},
    {DDERR_INVALIDRECT, "DDERR_INVALIDRECT", kNoMessage},
    {DDERR_LOCKEDSURFACES, "DDERR_LOCKEDSURFACES", kNoMessage},
    {DDERR_NO3D, "DDERR_NO3D", kNoMessage},
    {DDERR_NOALPHAHW, "DDERR_NOALPHAHW", kNoMessage},
    {DDERR_NOCOLORCONVHW, "DDERR_NOCOLORCONVHW", kNoMessage},
    {DDERR_NOCOOPERATIVELEVELSET, "DDERR_NOCOOPERATIVELEVELSET",
     "Create function called without DirectDraw object method SetCooperativeLevel being called"},
    {DDERR_NOEXCLUSIVEMODE, "DDERR_NOEXCLUSIVEMODE", kNoMessage},
    {DDERR_NOGDI, "DDERR_NOGDI", "There is no GDI present"},
    {DDERR_NOMIRRORHW, "DDERR_NOMIRRORHW",
     "Operation could not be carried out because there is no hardware present or available."},
    {DDERR_NOTFOUND, "DDERR_NOTFOUND", "Request item was not found"},
    {DDERR_NOOVERLAYHW, "DDERR_NOOVERLAYHW", kNoMessage},
    {DDERR_NORASTEROPHW, "DDERR_NORASTEROPHW", kNoMessage},
    {DDERR_NOROTATEHW, "DDERR_NOROTATEHW", kNoMessage},
    {DDERR_NOSTRETCHHW, "DDERR_NOSTRETCHHW", kNoMessage},
    {DDERR_NOT8BITCOLOR, "DDERR_NOT8BITCOLOR", kNoMessage},
    {DDERR_NOTEXTUREHW, "DDERR_NOTEXTUREHW", kNoMessage},
    {DDERR_NOVSYNCHW, "DDERR_NOVSYNCHW", kNoMessage},
    {DDERR_NOZBUFFERHW, "DDERR_NOZBUFFERHW", kNoMessage},
    {DDERR_OUTOFCAPS, "DDERR_OUTOFCAPS", kNoMessage},
    {DDERR_OUTOFVIDEOMEMORY, "DDERR_OUTOFVIDEOMEMORY", kNoMessage},
    {DDERR_PALETTEBUSY, "DDERR_PALETTEBUSY", kNoMessage},
    {DDERR_SURFACEBUSY, "DDERR_SURFACEBUSY", kNoMessage},
    {DDERR_SURFACEISOBSCURED, "DDERR_SURFACEISOBSCURED", kNoMessage},
    {DDERR_SURFACELOST, "DDERR_SURFACELOST", kNoMessage},
    {DDERR_SURFACENOTATTACHED, "DDERR_SURFACENOTATTACHED", "The requested surface is not attached"},
    {DDERR_TOOBIGSIZE, "DDERR_TOOBIGSIZE", kNoMessage},
    {DDERR_TOOBIGWIDTH, "DDERR_TOOBIGWIDTH", kNoMessage},
    {DDERR_VERTICALBLANKINPROGRESS, "DDERR_VERTICALBLANKINPROGRESS", kNoMessage},
    {DDERR_WASSTILLDRAWING, "DDERR_WASSTILLDRAWING",
     "The previous Blt which is transfering information to or from this Surface is incomplete"},
    {DDERR_XALIGN, "DDERR_XALIGN", "Rectangle provided was not horizontally aligned on a DWORD boundary"},
    {DDERR_DIRECTDRAWALREADYCREATED, "DDERR_DIRECTDRAWALREADYCREATED", kNoMessage},
    {DDERR_NODIRECTDRAWHW, "DDERR_NODIRECTDRAWHW", kNoMessage},
    {DDERR_PRIMARYSURFACEALREADYEXISTS, "DDERR_PRIMARYSURFACEALREADYEXISTS",
     "This process already has created a primary surface"},
    {DDERR_HWNDSUBCLASSED, "DDERR_HWNDSUBCLASSED", kNoMessage},
    {DDERR_HWNDALREADYSET, "DDERR_HWNDALREADYSET", kNoMessage},
    {DDERR_NOPALETTEHW, "DDERR_NOPALETTEHW", "No hardware support for 16 or 256 color palettes"},
    {DDERR_EXCLUSIVEMODEALREADYSET, "DDERR_EXCLUSIVEMODEALREADYSET", kNoMessage},
    {DDERR_NOTFLIPPABLE, "DDERR_NOTFLIPPABLE", "An attempt has been made to flip a surface that is not flippable."},
    {DDERR_WRONGMODE, "DDERR_WRONGMODE",
     "This surface can not be restored because it was created in a different mode."},
    {DDERR_IMPLICITLYCREATED, "DDERR_IMPLICITLYCREATED", kNoMessage},
};

// Compares the full 32-bit result, not just the low word that the reports print. Null means the
// code has no row, and the two public lookups turn that into their fallback strings, so they never
// return null themselves.
const ErrorRow* Find(HRESULT result)
{
    for (const ErrorRow& row : kRows)
        if (row.result == result)
            return &row;
    return nullptr;
}

// Starts with all three function pointers null, which is why each one is tested before it is
// called.
DirectDrawErrorShell g_shell;

// Reports print only the code part of the result, without the severity and facility bits above it.
// E_FAIL, 0x80004005, therefore shows as 16389, which is 0x4005. The cast to DWORD makes the
// masking work on an unsigned value.
int LowWord(HRESULT result) { return static_cast<int>(static_cast<DWORD>(result) & 0xFFFF); }

// A report names its place only when there is a non-empty file and a positive line; otherwise the
// formatters leave out both.
bool HasPlace(const char* file, int line) { return file && *file && line > 0; }

}  // namespace

DirectDrawErrorSwitches& DirectDrawErrorReport()
{
    // Built on the first call, so it can be used even while other static objects are being
    // constructed. The reference lets clients change the switches in place.
    static DirectDrawErrorSwitches switches;
    return switches;
}

// Copies the three pointers, so the caller's struct may go away afterwards. Passing a default-made
// shell unplugs all the outputs again.
void SetDirectDrawErrorShell(const DirectDrawErrorShell& shell) { g_shell = shell; }

const char* DirectDrawErrorName(HRESULT result)
{
    const ErrorRow* row = Find(result);
    return row ? row->name : "Unknown Error Code";
}

const char* DirectDrawErrorText(HRESULT result)
{
    const ErrorRow* row = Find(result);
    return row ? row->text : "Unknown Error Message";
}

std::string FormatDirectDrawErrorLine(const char* file, int line, HRESULT result)
{
    // snprintf cuts a longer report at 511 characters and still terminates it, so a long file path
    // shortens the end of the message. The return copies the array into a string before it goes
    // out of scope.
    char text[512];
    if (HasPlace(file, line))
        std::snprintf(text, sizeof text, "%s, line %i: %s (%i) - %s\n", file, line, DirectDrawErrorName(result),
                      LowWord(result), DirectDrawErrorText(result));
    else
        std::snprintf(text, sizeof text, "%s (%i) - %s\n", DirectDrawErrorName(result), LowWord(result),
                      DirectDrawErrorText(result));
    return text;
}

// Uses the same fields as the line form, but blank lines separate the parts and no newline ends
// the text.
std::string FormatDirectDrawErrorBox(const char* file, int line, HRESULT result)
{
    char text[512];
    if (HasPlace(file, line))
        std::snprintf(text, sizeof text, "%s, line %i\n\n%s (%i)\n\n%s", file, line, DirectDrawErrorName(result),
                      LowWord(result), DirectDrawErrorText(result));
    else
        std::snprintf(text, sizeof text, "%s (%i)\n\n%s", DirectDrawErrorName(result), LowWord(result),
                      DirectDrawErrorText(result));
    return text;
}

void ReportDirectDrawError(const char* file, int line, HRESULT result)
{
    // Held by reference, so a switch that the callback changes below already counts for the debug
    // text and the box of this same report.
    const DirectDrawErrorSwitches& on = DirectDrawErrorReport();
    if (on.beep && g_shell.beep)
        g_shell.beep();
    // Gets the raw arguments, so file may be null and line may be 0 here. It does not depend on
    // the shell or on the other switches.
    if (on.callback)
        on.callback(on.callbackContext, file, line, result);
    if (!on.debugText && !on.messageBox && !on.keepGoing)
        return;
    // The formatted string is a temporary that dies at the end of this statement. A sink that
    // wants to keep the text has to copy it; the same holds for the box below.
    if (on.debugText && g_shell.debugText)
        g_shell.debugText(FormatDirectDrawErrorLine(file, line, result).c_str());
    if (on.messageBox && g_shell.messageBox)
        g_shell.messageBox(FormatDirectDrawErrorBox(file, line, result).c_str(), "DirectDrawMgr");
}
