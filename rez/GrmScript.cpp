/*
 * Interprets a small line-based script that builds an image from archive pictures and pixel
 * operations. The decoder at the end passes the script text to Run, which checks the header,
 * splits each line into tokens and lets a cursor over the arguments feed the matching command. The
 * first command has to create the target and the later ones change it in place, so their order
 * matters. Source pictures are read whole from the bound archive and decoded by the type their
 * name ends in. Header, start and unknown-command errors end the run, while a later command that
 * lacks an argument or picture is skipped and left out of the count.
 */
#include "rez/GrmScript.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <utility>

#include "rez/Decoders.h"
#include "rez/RezArchive.h"

using platform::RasterImage;
using platform::Rgb;

namespace {

constexpr std::size_t kMaxLine = 1023;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Splits the script into lines at CR and LF; each is cut at 1023 characters.
class LineReader {
public:
    LineReader(const char* p, const char* end) : m_p(p), m_end(end) {}
    bool Next(std::string& line)
    {
        if (m_p >= m_end)
            return false;
        // The scan goes to the real end of the line and only the copy is cut, so characters past
        // the limit are dropped and don't turn up as another line.
        const char* start = m_p;
        while (m_p < m_end && *m_p != '\r' && *m_p != '\n')
            ++m_p;
        line.assign(start, std::min(static_cast<std::size_t>(m_p - start), kMaxLine));
        // CR LF ends one line, and so does either character alone. LF followed by CR gives an
        // extra empty line, which Run skips.
        if (m_p < m_end && *m_p == '\r')
            ++m_p;
        if (m_p < m_end && *m_p == '\n')
            ++m_p;
        return true;
    }

private:
    const char* m_p;
    const char* m_end;
};

// Tokens of one line: blanks separate; a backslash takes the next character literally; a
// double quote starts a part where blanks do not separate, and the next quote ends the token.
// '#' starts a comment unless a backslash came earlier on the line.
std::vector<std::string> Tokenize(std::string line)
{
    const std::size_t hash = line.find('#');
    // Without a backslash find gives npos, which is larger than any position, so the line is cut
    // at the '#'.
    if (hash != std::string::npos && line.find('\\') > hash)
        line.resize(hash);
    std::vector<std::string> tokens;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (true) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        std::string token;
        bool quoted = false;
        while (i < n) {
            const char c = line[i];
            if (c == '\\') {
                // A backslash at the very end of the line adds nothing. The index then lands one
                // past the length, which the i < n tests tolerate.
                if (i + 1 < n)
                    token += line[i + 1];
                i += 2;
                continue;
            }
            // A quote may open in the middle of a token: ab"c d" gives the single token abc d,
            // while "a b"c gives two, a b and c.
            if (c == '"') {
                ++i;
                if (quoted)
                    break;
                quoted = true;
                continue;
            }
            if (!quoted && IsBlank(c))
                break;
            token += c;
            ++i;
        }
        // Pushed even when empty, so "" counts as an argument and keeps the later ones in their
        // places.
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// The C library's decimal reading (leading blanks, a sign, digits; 0 for no number), but
// saturating instead of overflowing.
int ReadNumber(const std::string& token)
{
    std::size_t i = 0;
    while (i < token.size() && std::isspace(static_cast<unsigned char>(token[i])))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+'))
        negative = token[i++] == '-';
    long long value = 0;
    // Capping at each digit keeps the product within long long. The cap is one above INT_MAX so
    // that the lowest int can still be reached: -99999999999 stops at 2147483648 and becomes
    // INT_MIN, while the same digits without the sign end as INT_MAX.
    for (; i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])); ++i)
        value = std::min<long long>(value * 10 + (token[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Both corners belong to the rectangle: x1 == x2 is one pixel wide, and x1 > x2 after clipping
// means it is empty.
struct Rect {
    int x1, y1, x2, y2;
};

// The arguments of one command, read in order.
class Args {
public:
    // Keeps a reference, so the token list has to outlive this object.
    explicit Args(const std::vector<std::string>& tokens) : m_tokens(tokens) {}
    bool Text(std::string& out)
    {
        if (m_next >= m_tokens.size())
            return false;
        out = m_tokens[m_next++];
        return true;
    }
    bool Number(int& out)
    {
        std::string token;
        if (!Text(token))
            return false;
        out = ReadNumber(token);
        return true;
    }
    // Needs all three numbers and leaves the output alone if one is missing. Values outside a byte
    // are clamped, so 300 -5 20 becomes 255, 0, 20.
    bool Colour(Rgb& out)
    {
        int c[3];
        for (int& v : c)
            if (!Number(v))
                return false;
        out = {Channel(c[0]), Channel(c[1]), Channel(c[2])};
        return true;
    }
    // Inclusive, ordered and clipped to an image of width w and height h.
    bool Rectangle(int w, int h, Rect& r)
    {
        if (!Number(r.x1) || !Number(r.y1) || !Number(r.x2) || !Number(r.y2))
            return false;
        // Corners are ordered before clipping, because afterwards x1 > x2 has a meaning of its
        // own. With a width of 100, columns 150 to 120 become 120 to 99, so the callers' loops do
        // nothing, yet the command still counts as done.
        if (r.x1 > r.x2)
            std::swap(r.x1, r.x2);
        if (r.y1 > r.y2)
            std::swap(r.y1, r.y2);
        r.x1 = std::max(r.x1, 0);
        r.y1 = std::max(r.y1, 0);
        r.x2 = std::min(r.x2, w - 1);
        r.y2 = std::min(r.y2, h - 1);
        return true;
    }

private:
    static std::uint8_t Channel(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
    const std::vector<std::string>& m_tokens;
    // Token 0 is the command word, so arguments start at 1.
    std::size_t m_next = 1;
};

// Pixels addressed from the top row, as the scripts count them.
Rgb Get(const RasterImage& image, int x, int y) { return image.GetPixel(x, image.Height() - 1 - y); }
// Row 0 of a script is the image's last row: with a height of 10, y = 0 goes to row 9 and y = 9 to
// row 0.
void Set(RasterImage& image, int x, int y, Rgb c) { image.SetPixel(x, image.Height() - 1 - y, c); }

// Blue takes no part in this comparison, so 10,20,0 and 10,20,255 count as the same colour.
bool SameRedGreen(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g; }

// Copies the source with its top left corner at x, y, clipped to the target; pixels equal to the
// key, if there is one, are left out. Negative offsets cut off the left or top: at x = -5 a source
// 20 wide fills columns 0 to 14 from its columns 5 to 19.
void Draw(RasterImage& target, const RasterImage& source, int x, int y, const Rgb* key)
{
    const int w = target.Width(), h = target.Height();
    // Besides saving work, this keeps a huge offset from overflowing the sums below.
    if (x >= w || y >= h)
        return;
    const int right = std::min(x + source.Width() - 1, w - 1);
    const int bottom = std::min(y + source.Height() - 1, h - 1);
    for (int ty = std::max(y, 0); ty <= bottom; ++ty)
        for (int tx = std::max(x, 0); tx <= right; ++tx) {
            const Rgb c = Get(source, tx - x, ty - y);
            if (!key || !(c == *key))
                Set(target, tx, ty, c);
        }
}

// Around each pixel that matches centre, recolours those of its eight neighbours that match outer.
// The image changes during the scan, so a recoloured pixel is judged by its new colour when later
// steps reach it.
void SetIfColorAndNearColor(RasterImage& image, Rgb outer, Rgb centre, Rgb to)
{
    const int w = image.Width(), h = image.Height();
    if (w < 3 || h < 3)
        return;
    // The column range and the last row scanned leave room for a neighbour on those sides. The top
    // row is scanned too, so only ny needs a test, against 0.
    for (int y = 0; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            if (!SameRedGreen(Get(image, x, y), centre))
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx || dy) && ny >= 0 && SameRedGreen(Get(image, nx, ny), outer))
                        Set(image, nx, ny, to);
                }
        }
}

}  // namespace

