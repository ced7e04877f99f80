/*
 * Keeps a copy of the last presented 16-bit picture and shows it in the main window where a
 * renderer could be made. PresentPixels compares the incoming rectangle with that copy, stores it,
 * and on a difference passes it through Upload into the texture and Draw onto the window. Redraws
 * for a mode change or an exposed window start at Draw and reuse the texture. The functions share
 * the one Presenter g without a lock, so calls must not overlap. Until OpenPresenter has set a
 * size, presents clip to nothing and return.
 */
#include "platform/present.h"

#include "platform/letterbox.h"
#include "platform/pixelops.h"
#include "platform/present_internal.h"
#include "platform/sdl_window_internal.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// The renderer and texture are owned here. The window is borrowed and records which window the
// renderer was made for, so that WindowStillThere can tell when it has been replaced.
struct Presenter {
    int width = 0, height = 0;
    std::vector<std::uint16_t> frame;  // the last presented picture, width * height
    bool hasFrame = false;
    bool fullScreen = false;
    int presents = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool texture565 = true;
    std::vector<std::uint32_t> converted;  // rows for a renderer without 5-6-5 textures
};
Presenter g;

bool RendererTakes565(SDL_Renderer* renderer)
{
    // A failed query answers false, which selects the ARGB texture and the conversion in Upload.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return false;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB565)
            return true;
    return false;
}

// True while the renderer's window is still the registered main window. A window destroyed
// under the presenter took its renderer with it: the pointers are only forgotten then.
bool WindowStillThere()
{
    if (g.renderer && g.window != platform::MainSdlWindow()) {
        g.texture = nullptr;
        g.renderer = nullptr;
        g.window = nullptr;
    }
    return g.renderer != nullptr;
}

void DropRenderer()
{
    if (!WindowStillThere())
        return;
    // The texture goes first: destroying a renderer frees its textures too, and the pointer would
    // then be stale.
    if (g.texture)
        SDL_DestroyTexture(g.texture);
    if (g.renderer)
        SDL_DestroyRenderer(g.renderer);
    g.texture = nullptr;
    g.renderer = nullptr;
    g.window = nullptr;
}

void ApplyWindowMode()
{
    // Without a window just the flag is kept, and OpenPresenter applies it once there is one.
    if (SDL_Window* window = platform::MainSdlWindow())
        SDL_SetWindowFullscreen(window, g.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// Uploads one rectangle of the frame into the texture.
void Upload(const RECT& r)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    const SDL_Rect area{r.left, r.top, w, h};
    // Index of the rectangle's first pixel: with width 640, top 2 and left 10 it is 2 * 640 + 10 =
    // 1290. The rows stay a full picture width apart, hence the pitch of g.width * 2 bytes.
    const std::uint16_t* first = g.frame.data() + static_cast<size_t>(r.top) * g.width + r.left;
    if (g.texture565) {
        SDL_UpdateTexture(g.texture, &area, first, g.width * 2);
        return;
    }
    // Converted rows are packed without gaps, so their pitch is w * 4 and not the picture's.
    g.converted.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        platform::pixels::Expand565ToXrgb8888(g.converted.data() + static_cast<size_t>(y) * w, first + static_cast<size_t>(y) * g.width, w);
    SDL_UpdateTexture(g.texture, &area, g.converted.data(), w * 4);
}

void Draw()
{
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(g.renderer, &outW, &outH) != 0)
        return;
    const platform::Letterbox box = platform::FitClient(outW, outH);
    const SDL_Rect target{box.x, box.y, box.width, box.height};
    // Nearest keeps pixels sharp at a whole factor; at other factors it would make some wider than
    // others, so those are smoothed.
    SDL_SetTextureScaleMode(g.texture, platform::ScalesByWholeFactor(box) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
    // The whole output is cleared each time because SDL does not promise the back buffer's
    // contents after a present; this also blackens the bars around the picture.
    SDL_RenderClear(g.renderer);
    SDL_RenderCopy(g.renderer, g.texture, nullptr, &target);
    SDL_RenderPresent(g.renderer);
}

}  // namespace

