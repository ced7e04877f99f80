#include "platform/msgbox.h"

#include <SDL.h>

#include <deque>
#include <mutex>
#include <utility>

#include "platform/trace.h"
#include "platform/window.h"

namespace {

std::mutex g_lock;
std::deque<int> g_script;
std::vector<platform::ShownMessageBox> g_shown;

struct Buttons {
    int ids[3];
    const char* texts[3];
    int count;
    int escapeAnswer;
};

Buttons ButtonsOf(UINT type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL}, {"OK", "Cancel"}, 2, IDCANCEL};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}, 3, IDCANCEL};
    case MB_YESNO: return {{IDYES, IDNO}, {"Yes", "No"}, 2, IDNO};
    default: return {{IDOK}, {"OK"}, 1, IDOK};
    }
}

// 0 when SDL could not show the box.
int ShowOnDisplay(const char* text, const char* caption, UINT type, const Buttons& buttons)
{
    SDL_MessageBoxButtonData data[3]{};
    for (int i = 0; i < buttons.count; ++i) {
        data[i].buttonid = buttons.ids[i];
        data[i].text = buttons.texts[i];
        if (i == 0)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons.ids[i] == buttons.escapeAnswer)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    const UINT icon = type & 0xF0;
    SDL_MessageBoxData box{};
    box.flags = icon == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
                : icon == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                         : SDL_MESSAGEBOX_INFORMATION;
    box.title = caption;
    box.message = text;
    box.numbuttons = buttons.count;
    box.buttons = data;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return 0;
    return pressed < 0 ? buttons.escapeAnswer : pressed;
}

}  // namespace

int MessageBox(HWND, const char* text, const char* caption, UINT type)
{
    text = text ? text : "";
    caption = caption ? caption : "";
    Trace("Message box \"%s\": %s\n", caption, text);
    const Buttons buttons = ButtonsOf(type);
    int answer = platform::IsHeadless() ? 0 : ShowOnDisplay(text, caption, type, buttons);
    std::lock_guard<std::mutex> hold(g_lock);
    if (answer == 0) {
        answer = buttons.ids[0];
        if (!g_script.empty()) {
            answer = g_script.front();
            g_script.pop_front();
        }
    }
    g_shown.push_back({text, caption, type, answer});
    return answer;
}

namespace platform {

void ScriptMessageBoxAnswers(std::vector<int> answers)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_script.assign(answers.begin(), answers.end());
}

std::vector<ShownMessageBox> TakeShownMessageBoxes()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return std::exchange(g_shown, {});
}

}  // namespace platform
