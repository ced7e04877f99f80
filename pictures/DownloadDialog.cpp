/*
 * Drives the picture download as a phase machine advanced by Frame: question, list request,
 * picture fetch, then a closing or failure phase. ListStep posts the request and polls it on later
 * frames, TakeList parses the answer into m_Items, and DownloadStep then fetches the items in
 * order, m_nItem being the position in the list. The answer buffers belong to the dialog and must
 * outlive the posts that write into them. StorePicture checks the header of an arrived picture
 * before it goes into g_PictureDatabase, and EndFetch writes the index and decides whether the
 * last download time moves on.
 */
#include "pictures/DownloadDialog.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/AppGlobals.h"
#include "app/Codec.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/Settings.h"
#include "app/StateMgr.h"
#include "gui/GuiImageControls.h"
#include "net/TolHTTPPost.h"
#include "net/TolServerPost.h"
#include "pictures/CustomPictureImport.h"
#include "pictures/PictureDatabase.h"
#include "platform/filetime.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "screens/MessageBox.h"
#include "screens/NetDialogs.h"
#include "sprites/ImageSetMgr.h"

bool g_bDownloadOffered = false;

namespace pictures {

namespace {

// Ends a path in the list answer. The cast makes bytes from 0x80 up compare as large values, so
// they stay in the path, while NUL, control characters and space end it.
bool IsTerminator(char c) { return c == '&' || static_cast<unsigned char>(c) <= ' ' || c == 0x7F; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool HasDigit(std::string_view text) { return text.find_first_of("0123456789") != std::string_view::npos; }

// The caller must have checked that the bytes are there; at most four fit the result. The bytes 00
// 00 01 20 give 0x120 = 288.
std::uint32_t BigEndian(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

bool PngSize(const std::uint8_t* b, std::size_t n, int& width, int& height)
{
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of type "IHDR",
    // then 4 each of width and height.
    if (n < 24 || std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0)
        return false;
    // Dropping the top bit keeps the value from turning negative in an int.
    width = static_cast<int>(BigEndian(b + 16, 4) & 0x7FFFFFFF);
    height = static_cast<int>(BigEndian(b + 20, 4) & 0x7FFFFFFF);
    return true;
}

// Walks the marker segments from behind the start marker until a frame header gives the size.
// Broken or cut-off data ends the walk with false.
bool JpegSize(const std::uint8_t* b, std::size_t n, int& width, int& height)
{
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    std::size_t i = 2;
    while (i + 4 <= n) {
        if (b[i] != 0xFF)
            return false;
        const std::uint8_t marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone with no length field, so only their two bytes are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const std::size_t length = BigEndian(b + i + 2, 2);
        // 0xC4, 0xC8 and 0xCC lie within the frame header range but do not start a frame, so their
        // bytes must not be read as a size.
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            // A length of 7 covers the length field (2), the precision (1), the height (2) and the
            // width (2). The last byte read is b[i + 8], hence i + 9.
            if (length < 7 || i + 9 > n)
                return false;
            height = static_cast<int>(BigEndian(b + i + 5, 2));
            width = static_cast<int>(BigEndian(b + i + 7, 2));
            return true;
        }
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2)
            return false;
        // The two marker bytes are not part of the length: a segment at 2 with length 16 is
        // followed by the next marker at 20.
        i += 2 + length;
    }
    return false;
}

// A .jp2 file: boxes of 32-bit length and type; the image header box sits in the header box.
bool Jp2Size(const std::uint8_t* b, std::size_t n, int& width, int& height)
{
    std::size_t i = 0, end = n;
    while (i + 8 <= end) {
        std::size_t length = BigEndian(b + i, 4);
        std::size_t header = 8;
        // Length 1 means that a 64-bit length follows the type, making the header 16 bytes. Only
        // lengths whose upper half is zero are taken.
        if (length == 1) {
            if (i + 16 > end || BigEndian(b + i + 8, 4) != 0)
                return false;
            length = BigEndian(b + i + 12, 4);
            header = 16;
        } else if (length == 0) {
            // Length 0 means that the box runs to the end of the data.
            length = end - i;
        }
        // A box at least as long as its header moves the walk forward, and one that ends within
        // its parent keeps the reads below inside the buffer.
        if (length < header || length > end - i)
            return false;
        if (std::memcmp(b + i + 4, "jp2h", 4) == 0) {
            // Narrowing the end confines the rest of the walk to this box; if no image header
            // turns up inside it, the result is false.
            end = i + length;  // look inside it
            i += header;
            continue;
        }
        if (std::memcmp(b + i + 4, "ihdr", 4) == 0) {
            if (length < header + 8)
                return false;
            // The height comes before the width in this box, the reverse of PNG.
            height = static_cast<int>(BigEndian(b + i + header, 4) & 0x7FFFFFFF);
            width = static_cast<int>(BigEndian(b + i + header + 4, 4) & 0x7FFFFFFF);
            return true;
        }
        i += length;
    }
    return false;
}

}  // namespace

bool IsSafeDownloadHost(std::string_view host)
{
    const std::size_t colon = host.find(':');
    // Without a colon the length is npos, and substr then gives the whole host. A second colon
    // lands in the port text and fails its digit test.
    const std::string_view name = host.substr(0, colon);
    if (name.empty())
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            return false;
    if (colon == std::string_view::npos)
        return true;
    const std::string_view port = host.substr(colon + 1);
    // At most five digits keep the value at 99999 or below, so the sum cannot overflow; the range
    // test at the end then refuses 0 and 65536 upwards.
    if (port.empty() || port.size() > 5)
        return false;
    int value = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

bool IsSafeDownloadPath(std::string_view path)
{
    // Two dots are refused anywhere, even inside a name such as "a..1.png". An empty path passes
    // here; ParseDownloadList tests for that itself.
    if (path.find("..") != std::string_view::npos)
        return false;
    for (char c : path)
        if (c == '?' || c == '#' || c == '@' || static_cast<unsigned char>(c) < ' ' || c == 0x7F)
            return false;
    return true;
}

// In "retval=ok&get=host/pics/12.jpg&" the scan finds "get=" at 10, the host from 14 to the slash
// at 18, and the path from 19 up to the "&" at 30. "retval=ok&" alone is a valid list without
// items, which is not a failure.
bool ParseDownloadList(std::string_view answer, std::vector<DownloadItem>& items)
{
    items.clear();
    // The size test comes first because strncasecmp reads nine characters and a string_view need
    // not end in NUL. The tenth character is the separator, skipped without a look at it.
    if (answer.size() < 10 || strncasecmp(answer.data(), "retval=ok", 9) != 0)
        return false;
    const std::size_t n = answer.size();
    std::size_t pos = 10;
    while (pos + 5 < n && items.size() < kMaxListedPictures) {
        if (answer.compare(pos, 4, "get=") != 0) {
            ++pos;
            continue;
        }
        pos += 4;
        while (pos < n && IsBlank(answer[pos]))
            ++pos;
        const std::size_t slash = answer.find('/', pos);
        // With no slash left no further item can be complete; those already found are kept.
        if (slash == std::string_view::npos)
            break;
        std::size_t end = slash + 1;
        while (end < n && !IsTerminator(answer[end]))
            ++end;
        const std::string_view host = answer.substr(pos, slash - pos);
        const std::string_view path = answer.substr(slash + 1, end - slash - 1);
        if (!path.empty() && HasDigit(path) && IsSafeDownloadHost(host) && IsSafeDownloadPath(path))
            items.push_back({std::string(host), std::string(path)});
        // Goes on at the terminator whether or not the item was taken, so a refused item does not
        // end the list.
        pos = end;
    }
    return true;
}

bool ReadPictureSize(const std::uint8_t* bytes, std::size_t size, int format, int& width, int& height)
{
    // Cleared first, so that the sizes read 0 whenever the result is false.
    width = height = 0;
    if (!bytes)
        return false;
    switch (format) {
    case kPicturePng:
        return PngSize(bytes, size, width, height);
    case kPictureJpeg:
        return JpegSize(bytes, size, width, height);
    case kPictureJpeg2000:
        return Jp2Size(bytes, size, width, height);
    default:
        return false;
    }
}

}  // namespace pictures

namespace {

constexpr int kOkRow = 1, kCancelRow = 2, kYesRow = 3, kNoRow = 4;
constexpr int kAskBox = 21, kFailedBox = 23;
constexpr const char* kWorkingBox = "GAME_WORKING";
constexpr int kDownloadWorkingFrame = 2;
constexpr std::size_t kListAnswerBytes = 25344;
constexpr int kListFlags = CTolServerPost::kFlagSendPlain | CTolServerPost::kFlagPlainAnswer | CTolServerPost::kFlagNoAnswerCheck;
constexpr int kCheckBoxLabelWidth = 200;
constexpr int kClearDigitsFrame = 21;

std::int64_t NowSecondsSince1601()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // FILETIME counts units of 100 nanoseconds, 10,000,000 to the second.
    return static_cast<std::int64_t>(platform::FileTimeToU64(now) / 10000000u);
}

// Downloaded pictures come again when an earlier download stopped before its list was done.
bool IsStoredAlready(const std::string& bytes)
{
    const char* path = pictures::PictureFilePath();
    for (int index = kFirstSharedPicture; index <= g_PictureDatabase.HighestIndex(); ++index) {
        PictureEntry* entry = g_PictureDatabase.GetEntry(index);
        // The size comparison spares loading the data of entries that cannot match.
        if (!entry || !entry->IsValid() || entry->m_nSize != bytes.size())
            continue;
        // Noted before LoadData, so that only data brought in for this comparison is freed again
        // and entries already in memory stay loaded.
        const bool loaded = entry->HasData();
        const bool same = entry->LoadData(path) && std::memcmp(entry->m_Data.data(), bytes.data(), bytes.size()) == 0;
        if (!loaded)
            entry->FreeData();
        if (same)
            return true;
    }
    return false;
}

}  // namespace