namespace platform {

void OpenPresenter(int width, int height)
{
    // The old renderer has to go first, as SDL allows one renderer per window.
    DropRenderer();
    g.width = width;
    g.height = height;
    g.frame.assign(static_cast<size_t>(width) * height, 0);
    // Makes the next present count as a change even if its pixels equal the zeroed frame.
    g.hasFrame = false;
    SDL_Window* window = MainSdlWindow();
    if (!window)
        return;  // headless: the frame buffer is all there is
    ApplyWindowMode();
    // No vsync: a run of partial presents must not wait a frame each.
    g.renderer = SDL_CreateRenderer(window, -1, 0);
    if (!g.renderer)
        return;
    // Must be set before DropRenderer can be called below: with no matching window it would forget
    // the renderer instead of destroying it.
    g.window = window;
    g.texture565 = RendererTakes565(g.renderer);
    g.texture = SDL_CreateTexture(g.renderer, g.texture565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!g.texture)
        DropRenderer();
}

void ClosePresenter() { DropRenderer(); }

void PresentPixels(const std::uint8_t* pixels, int pitch, const RECT& rect)
{
    // The pixels pointer refers to the picture's top left corner, not the rectangle's, so clipping
    // needs no adjustment of it.
    const RECT r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, g.width),
                 std::min<LONG>(rect.bottom, g.height)};
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const size_t rowBytes = static_cast<size_t>(r.right - r.left) * 2;
    // An idle screen presents the same picture every frame: the window is drawn only anew
    // when something in it changed.
    bool changed = !g.hasFrame;
    for (LONG y = r.top; y < r.bottom; ++y) {
        std::uint16_t* shown = g.frame.data() + static_cast<size_t>(y) * g.width + r.left;
        const std::uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch + r.left * 2;
        // Rows before the first difference already match the copy. From that row on they are
        // copied without comparing, and the upload then covers the whole rectangle.
        if (changed || std::memcmp(shown, row, rowBytes) != 0) {
            changed = true;
            std::memcpy(shown, row, rowBytes);
        }
    }
    g.hasFrame = true;
    // An unchanged picture counts as a present too; a rectangle that clips to nothing has already
    // returned.
    ++g.presents;
    if (changed && WindowStillThere()) {
        Upload(r);
        Draw();
    }
}

void SetPresenterFullScreen(bool fullScreen)
{
    if (g.fullScreen == fullScreen)
        return;
    g.fullScreen = fullScreen;
    ApplyWindowMode();
    if (WindowStillThere() && g.hasFrame)
        Draw();
}

bool IsPresenterFullScreen() { return g.fullScreen; }

void RepresentLastFrame()
{
    if (WindowStillThere() && g.hasFrame)
        Draw();
}

bool ReadPresentedFrame565(std::vector<std::uint16_t>& pixels, int& width, int& height)
{
    if (!g.hasFrame)
        return false;
    pixels = g.frame;
    width = g.width;
    height = g.height;
    return true;
}

bool ReadPresentedFrameRgb888(std::vector<std::uint8_t>& rgb, int& width, int& height)
{
    if (!g.hasFrame)
        return false;
    rgb.resize(g.frame.size() * 3);
    pixels::Expand565ToRgb888(rgb.data(), g.frame.data(), static_cast<int>(g.frame.size()));
    width = g.width;
    height = g.height;
    return true;
}

int PresentCount() { return g.presents; }

bool PresenterHasRenderer() { return WindowStillThere(); }

bool OpenTestWindow(int width, int height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_Window* window = SDL_CreateWindow("Brakkel test", 0, 0, width, height, 0);
    if (!window) {
        // SDL counts subsystem starts, so the successful one above is undone here, or in
        // CloseTestWindow once the window exists.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SetMainSdlWindow(window);
    return true;
}

void CloseTestWindow()
{
    SDL_Window* window = MainSdlWindow();
    if (!window)
        return;
    // The renderer is dropped while its window is still registered; after the registration is
    // cleared, WindowStillThere would merely forget the pointers.
    if (g.window == window)
        DropRenderer();
    SetMainSdlWindow(nullptr);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool MainWindowIsFullScreen()
{
    SDL_Window* window = MainSdlWindow();
    // The desktop flag contains the bit of plain full screen, so the masked value is compared in
    // full; a non-zero test would accept both modes.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool ReadWindowPixelsForTest(std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    if (!WindowStillThere() || SDL_GetRendererOutputSize(g.renderer, &width, &height) != 0)
        return false;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    if (SDL_RenderReadPixels(g.renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4) != 0)
        return false;
    // The top byte of this format carries no colour, so it is cleared to leave comparable 0xRRGGBB
    // values.
    for (auto& p : pixels)
        p &= 0xFFFFFFu;
    return true;
}

}  // namespace platform