// Judges by the last three characters alone, in either case, and needs at least one character
// before them. 0 means no known type.
int GetGrmImageType(const char* name)
{
    if (!name)
        return 0;
    const std::size_t n = std::strlen(name);
    if (n < 4)
        return 0;
    char ending[4] = {};
    for (int i = 0; i < 3; ++i)
        ending[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[n - 3 + i])));
    if (!std::strcmp(ending, "jpg")) return platform::kImageJpeg;
    if (!std::strcmp(ending, "png")) return platform::kImagePng;
    if (!std::strcmp(ending, "tga")) return platform::kImageTga;
    if (!std::strcmp(ending, "pcx")) return platform::kImagePcx;
    if (!std::strcmp(ending, "jp2")) return platform::kImageJpeg2000;
    return 0;
}

bool CGrmScript::LoadSource(const std::string& name, RasterImage& image)
{
    const int type = GetGrmImageType(name.c_str());
    std::vector<std::uint8_t> bytes;
    // The type is tested first, so a name with an unknown ending never reaches the archive.
    return type != 0 && ReadFile(name.c_str(), bytes) && image.Decode(bytes.data(), bytes.size(), type);
}

// Returns the number of commands that did their work, or one of the error codes. Changes made
// before an error stay in the target, and a script with no commands returns 0 without touching it.
int CGrmScript::Run(const char* text, std::size_t length, RasterImage& target, int formatCode, int bitsPerPixel)
{
    // The length test comes before both header comparisons, which together read the first seven
    // bytes.
    if (!text || length < 8 || std::memcmp(text, "GRM ", 4) != 0)
        return kGrmBadText;
    const char* end = text + length;
    const char* body = std::find_if(text, end, [](char c) { return c == '\r' || c == '\n'; });
    if (body == end)
        return kGrmBadText;
    if (std::memcmp(text + 4, "1.0", 3) != 0)
        return kGrmBadVersion;

    // Reading starts at the line break that ends the header, so the first line delivered is empty
    // and gets skipped.
    LineReader lines(body, end);
    std::string line;
    bool started = false;
    int count = 0;
    while (lines.Next(line)) {
        const std::vector<std::string> tokens = Tokenize(line);
        if (tokens.empty())
            continue;
        std::string word = tokens[0];
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
        Args args(tokens);
        const bool isStart = word == "startsize" || word == "startimage";
        // The two flags may not be equal: before the start only a start command is accepted, and
        // after it only the others.
        if (started == isStart)
            return started ? kGrmLateStart : kGrmNoStart;

        if (word == "startsize") {
            int w = 0, h = 0;
            if (!args.Number(w) || !args.Number(h) || w < 0 || h < 0 ||
                !target.Create(w, h, bitsPerPixel, formatCode))
                return kGrmStartSizeFailed;
            started = true;
            ++count;
            continue;
        }
        if (word == "startimage") {
            std::string name;
            RasterImage source;
            if (!args.Text(name) || !LoadSource(name, source) ||
                !target.Create(source.Width(), source.Height(), bitsPerPixel, formatCode))
                return kGrmStartImageFailed;
            Draw(target, source, 0, 0, nullptr);
            started = true;
            ++count;
            continue;
        }

        // Read again for each command, since an earlier rotation may have exchanged width and
        // height.
        const int w = target.Width(), h = target.Height();
        bool done = false;
        std::string name;
        int x = 0, y = 0;
        Rgb c1, c2, c3;
        Rect r{};
        RasterImage source;
        if (word == "draw") {
            // Arguments are taken before the picture is loaded, so an incomplete command costs no
            // archive read.
            done = args.Text(name) && args.Number(x) && args.Number(y) && LoadSource(name, source);
            if (done)
                Draw(target, source, x, y, nullptr);
        } else if (word == "drawtrans") {
            done = args.Text(name) && args.Number(x) && args.Number(y) && args.Colour(c1) && LoadSource(name, source);
            if (done)
                Draw(target, source, x, y, &c1);
        } else if (word == "fill") {
            done = args.Colour(c1) && args.Rectangle(w, h, r);
            // Testing done in the loop keeps a command with a missing argument from painting with
            // a half-filled rectangle.
            for (int py = r.y1; done && py <= r.y2; ++py)
                for (int px = r.x1; px <= r.x2; ++px)
                    Set(target, px, py, c1);
        } else if (word == "setifcolorandonedge") {
            done = args.Colour(c1) && args.Colour(c2);
            for (int py = 0; done && py < h; ++py)
                for (int px = 0; px < w; ++px)
                    if ((px == 0 || py == 0 || px == w - 1 || py == h - 1) && Get(target, px, py) == c1)
                        Set(target, px, py, c2);
        } else if (word == "setifcolorandnearcolor") {
            done = args.Colour(c1) && args.Colour(c2) && args.Colour(c3);
            if (done)
                SetIfColorAndNearColor(target, c1, c2, c3);
        } else if (word == "setifcolor" || word == "setifnotcolor") {
            // One loop serves both commands: when is the comparison result that triggers the
            // change, true for setifcolor and false for setifnotcolor.
            const bool when = word == "setifcolor";
            done = args.Colour(c1) && args.Colour(c2);
            for (int py = 0; done && py < h; ++py)
                for (int px = 0; px < w; ++px)
                    if (SameRedGreen(Get(target, px, py), c1) == when)
                        Set(target, px, py, c2);
        } else if (word == "rotateleft") {
            target.RotateLeft();
            done = true;
        } else if (word == "rotateright") {
            target.RotateRight();
            done = true;
        } else if (word == "rotate180") {
            target.Rotate180();
            done = true;
        } else if (word == "flip" || word == "flipy") {
            target.Flip();
            done = true;
        } else if (word == "mirror" || word == "flipx") {
            target.Mirror();
            done = true;
        } else if (word == "flipinregion" || word == "flipyinregion") {
            done = args.Rectangle(w, h, r);
            // Rows are exchanged from the outside inwards and an odd middle row stays: for 10 to
            // 14, 10 swaps with 14, 11 with 13, and 12 is untouched. The axis is that of the
            // clipped rectangle, so -2 to 9 turns about the middle of 0 to 9.
            for (int top = r.y1, bottom = r.y2; done && top < bottom; ++top, --bottom)
                for (int px = r.x1; px <= r.x2; ++px) {
                    const Rgb a = Get(target, px, top);
                    Set(target, px, top, Get(target, px, bottom));
                    Set(target, px, bottom, a);
                }
        } else if (word == "mirrorinregion" || word == "flipxinregion") {
            done = args.Rectangle(w, h, r);
            for (int left = r.x1, right = r.x2; done && left < right; ++left, --right)
                for (int py = r.y1; py <= r.y2; ++py) {
                    const Rgb a = Get(target, left, py);
                    Set(target, left, py, Get(target, right, py));
                    Set(target, right, py, a);
                }
        } else {
            return kGrmUnknownCommand;
        }
        // A command that could not do its work (missing argument, unreadable file) is not counted.
        if (done)
            ++count;
    }
    return count;
}