// Defined here because the unique_ptr members need the complete post types, which the header only
// declares.
CDownloadDialog::CDownloadDialog() = default;

CDownloadDialog::~CDownloadDialog()
{
    StopPicture();
    StopList();
}

bool CDownloadDialog::Enter(int id, int p1, int p2, int flags)
{
    m_bDone = false;
    m_nPhaseTime = timeGetTime();
    const CGameSettings& settings = OnlineSettings();
    // The phase goes straight to kDone with m_bDone false, so the first Frame closes the screen
    // without showing a box.
    if (settings.m_bNeverDownload || g_bDownloadOffered) {
        m_nPhase = kDone;
        m_nSavedGameClock = g_nGameClock;
        return CGameState::Enter(id, p1, p2, flags);
    }
    // Set before the dialog is entered, so a failed entry also counts as offered. The early return
    // above leaves it alone when the player chose never.
    g_bDownloadOffered = true;
    m_Working = {};
    const bool always = settings.m_bAlwaysDownload;
    // Set before EnterDialog because BuildControls and DrawDialog choose what to show by the
    // phase.
    m_nPhase = always ? kList : kAsk;
    UseBoxFrame(always ? kWorkingBox : kMessageBoxSet, always ? kDownloadWorkingFrame : kAskBox);
    if (!EnterDialog(id, p1, p2, flags))
        return false;
    m_nEnterCommand = CMD_OK;
    m_nEscCommand = CMD_CANCEL;
    if (always)
        StartList();
    return true;
}

