#include "pictures/PictureFileDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/GameState.h"
#include "gui/GuiImageControls.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "pictures/CustomPictureImport.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/timer.h"
#include "sprites/EffectsList.h"

namespace {

// The game's palette.
constexpr COLORREF kCream = RGB(0xFF, 0xF4, 0xDC);
constexpr COLORREF kSand = RGB(0xF2, 0xD7, 0xA0);
constexpr COLORREF kTeal = RGB(0x1F, 0x6F, 0x78);
constexpr COLORREF kNavy = RGB(0x23, 0x3D, 0x4D);
constexpr COLORREF kInk = RGB(0x3A, 0x2E, 0x28);
constexpr COLORREF kBrick = RGB(0xC8, 0x43, 0x2B);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

constexpr const char* kPatterns[] = {"jpg", "jp2", "png", "pcx", "gif", "bmp", "tga"};
constexpr int kButtonY = 515;

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which bytes above 127 have where char is signed.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives the form m_folder is kept in, so an entry name can simply be appended. An empty folder
// becomes "/", and "/" stays as it is.
std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// Callers pass right and bottom as the first pixel outside, so neighbouring rows can share an edge
// value.
void Fill(CDirSurf& surface, int left, int top, int right, int bottom, COLORREF colour)
{
    const RECT rect{left, top, right, bottom};
    surface.FillRect(&rect, platform::ColorTo565(colour));
}

// Leaves its font and colour selected in the DC, so the caller has to put the earlier font back
// before deleting this one.
void Text(HDC dc, HFONT font, const std::string& text, RECT rect, COLORREF colour, UINT format)
{
    SelectObject(dc, font);
    SetTextColor(dc, colour);
    DrawTextA(dc, text.c_str(), -1, &rect, format | DT_SINGLELINE | DT_VCENTER);
}

}  // namespace

// Builds the one request that all the choosers share. The seven extensions become fourteen
// patterns, such as "*.jpg" followed by "*.JPG".
platform::FileChooserRequest CPictureFileDialog::Request()
{
    platform::FileChooserRequest request;
    request.title = kTitle;
    request.filterName = "Picture Files";
    // Linux names keep their letter case: both cases of every extension.
    for (const char* extension : kPatterns) {
        request.patterns.push_back(std::string("*.") + extension);
        std::string upper = std::string("*.") + extension;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        request.patterns.push_back(upper);
    }
    request.startFolder = platform::UserPicturesFolder();
    return request;
}

bool CPictureFileDialog::Show()
{
    // Emptied first, so a cancelled or failed choice does not leave the path of an earlier one
    // behind.
    pictures::g_szPictureFileName[0] = '\0';
    const platform::FileChooserRequest request = Request();
    std::optional<std::string> chosen;
    CFramework* root = g_ScreenServices.framework;
    const bool windowed = root && root->IsValid() && root->IsWindowed();
    // A scripted answer replaces both choosers, so nothing is drawn and no messages are taken from
    // the queue.
    if (auto scripted = platform::TakeScriptedFileChoice(request)) {
        chosen = *scripted;
    } else {
        // The screen is redrawn first, so the chooser comes up over the current picture.
        SendMessage(g_hMainWnd, WM_COMMAND, CMD_PREPAREGDI, 0);
        std::string path;
        // Unavailable covers both a chooser that was not allowed, as in full screen, and one that
        // could not be shown. Only that result leads to the game's own chooser; cancelling on the
        // desktop must not bring up a second one.
        const platform::FileChoice desktop = windowed && platform::DesktopFileChooserAvailable()
                                                 ? platform::ChooseFileWithDesktop(request, path)
                                                 : platform::FileChoice::Unavailable;
        if (desktop == platform::FileChoice::Chosen)
            chosen = path;
        else if (desktop == platform::FileChoice::Unavailable && root && FrameworkReadyToDraw(root))
            chosen = CPictureChooser(request).RunModal(*root);
    }
    // A path that does not fit with its terminating zero is refused, not cut, since a shortened
    // path would name another file or none.
    if (!chosen || chosen->empty() || chosen->size() >= pictures::kPictureFileNameLength)
        return false;
    std::snprintf(pictures::g_szPictureFileName, pictures::kPictureFileNameLength, "%s", chosen->c_str());
    return true;
}