// Leaves bytes empty on every failure. An empty entry is a success, so the caller has to cope with
// zero bytes.
bool CGrmScript::ReadFile(const char* name, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    if (!name || !m_pArchive)
        return false;
    CRezEntry* entry = m_pArchive->FindEntryByName(name);
    // The size is checked before the buffer is allocated, so an oversized entry costs no memory.
    if (!entry || entry->GetSize() > kMaxSourceBytes)
        return false;
    if (entry->GetSize() == 0)
        return true;
    bytes.resize(entry->GetSize());
    // A short read counts as a failure, and the partial data is thrown away.
    if (entry->Read(bytes.data(), entry->GetSize(), 0) != entry->GetSize()) {
        bytes.clear();
        return false;
    }
    return true;
}

// Holds only a reference, so the script object has to outlive the decoder.
CGrmDecoder::CGrmDecoder(CGrmScript& script) : CImageDecoder(REZ_GRM, ".GRM"), m_script(script) {}

bool CGrmDecoder::Decode(RasterImage& target, const std::uint8_t* data, std::size_t size)
{
    // The length goes along with the pointer, so the data needs no terminating zero. Skipped
    // commands don't make the decoding fail, as any count from 0 up is a success.
    return m_script.Run(reinterpret_cast<const char*>(data), size, target, platform::kImageScript, 24) >= 0;
}