void CDownloadDialog::Exit()
{
    StopPicture();
    StopList();
    ExitDialog();
}

// Releases the handle while the queue still exists, then ends the queue. A second call does
// nothing, so Exit, Fail, TakeList and the destructor can all use it. m_ListAnswer is kept for
// TakeList to read.
void CDownloadDialog::StopList()
{
    if (!m_pListPost)
        return;
    if (m_nListHandle)
        m_pListPost->ReleasePost(m_nListHandle);
    m_nListHandle = 0;
    m_pListPost->Term();
    m_pListPost.reset();
}

void CDownloadDialog::StopPicture()
{
    if (m_pPicture)
        m_pPicture->Term();
    m_pPicture.reset();
}

// The time stamp is what the fetch deadline and the closing display are measured from, so a phase
// with a time limit must be entered through here.
void CDownloadDialog::SetPhase(int phase)
{
    m_nPhase = phase;
    m_nPhaseTime = timeGetTime();
}

// Makes the buttons and check boxes of the current phase and returns how many were made.
int CDownloadDialog::BuildControls()
{
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    // Phases without these boxes leave the pointers null, and OnCommand tests for that before it
    // changes a check mark.
    m_pAlwaysBox = m_pNeverBox = nullptr;
    const CGameSettings& settings = OnlineSettings();
    const int bottomRow = m_nBoxTop + m_nBoxHeight - kRowOffsetFromBottom;
    const auto addCheckBox = [this](int x, int y, int offCommand, int onCommand, bool checked) -> CDialogCheckBox* {
        auto* box = new CDialogCheckBox;
        if (!box->CreateFromName(2, m_nBoxLeft + x, m_nBoxTop + y, offCommand, onCommand, g_ScreenServices.framework,
                                 "GAME_CHECKBOXES", 0, GUI_HOVER_ENABLED) ||
            !m_Controls.Add(box, true)) {
            delete box;
            return nullptr;
        }
        // The label beside the box is part of what a click reaches.
        box->m_nRight += kCheckBoxLabelWidth;
        box->m_nChecked = checked ? 1 : 0;
        return box;
    };
    int made = 0;
    switch (m_nPhase) {
    case kAsk: {
        const int rows[] = {kYesRow, kNoRow};
        made = AddButtonRow(rows, 2, bottomRow - 65);
        m_pAlwaysBox = addCheckBox(95, 249, CMD_DOWNLOAD_ALWAYSOFF, CMD_DOWNLOAD_ALWAYSON, settings.m_bAlwaysDownload);
        m_pNeverBox = addCheckBox(95, 269, CMD_DOWNLOAD_NEVEROFF, CMD_DOWNLOAD_NEVERON, settings.m_bNeverDownload);
        break;
    }
    case kList:
    case kFetch: {
        const int rows[] = {kCancelRow};
        made = AddButtonRow(rows, 1, bottomRow - 4);
        break;
    }
    case kFailed: {
        const int rows[] = {kOkRow};
        made = AddButtonRow(rows, 1, bottomRow - 37);
        m_pNeverBox = addCheckBox(92, 267, CMD_DOWNLOAD_NEVEROFF, CMD_DOWNLOAD_NEVERON, settings.m_bNeverDownload);
        break;
    }
    default:
        break;
    }
    made += (m_pAlwaysBox ? 1 : 0) + (m_pNeverBox ? 1 : 0);
    m_bControlsBuilt = true;
    return made;
}

