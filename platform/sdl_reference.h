#pragma once
// SDL's own software blitters on the same pixels as ours, for the benchmarks that measure our
// surfaces side by side with them. Nothing in the game uses this.
#include <cstdint>

namespace platform {

class SdlReferenceSurface {
public:
    enum class Format { kRgb565, kArgb8888 };
    SdlReferenceSurface(int width, int height, Format format);
    ~SdlReferenceSurface();
    SdlReferenceSurface(const SdlReferenceSurface&) = delete;
    SdlReferenceSurface& operator=(const SdlReferenceSurface&) = delete;

    bool IsValid() const { return m_surface != nullptr; }
    std::uint8_t* Pixels();
    int Pitch() const;
    // Source settings: a colour key (or none) and a surface alpha 0..255 (255 = opaque, no blend).
    void SetColorKey(bool on, std::uint32_t key);
    void SetSurfaceAlpha(int alpha);
    // Blend by each pixel's own alpha (an ARGB source).
    void UsePixelAlpha();
    // SDL's run-length acceleration of keyed and translucent sources (encoded at the next blit).
    void SetRle(bool on);
    // The whole surface onto the destination at x, y, clipped to it (converting formats where
    // they differ).
    bool BlitTo(SdlReferenceSurface& destination, int x = 0, int y = 0);

private:
    void* m_surface = nullptr;
};

}  // namespace platform
