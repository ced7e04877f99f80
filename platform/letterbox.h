#pragma once
// Where the 800x600 client picture sits inside a drawable area of any size: scaled to fit with
// its aspect kept and centred (letterboxed). Window and presenter use the same geometry, so
// mouse positions map back onto exactly what is shown.
namespace platform {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;

struct Letterbox {
    int x = 0, y = 0, width = kClientWidth, height = kClientHeight;  // picture inside the area
};

inline Letterbox FitClient(int areaWidth, int areaHeight)
{
    Letterbox box;
    if (areaWidth <= 0 || areaHeight <= 0)
        return box;
    // Compare areaWidth/areaHeight with 4/3 without floating point.
    if (static_cast<long long>(areaWidth) * kClientHeight > static_cast<long long>(areaHeight) * kClientWidth) {
        box.height = areaHeight;
        box.width = static_cast<int>(static_cast<long long>(areaHeight) * kClientWidth / kClientHeight);
    } else {
        box.width = areaWidth;
        box.height = static_cast<int>(static_cast<long long>(areaWidth) * kClientHeight / kClientWidth);
    }
    box.x = (areaWidth - box.width) / 2;
    box.y = (areaHeight - box.height) / 2;
    return box;
}

// A whole factor keeps every pixel square and sharp by repeating it; any other factor scales
// smoothly, since repeating some pixels and not others roughens every letter.
inline bool ScalesByWholeFactor(const Letterbox& box)
{
    return box.width % kClientWidth == 0 && box.height % kClientHeight == 0 &&
           box.width / kClientWidth == box.height / kClientHeight;
}

// Area coordinates to client coordinates; points outside the picture map outside 0..799/0..599.
inline void AreaToClient(const Letterbox& box, int ax, int ay, int& cx, int& cy)
{
    auto map = [](int a, int origin, int size, int client) {
        long long d = static_cast<long long>(a - origin) * client;
        // floor division so that points left of or above the picture stay negative
        return static_cast<int>(d >= 0 ? d / size : -((-d + size - 1) / size));
    };
    cx = map(ax, box.x, box.width, kClientWidth);
    cy = map(ay, box.y, box.height, kClientHeight);
}

// Client coordinates to area coordinates (the picture's scale and place).
inline void ClientToArea(const Letterbox& box, int cx, int cy, int& ax, int& ay)
{
    ax = box.x + static_cast<int>(static_cast<long long>(cx) * box.width / kClientWidth);
    ay = box.y + static_cast<int>(static_cast<long long>(cy) * box.height / kClientHeight);
}

}  // namespace platform