bool CDownloadDialog::DrawDialog(bool redraw)
{
    if (!DrawBox(redraw))
        return false;
    if (m_nPhase == kList || m_nPhase == kFetch)
        DrawCount(m_nDownloaded);
    return DrawControls(redraw);
}

// In kDone nothing is drawn anew: Frame goes on presenting the last picture with its count, and on
// the early way out of Enter no box was set up at all.
bool CDownloadDialog::Redraw(bool noPresent)
{
    if (m_nPhase == kDone)
        return false;
    return CDialogScreen::Redraw(noPresent);
}

void CDownloadDialog::DrawCount(int count)
{
    const CImageSet* digits = FindImageSet(g_ScreenServices.framework, "GAME_NUMBERS_PICTURESDOWNLOADED");
    if (!digits)
        return;
    // Two digits are shown, with a leading zero: 7 gives 0 and 7, 37 gives 3 and 7. The list limit
    // of 99 fits the field.
    const int tens = count > 9 ? count / 10 % 10 : 0;
    const int units = count < 0 ? 0 : count % 10;
    // The clearing frame is wider than this field: only the field's part of it.
    const CSpriteFrame* clear = digits->GetImage(kClearDigitsFrame);
    if (clear && clear->Surface()) {
        const RECT field{0, 0, 28, 18};
        m_Painter.SetSourceRect(&field);
        m_Painter.DrawSurface(m_nBoxLeft + 252, m_nBoxTop + 144, clear->Surface());
        // The source rectangle stays in the painter until it is reset, and would otherwise cut
        // later drawing.
        m_Painter.SetSourceRect(nullptr);
    }
    m_Painter.DrawFrame(m_nBoxLeft + 262, m_nBoxTop + 153, digits, tens);
    m_Painter.DrawFrame(m_nBoxLeft + 270, m_nBoxTop + 153, digits, units);
}

