/*
 * Wraps one SDL surface and passes settings and blits straight to SDL; the settings belong to the
 * source surface and act when BlitTo is called on it.
 */
#include "platform/sdl_reference.h"

#include <SDL.h>

namespace platform {

namespace {
SDL_Surface* Get(void* p) { return static_cast<SDL_Surface*>(p); }
}  // namespace

SdlReferenceSurface::SdlReferenceSurface(int width, int height, Format format)
    : m_surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, format == Format::kRgb565 ? 16 : 32,
                                               format == Format::kRgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888))
{
    // SDL starts surfaces that have an alpha channel in blend mode; this makes a plain blit copy
    // until a setter asks for blending. If creation failed the pointer stays null, so check
    // IsValid before using the other methods.
    if (m_surface)
        SDL_SetSurfaceBlendMode(Get(m_surface), SDL_BLENDMODE_NONE);
}

SdlReferenceSurface::~SdlReferenceSurface()
{
    if (m_surface)
        SDL_FreeSurface(Get(m_surface));
}

std::uint8_t* SdlReferenceSurface::Pixels() { return static_cast<std::uint8_t*>(Get(m_surface)->pixels); }

int SdlReferenceSurface::Pitch() const { return Get(m_surface)->pitch; }

void SdlReferenceSurface::SetColorKey(bool on, std::uint32_t key) { SDL_SetColorKey(Get(m_surface), on ? SDL_TRUE : SDL_FALSE, key); }

void SdlReferenceSurface::SetSurfaceAlpha(int alpha)
{
    SDL_SetSurfaceAlphaMod(Get(m_surface), static_cast<Uint8>(alpha));
    // At 255 blending is switched off, so an ARGB source is copied whatever its pixels' own alpha
    // says.
    SDL_SetSurfaceBlendMode(Get(m_surface), alpha >= 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void SdlReferenceSurface::UsePixelAlpha()
{
    // Undoes an earlier SetSurfaceAlpha, which would otherwise scale each pixel's alpha.
    SDL_SetSurfaceAlphaMod(Get(m_surface), 255);
    SDL_SetSurfaceBlendMode(Get(m_surface), SDL_BLENDMODE_BLEND);
}

void SdlReferenceSurface::SetRle(bool on) { SDL_SetSurfaceRLE(Get(m_surface), on ? 1 : 0); }

bool SdlReferenceSurface::BlitTo(SdlReferenceSurface& destination, int x, int y)
{
    // SDL reads just x and y here and writes the clipped rectangle back, which is dropped.
    SDL_Rect at{x, y, 0, 0};
    return SDL_BlitSurface(Get(m_surface), nullptr, Get(destination.m_surface), &at) == 0;
}

}  // namespace platform
