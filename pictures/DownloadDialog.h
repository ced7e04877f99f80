#pragma once
// DOWNLOAD: fetches new car pictures from the picture service into the picture database. It
// asks first (unless the player chose always or never), asks the service for the pictures
// newer than the last download, then fetches each listed picture by HTTP GET and appends it.
// Offered at most once per program run.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "screens/DialogScreen.h"
#include "screens/ScreenUtil.h"

class CDialogCheckBox;
class CTolHTTPPost;
class CTolServerPost;

// The download was offered in this program run.
extern bool g_bDownloadOffered;

constexpr int CMD_DOWNLOAD_ALWAYSOFF = 42195;
constexpr int CMD_DOWNLOAD_ALWAYSON = 42196;
constexpr int CMD_DOWNLOAD_NEVEROFF = 42197;
constexpr int CMD_DOWNLOAD_NEVERON = 42198;

namespace pictures {

constexpr std::size_t kMaxListedPictures = 99;
constexpr std::size_t kPictureAnswerBytes = 102400;  // the largest picture taken
constexpr const char* kPictureListPath = "/TolBKImageServlet/TolBKImageServlet";

struct DownloadItem {
    std::string host;  // "name[:port]"
    std::string path;  // behind the host's "/"
};

// The items of a list answer ("retval=ok&get=host/path&..."), at most 99; false when the
// answer is no list. Items whose host or path is unsafe, empty or has no digit are left out.
bool ParseDownloadList(std::string_view answer, std::vector<DownloadItem>& items);
// Letters, digits, dots and hyphens, with an optional ":port".
bool IsSafeDownloadHost(std::string_view host);
// No "..", "?", "#", "@" or control characters.
bool IsSafeDownloadPath(std::string_view path);
// The width and height that a PNG, JPEG or JPEG 2000 file's header gives; false when the
// header cannot be read.
bool ReadPictureSize(const std::uint8_t* bytes, std::size_t size, int format, int& width, int& height);

}  // namespace pictures

class CDownloadDialog : public CDialogScreen {
public:
    enum Phase { kAsk = 1, kList = 2, kFetch = 3, kFailed = 4, kDone = 5 };
    static constexpr int kListTimeOutSeconds = 180;
    static constexpr int kListTries = 3;
    static constexpr int kSecondsBetweenListTries = 10;
    static constexpr int kPictureTimeOutSeconds = 60;
    static constexpr std::uint32_t kFetchDeadlineMs = 60000;
    static constexpr int kMaxFailedTries = 6;
    static constexpr std::uint32_t kShowCountMs = 1500;

    CDownloadDialog();
    ~CDownloadDialog() override;

    bool Enter(int id, int p1, int p2, int flags) override;
    void Exit() override;
    bool Frame() override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool Redraw(bool noPresent) override;
    int BuildControls() override;
    bool DrawDialog(bool redraw) override;

    int Phase() const { return m_nPhase; }
    int Downloaded() const { return m_nDownloaded; }
    int Listed() const { return static_cast<int>(m_Items.size()); }

private:
    void StartList();
    void ListStep();
    void TakeList();
    void DownloadStep();
    bool StartItem();
    void ItemFailed();
    void EndFetch();
    void StorePicture(const std::string& name, const std::string& bytes);
    void Fail();
    void ChangeBox(const char* setName, int frame);
    void SetPhase(int phase);
    void DrawCount(int count);
    void StopList();
    void StopPicture();

    CDialogCheckBox* m_pAlwaysBox = nullptr;
    CDialogCheckBox* m_pNeverBox = nullptr;
    int m_nPhase = kDone;
    int m_nItem = 0;        // the list item being fetched
    int m_nDownloaded = 0;  // pictures that arrived
    bool m_bSkipped = false;  // an item was given up after its tries
    WorkingAnimation m_Working;
    std::uint32_t m_nPhaseTime = 0;
    int m_nFailedTries = 0;
    std::int64_t m_nListTime = 0;  // seconds since 1601
    bool m_bDone = false;

    std::unique_ptr<CTolServerPost> m_pListPost;
    std::uint32_t m_nListHandle = 0;
    std::vector<char> m_ListAnswer;
    // Polled every frame; only a 200 answer is a picture, taken by its byte count (NULs and all).
    std::unique_ptr<CTolHTTPPost> m_pPicture;
    std::vector<char> m_PictureAnswer;
    std::vector<pictures::DownloadItem> m_Items;
};