// ---------------------------------------------------------------------------------------------
// The game's own chooser

CPictureChooser::CPictureChooser(const platform::FileChooserRequest& request) : m_request(request)
{
    // If the root cannot be listed either, the list stays empty. The methods that index the list
    // therefore test for that first.
    if (!Open(request.startFolder))
        Open("/");
}

// Covers a caller that used Begin and Present directly; RunModal has already cleared the buttons
// when it returns.
CPictureChooser::~CPictureChooser() { m_Buttons.Clear(); }

// Compares the end of the name with the pattern after its star. "*.jpg" gives ".jpg", so "Cat.JPG"
// matches once both are in lower case. The name has to be longer than the tail, so a bare ".jpg"
// does not match.
bool CPictureChooser::Matches(const std::string& name) const
{
    const std::string lower = Lower(name);
    for (const std::string& pattern : m_request.patterns) {
        const std::string tail = Lower(pattern.substr(pattern.rfind('*') == 0 ? 1 : 0));
        if (lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    }
    return false;
}

// Collects into local lists and replaces the members only at the end, so a folder that fails to
// open leaves the current list and selection as they were.
bool CPictureChooser::Open(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The error code keeps failures from throwing. With this option a folder closed to the player
    // counts as empty and is not an error, so it still opens and offers the way back up.
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
        return false;
    std::vector<Entry> folders, files;
    // A read error halfway ends the scan, and the entries found so far are kept.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::string name = it->path().filename().string();
        // Names that begin with a dot are hidden files by Unix custom.
        if (name.empty() || name[0] == '.')
            continue;
        // Has its own error code, so an entry whose kind cannot be read is left out without ending
        // the scan. Both tests follow links, so a link to a folder is listed as a folder.
        std::error_code kind;
        if (it->is_directory(kind))
            folders.push_back({name, true});
        else if (it->is_regular_file(kind) && Matches(name))
            files.push_back({name, false});
    }
    // Letter case decides only between names that are otherwise equal, which gives "Cat" and "cat"
    // a fixed order.
    const auto byName = [](const Entry& a, const Entry& b) {
        const std::string la = Lower(a.name), lb = Lower(b.name);
        return la != lb ? la < lb : a.name < b.name;
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // Normalising removes "." and ".." steps, so "/home/a/../b" becomes "/home/b/". OpenSelected
    // relies on this form when it works out the folder above.
    m_folder = WithSlash(fs::path(folder).lexically_normal().string());
    m_entries.clear();
    // Has to be the first entry, because Backspace looks for it at index 0.
    if (m_folder != "/")
        m_entries.push_back({"..", true});
    m_entries.insert(m_entries.end(), folders.begin(), folders.end());
    m_entries.insert(m_entries.end(), files.begin(), files.end());
    m_selected = 0;
    m_top = 0;
    return true;
}

// Takes indexes outside the list and clamps them, so callers can add or subtract a page without
// checks. It then scrolls just far enough: with 13 rows and m_top 0, selecting entry 13 sets m_top
// to 1 and shows entries 1 to 13.
void CPictureChooser::Select(int index)
{
    if (m_entries.empty())
        return;
    m_selected = std::clamp(index, 0, static_cast<int>(m_entries.size()) - 1);
    if (m_selected < m_top)
        m_top = m_selected;
    if (m_selected >= m_top + kRows)
        m_top = m_selected - kRows + 1;
}

void CPictureChooser::OpenSelected()
{
    if (m_entries.empty())
        return;
    // A copy, because Open replaces m_entries while the name is still in use.
    const Entry entry = m_entries[static_cast<std::size_t>(m_selected)];
    if (!entry.folder) {
        m_result = m_folder + entry.name;
        m_done = true;
        return;
    }
    if (entry.name == "..") {
        // The folder ends in a slash, so the first parent_path only removes that. "/home/pics/"
        // becomes "/home/pics" and then "/home", and the name left behind is "pics".
        const std::string above = std::filesystem::path(m_folder).parent_path().parent_path().string();
        const std::string left = std::filesystem::path(m_folder).parent_path().filename().string();
        if (Open(above.empty() ? "/" : above)) {
            // The folder just left stays selected, so stepping back and forth keeps the place.
            for (std::size_t i = 0; i < m_entries.size(); ++i)
                if (m_entries[i].folder && m_entries[i].name == left)
                    Select(static_cast<int>(i));
        }
        return;
    }
    // When this fails the list simply stays in the current folder.
    Open(m_folder + entry.name);
}

// Does the same as Enter, so OK on a folder opens it and keeps the chooser up.
void CPictureChooser::Accept() { OpenSelected(); }

// An empty result together with m_done is how RunModal reports that nothing was chosen.
void CPictureChooser::Cancel()
{
    m_result.reset();
    m_done = true;
}

void CPictureChooser::OnKey(int key)
{
    switch (key) {
    case VK_UP: Select(m_selected - 1); break;
    case VK_DOWN: Select(m_selected + 1); break;
    case VK_PRIOR: Select(m_selected - kRows); break;
    case VK_NEXT: Select(m_selected + kRows); break;
    case VK_HOME: Select(0); break;
    case VK_END: Select(static_cast<int>(m_entries.size()) - 1); break;
    case VK_RETURN: OpenSelected(); break;
    case VK_BACK:
        // The root has no "..", so Backspace does nothing there. Going through OpenSelected also
        // selects the folder just left.
        if (!m_entries.empty() && m_entries[0].name == "..") {
            Select(0);
            OpenSelected();
        }
        break;
    case VK_ESCAPE: Cancel(); break;
    default: break;
    }
}

void CPictureChooser::OnChar(char letter)
{
    // Key presses such as Enter and Backspace also arrive here as characters. They are dropped,
    // since OnKey has handled them.
    if (!std::isalnum(static_cast<unsigned char>(letter)) || m_entries.empty())
        return;
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const int count = static_cast<int>(m_entries.size());
    // Starts after the selection and wraps round, so repeating a letter steps through its matches.
    // With 5 entries and entry 3 selected the order is 4, 0, 1, 2, 3. Names are never empty here,
    // so reading the first letter is valid.
    for (int step = 1; step <= count; ++step) {
        const int i = (m_selected + step) % count;
        const std::string& name = m_entries[static_cast<std::size_t>(i)].name;
        if (std::tolower(static_cast<unsigned char>(name[0])) == wanted) {
            Select(i);
            return;
        }
    }
}

void CPictureChooser::OnClick(int x, int y)
{
    if (x < kListLeft || x >= kListRight || y < kListTop || y >= kListTop + kRows * kRowHeight)
        return;
    // With the list top at 132 and rows of 26, a click at y 200 gives 68 / 26 = 2, the third
    // visible row.
    const int index = m_top + (y - kListTop) / kRowHeight;
    if (index >= static_cast<int>(m_entries.size()))
        return;
    // No time limit applies between the clicks. The first entry of a newly opened folder is
    // already selected, so one click opens it.
    if (index == m_selected)
        OpenSelected();
    else
        Select(index);
}

// Changes nothing in the chooser. The fills come first and the text last, because the text has to
// lie over the row colours.
void CPictureChooser::Draw(CDirSurf& surface) const
{
    Fill(surface, kPanelLeft + 6, kPanelTop + 6, kPanelRight + 6, kPanelBottom + 6, RGB(0x18, 0x14, 0x12));
    Fill(surface, kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, kBrick);
    Fill(surface, kPanelLeft + 4, kPanelTop + 4, kPanelRight - 4, kPanelBottom - 4, kCream);
    Fill(surface, kPanelLeft + 4, kPanelTop + 4, kPanelRight - 4, kPanelTop + 50, kTeal);
    Fill(surface, kListLeft - 2, kListTop - 2, kListRight + 2, kListTop + kRows * kRowHeight + 2, kSand);
    Fill(surface, kListLeft, kListTop, kListRight, kListTop + kRows * kRowHeight, kWhite);
    // The stripes follow the visible row and not the entry, so they stand still while the list
    // scrolls.
    for (int row = 0; row < kRows; ++row) {
        const int index = m_top + row;
        const int top = kListTop + row * kRowHeight;
        if (index == m_selected && index < static_cast<int>(m_entries.size()))
            Fill(surface, kListLeft, top, kListRight, top + kRowHeight, kTeal);
        else if (row % 2 == 1)
            Fill(surface, kListLeft, top, kListRight, top + kRowHeight, RGB(0xFB, 0xEB, 0xC8));
    }
    // A scroll bar when the list is longer than the rows.
    const int count = static_cast<int>(m_entries.size());
    if (count > kRows) {
        const int height = kRows * kRowHeight;
        // The thumb's share of the bar is the share of entries in view, but at least 20 pixels.
        // With 26 entries the bar is 338 high and the thumb 169. At the last m_top, 13, it starts
        // at 132 + 169 = 301 and ends at 470, exactly the list's bottom.
        const int thumb = std::max(20, height * kRows / count);
        const int top = kListTop + (height - thumb) * m_top / (count - kRows);
        Fill(surface, kListRight - 10, kListTop, kListRight, kListTop + height, kSand);
        Fill(surface, kListRight - 9, top, kListRight - 1, top + thumb, kNavy);
    }
    // Folder marks: a small tab and body in the list's colours.
    for (int row = 0; row < kRows && m_top + row < count; ++row) {
        const Entry& entry = m_entries[static_cast<std::size_t>(m_top + row)];
        const int top = kListTop + row * kRowHeight;
        const bool selected = m_top + row == m_selected;
        if (entry.folder) {
            const COLORREF mark = selected ? kSand : RGB(0xF6, 0xC4, 0x45);
            Fill(surface, kListLeft + 8, top + 7, kListLeft + 16, top + 10, mark);
            Fill(surface, kListLeft + 8, top + 9, kListLeft + 26, top + 20, mark);
        } else {
            const COLORREF mark = selected ? kCream : RGB(0x8E, 0xC5, 0xE8);
            Fill(surface, kListLeft + 10, top + 6, kListLeft + 24, top + 21, mark);
            Fill(surface, kListLeft + 12, top + 14, kListLeft + 22, top + 19, selected ? kTeal : RGB(0x5B, 0xA3, 0x5B));
        }
    }

    HDC dc = surface.GetDC();
    // Without a DC the panel appears with its colours and marks but no text.
    if (!dc)
        return;
    HFONT title = CreateFontA(24, FW_BOLD, "Comic Sans MS");
    HFONT body = CreateFontA(16, FW_BOLD, "Arial");
    HFONT previous = SelectObject(dc, body);
    SetBkMode(dc, TRANSPARENT);
    Text(dc, title, m_request.title, {kPanelLeft + 4, kPanelTop + 4, kPanelRight - 4, kPanelTop + 50}, kWhite, DT_CENTER);
    Text(dc, body, "Look in:  " + m_folder, {kListLeft, kPanelTop + 56, kListRight, kListTop - 6}, kInk, DT_LEFT);
    for (int row = 0; row < kRows && m_top + row < count; ++row) {
        const Entry& entry = m_entries[static_cast<std::size_t>(m_top + row)];
        const int top = kListTop + row * kRowHeight;
        // Only the label changes; the entry keeps the name "..", which OpenSelected tests.
        const std::string label = entry.name == ".." ? "Up one folder" : entry.name;
        Text(dc, body, label, {kListLeft + 36, top, kListRight - 14, top + kRowHeight},
             m_top + row == m_selected ? kWhite : kInk, DT_LEFT);
    }
    // Subfolders count as content, so the message appears only when there is nothing to open but
    // the way up.
    if (m_entries.empty() || (count == 1 && m_entries[0].name == ".."))
        Text(dc, body, "No picture files in this folder", {kListLeft, kListTop + 3 * kRowHeight, kListRight,
                                                             kListTop + 4 * kRowHeight}, kInk, DT_CENTER);
    Text(dc, body, "Enter or click twice: open    Backspace: up    Esc: cancel",
         {kListLeft, kListTop + kRows * kRowHeight + 4, kListRight, kListTop + kRows * kRowHeight + 30}, kInk, DT_LEFT);
    // A font must not be deleted while it is selected in a DC.
    SelectObject(dc, previous);
    DeleteObject(title);
    DeleteObject(body);
    surface.ReleaseDC(dc);
}

// Darkening is done once here and not in Present, which would apply it again on each pass.
void CPictureChooser::Begin(CFramework& root)
{
    // The current screen stays visible, darkened, behind the panel.
    root.m_pDisplayPages->BackPage()->Surface()->Darken(50, nullptr);
    m_Buttons.Clear();
    m_Buttons.Init(g_hMainWnd, nullptr);
    for (const auto& [set, command, x] : {std::tuple{"GAME_BUTTONS_OK", CMD_OK, 500}, {"GAME_BUTTONS_CANCEL", CMD_CANCEL, 620}}) {
        auto* button = new CGuiImageButton;
        // A button that fails either step is deleted here. The chooser stays usable without it,
        // since Enter and Esc do the same work.
        if (!button->CreateFromName(0, x, kButtonY, command, &root, set, 0, GUI_HOVER_ENABLED) || !m_Buttons.Add(button, true))
            delete button;
    }
}

// The order is the stacking order: panel, buttons, then effects on top.
void CPictureChooser::Present(CFramework& root)
{
    CDisplayPages& pages = *root.m_pDisplayPages;
    CDirSurf* back = pages.BackPage()->Surface();
    Draw(*back);
    m_Buttons.Update();
    m_Buttons.Draw(true);
    root.m_pEffectsList->DrawAll(back, nullptr, 0);
    pages.Present();
}

std::optional<std::string> CPictureChooser::RunModal(CFramework& root)
{
    Begin(root);
    // Commands and closes that arrive meanwhile wait until the chooser is gone.
    std::vector<MSG> held;
    bool quit = false;
    int quitCode = 0;
    while (!m_done) {
        MSG msg;
        while (!m_done && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const int x = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(msg.lParam)));
            const int y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(msg.lParam)));
            switch (msg.message) {
            case WM_QUIT:
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                Cancel();
                break;
            case WM_CLOSE:
                held.push_back(msg);
                Cancel();
                break;
            case WM_KEYDOWN:
                TranslateMessage(&msg);
                OnKey(static_cast<int>(msg.wParam));
                break;
            case WM_CHAR:
                OnChar(static_cast<char>(msg.wParam));
                break;
            case WM_MOUSEMOVE:
                m_Buttons.OnMouseMove(static_cast<std::uint32_t>(msg.wParam), x, y);
                break;
            case WM_LBUTTONDOWN:
                if (!m_Buttons.OnLButtonDown(static_cast<std::uint32_t>(msg.wParam), x, y))
                    OnClick(x, y);
                break;
            case WM_LBUTTONUP:
                m_Buttons.OnLButtonUp(static_cast<std::uint32_t>(msg.wParam), x, y);
                break;
            case WM_COMMAND:
                if (LOWORD(msg.wParam) == CMD_OK)
                    Accept();
                else if (LOWORD(msg.wParam) == CMD_CANCEL)
                    Cancel();
                else
                    held.push_back(msg);
                break;
            default:
                DispatchMessage(&msg);
                break;
            }
        }
        if (m_done)
            break;
        Present(root);
        platform::WaitInModalLoop(15);
    }
    m_Buttons.Clear();
    for (const MSG& msg : held)
        PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    if (quit)
        PostQuitMessage(quitCode);
    return m_result;
}