// Callers set the phase first, because the controls and the count drawn for the new box depend on
// it.
void CDownloadDialog::ChangeBox(const char* setName, int frame)
{
    UseBoxFrame(setName, frame);
    m_bControlsBuilt = false;
    KeepPictureForCrossFade();
    Redraw(false);
}

// The way out for a request that cannot be sent or an answer that is no list. The list time is not
// stored, so the next request covers the same span.
void CDownloadDialog::Fail()
{
    StopList();
    SetPhase(kFailed);
    ChangeBox(kMessageBoxSet, kFailedBox);
}

// Only resets the counters and shows 00. The request itself goes out from ListStep on a later
// Frame.
void CDownloadDialog::StartList()
{
    m_nItem = m_nDownloaded = 0;
    m_bSkipped = false;
    m_Items.clear();
    DrawCount(0);
}

void CDownloadDialog::ListStep()
{
    // An existing post means that the request is under way. Any state but running ends the wait,
    // failure included, and TakeList tells the cases apart by the answer text.
    if (m_pListPost) {
        if (m_pListPost->GetPostState(m_nListHandle) == CTolServerPost::kStateRunning)
            return;
        TakeList();
        return;
    }
    const CGameSettings& settings = OnlineSettings();
    m_pListPost = std::make_unique<CTolServerPost>();
    // Taken before the request is sent, so a picture that reaches the service during the fetch is
    // newer than the time EndFetch may store.
    m_nListTime = NowSecondsSince1601();
    char request[256];
    char scrambled[768];
    const int length = std::snprintf(request, sizeof request,
                                     "action=get&limit=0&nextimage=%i&lasttime=%" PRId64 "&thistime=%" PRId64 "&installguid=%s",
                                     g_PictureDatabase.HighestIndex() + 1, settings.m_nLastDownloadTime, m_nListTime,
                                     settings.m_sAppGuid.c_str());
    // The post writes straight into this buffer, which must not be resized until StopList has
    // ended the post. The zero fill makes an unanswered request read as empty text.
    m_ListAnswer.assign(kListAnswerBytes, '\0');
    // The tests run in order and stop at the first failure. snprintf returns the length it needed,
    // so a request cut off at 256 bytes is refused here, not sent.
    if (!m_pListPost->Init() || length < 0 || static_cast<std::size_t>(length) >= sizeof request ||
        !BuildScrambledRequest(request, scrambled, sizeof scrambled, 0) ||
        !m_pListPost->Post(settings.m_sPicturesHost.c_str(), pictures::kPictureListPath, scrambled, kListFlags,
                           m_ListAnswer.data(), m_ListAnswer.size(), &m_nListHandle, kListTimeOutSeconds, kListTries,
                           kSecondsBetweenListTries))
        Fail();
}

void CDownloadDialog::TakeList()
{
    // A failed post leaves the answer empty; the queue goes before its buffer is read.
    StopList();
    const std::string_view answer(m_ListAnswer.data(), strnlen(m_ListAnswer.data(), m_ListAnswer.size()));
    m_nFailedTries = 0;
    if (!pictures::ParseDownloadList(answer, m_Items)) {
        Fail();
        return;
    }
    // Starts the 60 second deadline, which covers the whole list and not each picture. The box and
    // its Cancel button stay as they are.
    SetPhase(kFetch);
}

