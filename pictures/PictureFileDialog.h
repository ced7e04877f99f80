#pragma once
// The open-file chooser of the custom pictures. In a window the desktop's chooser is used
// when it can be shown; otherwise, and always in full screen, the game's own chooser: a modal
// list of folders and picture files over the current screen, drawn with the game's GUI,
// starting in the player's pictures folder.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/GuiMgr.h"
#include "platform/file_chooser.h"

class CDirSurf;
class CFramework;

class CPictureFileDialog {
public:
    static constexpr const char* kTitle = "Select a Picture File to Add";
    // True when a file was chosen; its full path is then in pictures::g_szPictureFileName.
    static bool Show();
    // The title, filter and starting folder the choosers get.
    static platform::FileChooserRequest Request();
};

// The game's own chooser. Its list logic works without a display; RunModal shows it.
class CPictureChooser {
public:
    struct Entry {
        std::string name;
        bool folder;  // ".." is the folder above
    };
    static constexpr int kRows = 13;
    static constexpr int kPanelLeft = 100, kPanelTop = 50, kPanelRight = 700, kPanelBottom = 550;
    static constexpr int kListLeft = 124, kListTop = 132, kListRight = 676, kRowHeight = 26;

    explicit CPictureChooser(const platform::FileChooserRequest& request);
    ~CPictureChooser();

    // Lists a folder: ".." unless it is the root, its folders, then its files that match a
    // pattern (letter case aside), each group by name. False when it cannot be read.
    bool Open(const std::string& folder);
    const std::string& Folder() const { return m_folder; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    int Selected() const { return m_selected; }
    bool Done() const { return m_done; }
    const std::optional<std::string>& Result() const { return m_result; }

    // Keys: Up, Down, Page Up, Page Down, Home, End; Enter opens a folder or takes a file;
    // Backspace goes up; Esc cancels. A letter selects the next entry that begins with it.
    void OnKey(int virtualKey);
    void OnChar(char letter);
    // A click on a row selects it; a click on the selected row opens it.
    void OnClick(int x, int y);
    void Accept();
    void Cancel();

    // The panel over whatever the surface shows.
    void Draw(CDirSurf& surface) const;
    // Darkens the current screen and makes the OK and Cancel buttons; then each Present
    // draws the panel and the buttons onto the back page and shows it.
    void Begin(CFramework& root);
    void Present(CFramework& root);
    // Shows the chooser over the current screen on the main window's queue until it is done.
    std::optional<std::string> RunModal(CFramework& root);
    // Called each time the modal chooser has shown itself and waits for input: a scripted
    // player gives its keys and clicks there. Empty for none.
    static void SetShownHook(std::function<void()> hook);

private:
    void Select(int index);
    void OpenSelected();
    bool Matches(const std::string& name) const;

    platform::FileChooserRequest m_request;
    std::string m_folder;
    std::vector<Entry> m_entries;
    int m_selected = 0;
    int m_top = 0;
    bool m_done = false;
    std::optional<std::string> m_result;
    CGuiMgr m_Buttons;
};
