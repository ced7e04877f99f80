/*
 * Keeps sprite frames in an array indexed by frame number, fills it from memory, files or archive
 * folders, and renews the frames' surfaces later. The adding methods go through Add, which creates
 * the frame and hands it to StoreFrame. Folder work starts from ImageEntriesOf, whose fixed order
 * lets loading, on-demand loading and renewal agree on which entry belongs to a number. GetImage
 * trusts the lowest and highest bounds, so code that changes m_Frames must keep them wide enough
 * to include every frame. A display must be set before anything can be added.
 */
#include "libs/DDrawMgr/ImageSet.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "libs/DDrawMgr/ImageSurface.h"
#include "platform/trace.h"
#include "rez/RezArchive.h"

// Uses only the first run of digits: "FRAME012_3" gives 12. The name must not be null.
std::int32_t FrameNumberOf(const char* name)
{
    const char* c = name;
    while (*c && (*c < '0' || *c > '9'))
        ++c;
    std::int64_t value = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + (*c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the name is.
        // The saturated result lies above kMaxFrameIndex, so the set refuses it.
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

// Frames already held stay in place; only the name and the skip mark change.
bool CImageSet::Init(const std::string& name)
{
    m_sName = name.substr(0, kMaxNameLength);
    m_bSkipped = false;
    return true;
}

CSpriteFrame* CImageSet::GetImage(std::int32_t index) const
{
    // An empty set has lowest 99999 and highest 0, so every index fails here.
    if (index < m_nLowest || index > m_nHighest || index < 0 || static_cast<std::size_t>(index) >= m_Frames.size())
        return nullptr;
    return m_Frames[static_cast<std::size_t>(index)].get();
}

CSpriteFrame* CImageSet::StoreFrame(std::unique_ptr<CSpriteFrame> frame, std::int32_t index)
{
    // IsFree is false both for a taken slot and for a bad number; only the bad number is traced.
    if (!frame || !IsFree(index)) {
        if (!IsStorable(index))
            Trace("CImageSet %s - frame number %d is out of range\n", m_sName.c_str(), index);
        return nullptr;
    }
    const auto slot = static_cast<std::size_t>(index);
    // Storing frame 5 in an empty set makes six slots, with 0 to 4 null. Growth moves the owning
    // pointers and not the frames, so frame pointers given out earlier stay valid.
    if (slot >= m_Frames.size())
        m_Frames.resize(slot + 1);
    m_Frames[slot] = std::move(frame);
    m_nLowest = std::min(m_nLowest, index);
    m_nHighest = std::max(m_nHighest, index);
    return m_Frames[slot].get();
}

bool CImageSet::HasImages() const
{
    for (const auto& frame : m_Frames)
        if (frame)
            return true;
    return false;
}

// Compares addresses only and does not read the frame behind the pointer.
bool CImageSet::Holds(const CSpriteFrame* frame) const
{
    for (const auto& held : m_Frames)
        if (held.get() == frame)
            return true;
    return false;
}

bool CImageSet::RemoveImage(std::int32_t index)
{
    if (!GetImage(index))
        return false;
    m_Frames[static_cast<std::size_t>(index)].reset();
    // The bounds move by a single step and do not search for the next frame. With frames 1 and 5,
    // removing 1 makes the lowest 2, although slot 2 is empty. The range may thus be wider than
    // the frames present but never cuts one off.
    if (m_nLowest == m_nHighest) {
        m_nLowest = kEmptyLowest;
        m_nHighest = 0;
    } else if (index == m_nLowest) {
        ++m_nLowest;
    } else if (index == m_nHighest && m_nHighest > 1) {
        --m_nHighest;
    }
    return true;
}

void CImageSet::Clear()
{
    m_Frames.clear();
    m_nLowest = kEmptyLowest;
    m_nHighest = 0;
}

// ---- loading from the archive ----

namespace {

struct ImageEntry {
    std::int32_t number;
    CRezEntry* entry;
};

// The mark may stand anywhere in the name, but its two letters must have the same case: "_Il" does
// not count.
bool NameDefersLoading(const char* name)
{
    return std::strstr(name, "_IL") || std::strstr(name, "_il") || std::strstr(name, "-IL") || std::strstr(name, "-il");
}

bool NameRefusesColorKey(const char* name)
{
    return std::strstr(name, "_nt") || std::strstr(name, "-nt");
}

// The folder's image entries ordered by frame number, then name, then type tag: a defined
// order that does not depend on the archive's hash layout.
std::vector<ImageEntry> ImageEntriesOf(const CRezFolder& folder)
{
    std::vector<ImageEntry> entries;
    for (CRezTypeGroup* group = folder.GetFirstTypeGroup(); group; group = folder.GetNextTypeGroup(group))
        for (CRezEntry* entry = folder.GetFirstEntry(group); entry; entry = folder.GetNextEntry(entry))
            if (ImageTypeFromRezType(entry->GetType()) != 0)
                entries.push_back({FrameNumberOf(entry->GetName()), entry});
    // Sorting by number puts FRAME2 before FRAME10, which a plain name order would reverse. It
    // also makes entries with the same number neighbours, which RenewFrames relies on.
    std::sort(entries.begin(), entries.end(), [](const ImageEntry& a, const ImageEntry& b) {
        if (a.number != b.number)
            return a.number < b.number;
        const int byName = std::strcmp(a.entry->GetName(), b.entry->GetName());
        return byName != 0 ? byName < 0 : a.entry->GetType() < b.entry->GetType();
    });
    return entries;
}

}  // namespace

// The slot is tested before `create` runs, so no image is decoded for a number that cannot be
// stored. The display is tested here because the callers' lambdas dereference it. A frame whose
// creation fails is destroyed on return.
template <typename Create>
CSpriteFrame* CImageSet::Add(std::int32_t index, Create create)
{
    if (!m_pDisplay || !IsFree(index)) {
        if (!IsStorable(index))
            Trace("CImageSet %s - frame number %d is out of range\n", m_sName.c_str(), index);
        return nullptr;
    }
    auto frame = std::make_unique<CSpriteFrame>(m_pFramework, index);
    if (!create(*frame))
        return nullptr;
    return StoreFrame(std::move(frame), index);
}

CSpriteFrame* CImageSet::AddBlank(int width, int height, std::int32_t index, bool transparent)
{
    return Add(index, [&](CSpriteFrame& f) { return f.CreateBlank(*m_pDisplay, width, height, transparent, false); });
}

CSpriteFrame* CImageSet::AddFromMemory(const BYTE* data, int imageType, std::int32_t index, DWORD size)
{
    // Size and index stand in opposite order in the two signatures. Both are integers, so the
    // compiler may accept a mix-up silently.
    return AddFromMemoryEx(data, imageType, size, index, true, false);
}

CSpriteFrame* CImageSet::AddFromMemoryEx(const BYTE* data, int imageType, DWORD size, std::int32_t index, bool transparent, bool systemMemory)
{
    return Add(index, [&](CSpriteFrame& f) { return f.CreateFromMemory(*m_pDisplay, data, imageType, size, transparent, systemMemory); });
}

CSpriteFrame* CImageSet::AddFromFile(const char* fileName, std::int32_t index, bool transparent)
{
    return Add(index, [&](CSpriteFrame& f) { return f.CreateFromFile(*m_pDisplay, fileName, transparent); });
}

CSpriteFrame* CImageSet::AddImageFromRez(CRezEntry* entry, std::int32_t index, bool transparent)
{
    return Add(index, [&](CSpriteFrame& f) { return f.CreateFromRez(*m_pDisplay, entry, transparent); });
}

std::vector<CRezEntry*> CImageSet::EntriesToLoad(const CRezFolder& folder, std::uint32_t loadFlags)
{
    std::vector<CRezEntry*> entries;
    for (const ImageEntry& item : ImageEntriesOf(folder)) {
        if (!(loadFlags & kLoadAllImages) && NameDefersLoading(item.entry->GetName()))
            continue;
        entries.push_back(item.entry);
        // Stops at the first candidate, whereas LoadFolder goes on until a frame has really been
        // added. If that candidate fails to load, LoadFolder also uses entries that are not listed
        // here.
        if (loadFlags & kLoadFirstFrameOnly)
            break;
    }
    return entries;
}

int CImageSet::LoadFolder(const CRezFolder* folder, std::uint32_t loadFlags)
{
    if (!folder)
        return 0;
    int added = 0;
    for (const ImageEntry& item : ImageEntriesOf(*folder)) {
        if (!(loadFlags & kLoadAllImages) && NameDefersLoading(item.entry->GetName())) {
            m_bSkipped = true;
            continue;
        }
        // Tested before Add so that the trace can name the entry that lost its place.
        if (!IsFree(item.number)) {
            if (IsStorable(item.number))
                Trace("CImageSet %s - %s skipped: frame %d is taken\n", m_sName.c_str(), item.entry->GetName(), item.number);
            else
                Trace("CImageSet %s - %s skipped: frame number out of range\n", m_sName.c_str(), item.entry->GetName());
            continue;
        }
        // A failed entry leaves its slot free, so a later entry with the same number can still
        // fill it.
        if (!AddImageFromRez(item.entry, item.number, true))
            continue;
        ++added;
        if (loadFlags & kLoadFirstFrameOnly)
            break;
    }
    return added;
}

CSpriteFrame* CImageSet::LoadIndexFromFolder(std::int32_t index, const CRezArchive* archive, const char* folderPath)
{
    // A frame already present is returned without looking at the archive, so the path may then be
    // null.
    if (CSpriteFrame* present = GetImage(index))
        return present;
    const CRezFolder* folder = archive && folderPath ? archive->FindFolder(folderPath) : nullptr;
    if (!folder)
        return nullptr;
    for (const ImageEntry& item : ImageEntriesOf(*folder))
        if (item.number == index)
            return AddImageFromRez(item.entry, index, !NameRefusesColorKey(item.entry->GetName()));
    return nullptr;
}

int CImageSet::RestoreFrame(CRezEntry* entry, std::int32_t index)
{
    CSpriteFrame* frame = GetImage(index);
    return frame ? frame->RestoreFromRez(entry) : 0;
}

int CImageSet::RecreateFrame(CRezEntry* entry, std::int32_t index)
{
    CSpriteFrame* frame = GetImage(index);
    if (!frame)
        return 0;
    frame->Detach();  // the display manager has deleted every surface already
    return frame->Recreate(entry);
}

// Walks the folder's entries and renews the frames that are present, without adding new ones.
// Names marked for loading on demand are not filtered out, since their frames may have been loaded
// since.
int CImageSet::RenewFrames(const CRezFolder* folder, bool recreate)
{
    if (!folder)
        return -1;
    int expected = 0;
    // For an empty set the loop does not run, so nothing is expected and the result is 0, not -1.
    for (std::int32_t i = std::max(m_nLowest, 0); i <= m_nHighest; ++i)
        expected += GetImage(i) ? 1 : 0;
    int handled = 0;
    std::int32_t lastNumber = -1;
    for (const ImageEntry& item : ImageEntriesOf(*folder)) {
        // Each frame comes from the entry that a load would take for its number.
        if (item.number == lastNumber || !GetImage(item.number))
            continue;
        lastNumber = item.number;
        // The first failure ends the pass; frames handled before it stay renewed.
        if (!(recreate ? RecreateFrame(item.entry, item.number) : RestoreFrame(item.entry, item.number)))
            return -1;
        ++handled;
    }
    // With frames 1, 2 and 3 present but entries only for 1 and 3, two of three are handled and
    // the result is -1.
    return handled < expected ? -1 : handled;
}

int CImageSet::RestoreFromRez(const CRezFolder* folder)
{
    return RenewFrames(folder, false);
}

int CImageSet::RecreateFromRez(const CRezFolder* folder)
{
    return RenewFrames(folder, true);
}