// Starts the GET for m_nItem, which must be below Listed(); DownloadStep tests that first. False
// means that nothing is under way and the try counts as failed.
bool CDownloadDialog::StartItem()
{
    const pictures::DownloadItem& item = m_Items[static_cast<std::size_t>(m_nItem)];
    if (!m_pPicture)
        m_pPicture = std::make_unique<CTolHTTPPost>();
    // The buffer holds the largest picture and the terminator the post adds.
    m_PictureAnswer.assign(pictures::kPictureAnswerBytes + 1, '\0');
    // The parser cut the path behind the slash, so the slash is put back.
    const std::string path = "/" + item.path;
    return m_pPicture->Init(item.host.c_str(), path.c_str(), CTolHTTPPost::kModePolled, kPictureTimeOutSeconds, "GET") ==
               CTolHTTPPost::kStateInitialized &&
           !CTolHTTPPost::IsError(
               m_pPicture->Post("", m_PictureAnswer.data(), static_cast<std::uint32_t>(m_PictureAnswer.size())));
}

void CDownloadDialog::StorePicture(const std::string& name, const std::string& bytes)
{
    // A picture the database cannot take counts as downloaded and is not stored.
    const int format = PictureFormatFromName(name.c_str());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    int width = 0, height = 0;
    // The cheap header and size tests come before IsStoredAlready, which may read stored pictures
    // from the file. Formats other than PNG, JPEG and JPEG 2000 give no size and end here too.
    if (!pictures::ReadPictureSize(data, bytes.size(), format, width, height) || width < 1 || height < 1 ||
        width > kMaxPictureWidth || height > kMaxPictureHeight || IsStoredAlready(bytes))
        return;
    g_PictureDatabase.AddPicture(pictures::PictureFilePath(), name.c_str(), format, static_cast<std::uint32_t>(bytes.size()),
                                 data, 0);
}

// Does one thing per call: end the fetch, start an item, or poll the running one. An empty list
// ends at the first call and counts as worked through.
void CDownloadDialog::DownloadStep()
{
    // The deadline also ends a request that hangs.
    if (m_nItem >= Listed() || timeGetTime() - m_nPhaseTime > kFetchDeadlineMs) {
        EndFetch();
        // Makes Frame keep the final count on screen for kShowCountMs before it closes.
        m_bDone = true;
        SetPhase(kDone);
        return;
    }
    if (!m_pPicture || !m_pPicture->IsInitialised()) {
        if (!StartItem()) {
            // Drops the post, so that the next try starts with a new one.
            StopPicture();
            ItemFailed();
        }
        return;
    }
    const std::int32_t state = m_pPicture->Poll();
    if (CTolHTTPPost::IsInProgress(state) || state == CTolHTTPPost::kStateStartingPost)
        return;
    if (state == CTolHTTPPost::kStateCompleted && m_pPicture->HttpStatus() == 200) {
        // The received byte count sets the length, since picture data can contain NULs.
        StorePicture(m_Items[static_cast<std::size_t>(m_nItem)].path,
                     std::string(m_PictureAnswer.data(), m_pPicture->BytesReceived()));
        ++m_nDownloaded;
        ++m_nItem;
        m_nFailedTries = 0;
        DrawCount(m_nDownloaded);
    } else {
        ItemFailed();
    }
    // Ends the finished request whatever its result, so that the next call finds no initialised
    // post and starts an item: the following one, or the same one again after a failure.
    m_pPicture->Term();
}

// After its tries an item is given up and the next one goes on.
void CDownloadDialog::ItemFailed()
{
    // Failures one to six leave m_nItem where it is, so the same item is started again; the
    // seventh gives it up.
    if (++m_nFailedTries <= kMaxFailedTries)
        return;
    m_bSkipped = true;
    ++m_nItem;
    m_nFailedTries = 0;
}

