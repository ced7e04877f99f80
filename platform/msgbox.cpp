/*
 * Shows a Win32-style message box through SDL and returns the id of the chosen button. When
 * headless, or when SDL fails to show the box, the answer comes from a queue of scripted ids, else
 * from the box's first button. Each finished call is recorded with its answer until the record is
 * taken. One mutex guards both the queue and the record.
 */
#include "platform/msgbox.h"

#include <SDL.h>

#include <algorithm>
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
    // Returned when the box closes without a button being pressed; its button also answers Esc.
    int escapeAnswer;
};

// The low four bits of type choose the button set, and an unlisted value gets a lone OK. The first
// id doubles as the Return default and as the unscripted answer.
Buttons ButtonsOf(UINT type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL}, {"OK", "Cancel"}, 2, IDCANCEL};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}, 3, IDCANCEL};
    case MB_YESNO: return {{IDYES, IDNO}, {"Yes", "No"}, 2, IDNO};
    default: return {{IDOK}, {"OK"}, 1, IDOK};
    }
}

// Characters per line for the desktop's box: narrow enough to fit the screen with room to
// spare, counting about 8 pixels a character.
int LineLengthForScreen()
{
    SDL_DisplayMode mode;
    const int width = SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w : 800;
    // A 640 pixel wide desktop gives (640 - 160) / 8 = 60; the 800 fallback gives 80, cut to 72.
    return std::clamp((width - 160) / 8, 24, 72);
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
    // Must stay alive until SDL_ShowMessageBox returns, because box.message points into it.
    const std::string wrapped = platform::WrapMessageText(text, LineLengthForScreen());
    box.message = wrapped.c_str();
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
    // Locked only after the box has closed, so an open box does not hold up other threads that
    // need the queue or the record.
    std::lock_guard<std::mutex> hold(g_lock);
    if (answer == 0) {
        answer = buttons.ids[0];
        if (!g_script.empty()) {
            // Used as given, without checking that this box has such a button.
            answer = g_script.front();
            g_script.pop_front();
        }
    }
    g_shown.push_back({text, caption, type, answer});
    return answer;
}

namespace platform {

// Breaks at blanks and keeps existing newlines. With maxChars 11, "hello brave world" becomes
// "hello brave" and "world": 5 + 1 + 5 fits, 11 + 1 + 5 does not.
std::string WrapMessageText(const std::string& text, int maxChars)
{
    const std::size_t width = static_cast<std::size_t>(std::max(maxChars, 1));
    std::string out;
    std::size_t lineStart = 0;  // in `out`
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n') {
            out += '\n';
            lineStart = out.size();
            ++at;
            continue;
        }
        if (text[at] == ' ') {
            // Blanks between words; dropped where a line breaks.
            const std::size_t wordStart = text.find_first_not_of(' ', at);
            // Blanks before a newline or the end of the text are dropped, so they never cause a
            // break.
            if (wordStart == std::string::npos || text[wordStart] == '\n') {
                at = wordStart == std::string::npos ? text.size() : wordStart;
                continue;
            }
            const std::size_t wordEnd = std::min(text.find_first_of(" \n", wordStart), text.size());
            const std::size_t wordLength = wordEnd - wordStart;
            const std::size_t lineLength = out.size() - lineStart;
            if (lineLength > 0 && lineLength + (wordStart - at) + wordLength > width) {
                out += '\n';
                lineStart = out.size();
            } else if (lineLength > 0) {
                out.append(text, at, wordStart - at);
            }
            // At the start of a line neither branch ran, so leading blanks vanish too.
            at = wordStart;
            continue;
        }
        const std::size_t wordEnd = std::min(text.find_first_of(" \n", at), text.size());
        for (; at < wordEnd; ++at) {
            // Only a word longer than a whole line gets split here.
            if (out.size() - lineStart >= width) {
                out += '\n';
                lineStart = out.size();
            }
            out += text[at];
        }
    }
    return out;
}

void ScriptMessageBoxAnswers(std::vector<int> answers)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Replaces answers left over from an earlier script; an empty vector clears the queue.
    g_script.assign(answers.begin(), answers.end());
}

std::vector<ShownMessageBox> TakeShownMessageBoxes()
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Empties the record, so the next call returns only boxes answered since.
    return std::exchange(g_shown, {});
}

}  // namespace platform