// Also runs when the player cancels a fetch, so pictures that arrived until then get into the
// written index.
void CDownloadDialog::EndFetch()
{
    StopPicture();
    if (m_nDownloaded > 0)
        g_PictureDatabase.WriteIndex(pictures::PictureFilePath());
    // Only a list worked through to its end moves the time on; else its pictures are asked
    // for again next time.
    if (!m_bSkipped && m_nItem >= Listed())
        OnlineSettings().m_nLastDownloadTime = m_nListTime;
}

bool CDownloadDialog::Frame()
{
    if (m_nPhase == kDone) {
        // A cancelled, refused or dismissed dialog has m_bDone false and closes at once; a
        // finished fetch first shows its count for 1.5 seconds.
        if (!m_bDone || timeGetTime() - m_nPhaseTime > kShowCountMs) {
            if (CGameState* below = ScreenBelow())
                below->Redraw(true);
            if (CStateMgr* states = DialogStateMgr())
                states->Pop();
            return true;
        }
        Present(true);
        return true;
    }
    m_Controls.Update();
    m_Controls.Draw(false);
    if (m_nPhase == kList)
        ListStep();
    else if (m_nPhase == kFetch)
        DownloadStep();
    // Tests the phase again because the step above may have ended or failed it, and the animation
    // belongs only to the working box.
    if (m_nPhase == kList || m_nPhase == kFetch)
        m_Working.Step(*this, 402, 301);
    Present(true);
    return true;
}

bool CDownloadDialog::OnCommand(int, int id, LPARAM)
{
    if (m_nPhase == kDone)
        return false;
    CGameSettings& settings = OnlineSettings();
    switch (id) {
    case CMD_OK:
    case CMD_YES:
        // Only on the question do OK and Yes start the download. In other phases, such as the
        // failure box, they close the dialog like Cancel.
        if (m_nPhase == kAsk) {
            SetPhase(kList);
            StartList();
            ChangeBox(kWorkingBox, kDownloadWorkingFrame);
            return true;
        }
        [[fallthrough]];
    case CMD_CANCEL:
    case CMD_NO:
        g_nLastDialogCommand = id;
        if (m_nPhase == kFetch)
            EndFetch();
        StopList();
        // Closes without the count display, even when pictures arrived.
        m_bDone = false;
        SetPhase(kDone);
        return true;
    case CMD_DOWNLOAD_ALWAYSOFF:
        settings.m_bAlwaysDownload = false;
        return true;
    // Always and never exclude each other: turning one on clears the other's setting and its check
    // mark. The settings are read on Enter, so a tick here does not change what Yes and No do this
    // time.
    case CMD_DOWNLOAD_ALWAYSON:
        if (m_pNeverBox)
            m_pNeverBox->SetCheck(0);
        settings.m_bNeverDownload = false;
        settings.m_bAlwaysDownload = true;
        return true;
    case CMD_DOWNLOAD_NEVEROFF:
        settings.m_bNeverDownload = false;
        return true;
    case CMD_DOWNLOAD_NEVERON:
        if (m_nPhase == kAsk && m_pAlwaysBox)
            m_pAlwaysBox->SetCheck(0);
        settings.m_bAlwaysDownload = false;
        settings.m_bNeverDownload = true;
        return true;
    default:
        return false;
    }
}

bool CDownloadDialog::OnKeyDown(WPARAM key, LPARAM)
{
    if (m_nPhase == kDone || key != VK_ESCAPE)
        return true;
    // Esc on the question means No; on the failure box it closes it.
    int command = CMD_OK;
    if (m_nPhase == kAsk)
        command = CMD_NO;
    else if (m_nPhase == kList || m_nPhase == kFetch)
        command = CMD_CANCEL;
    // Posted, not called, so OnCommand handles it later through the message queue. Should the
    // phase have become kDone by then, OnCommand ignores it.
    PostMessage(g_hMainWnd, WM_COMMAND, static_cast<WPARAM>(command), g_nLastDialogCommand);
    return true;
}
