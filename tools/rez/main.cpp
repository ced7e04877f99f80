// rez pack DIR OUT       a folder tree becomes an archive (sub-folders are folders, a file
//                        NAME.EXT becomes the entry NAME with the type EXT)
// rez list ARCHIVE       one line per entry: FOLDER\PATH\NAME TAG SIZE, in the reader's order
// rez cat ARCHIVE PATH TAG   the entry's bytes to standard output
// Exit status 0 on success; otherwise 1 (2 for a wrong command line) and one line on stderr.
#include "rez/RezArchive.h"
#include "rez/RezWriter.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Carries one error message from Fail up to main, which prints it and turns it into exit status 1.
struct Failure {
    std::string message;
};

// Throws instead of exiting, so the destructors of open streams, the writer and the archive run on
// the way to main. Callers rely on it not returning and use the checked value straight afterwards.
[[noreturn]] void Fail(std::string message)
{
    throw Failure{std::move(message)};
}

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("cannot read " + path.string());
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration. An empty file gives an empty vector, not a failure.
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        Fail("cannot read " + path.string());
    return data;
}

std::string Quoted(const fs::path& path)
{
    std::string text = "\"";
    text += path.string();
    text += '"';
    return text;
}

bool IsValidExtension(const std::string& ext)
{
    // all_of is true for an empty string, so emptiness needs its own test. "JP2" and "jpeg" pass;
    // "TIFF2" fails with five characters.
    return !ext.empty() && ext.size() <= 4 && std::all_of(ext.begin(), ext.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// Walks the tree depth first. folderPath is the archive path of dir, empty for the root, so a file
// in A/B is added under "A\B".
void AddDirectory(CRezWriter& writer, const fs::path& dir, const std::string& folderPath)
{
    std::error_code ec;
    std::vector<fs::directory_entry> items;
    // increment(ec) reports an error through ec instead of throwing. The loop then stops, and the
    // check below rejects the partial list.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        items.push_back(*it);
    if (ec)
        Fail("cannot list " + dir.string() + ": " + ec.message());
    // Directory iteration has no specified order. Sorting gives the writer the same sequence for
    // the same tree, which the byte comparison in WriteIfChanged depends on.
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });

    for (const fs::directory_entry& item : items) {
        const std::string fileName = item.path().filename().string();
        if (item.is_directory(ec)) {
            if (!CRezWriter::IsValidName(fileName))
                Fail("folder name " + Quoted(item.path()) + " is not 1-23 upper-case letters, digits or '-'");
            std::string childPath = folderPath;
            if (!childPath.empty())
                childPath += '\\';
            childPath += fileName;
            // The folder is added before its contents are visited, so a folder with no files still
            // reaches the writer.
            if (!writer.AddFolder(childPath))
                Fail(writer.GetError());
            AddDirectory(writer, item.path(), childPath);
        } else if (item.is_regular_file(ec)) {
            // The last dot splits the name: "A.B.TXT" gives the name "A.B" and the type "TXT".
            // Without a dot ext stays empty and is refused, so nDot is a real position in the
            // substr call below.
            std::size_t nDot = fileName.rfind('.');
            std::string ext = nDot == std::string::npos ? std::string() : fileName.substr(nDot + 1);
            if (!IsValidExtension(ext))
                Fail("file " + Quoted(item.path()) + " has no extension of 1-4 letters or digits for its type");
            Bytes data = ReadFile(item.path());
            if (!writer.AddEntry(folderPath, fileName.substr(0, nDot), MakeRezType(ext), data))
                Fail(writer.GetError() + " (" + item.path().string() + ")");
        } else {
            Fail(Quoted(item.path()) + " is neither a file nor a folder");
        }
    }
}

// Writes only when the bytes differ, so that an unchanged archive keeps its time stamp.
void WriteIfChanged(const fs::path& out, const Bytes& image)
{
    std::error_code ec;
    // The cheap size test comes first, so the old archive is read only when the sizes match.
    if (fs::is_regular_file(out, ec) && fs::file_size(out, ec) == image.size() && ReadFile(out) == image)
        return;
    // The temporary file sits beside the target, so the rename stays within one folder and out is
    // not opened for writing.
    fs::path temp = out;
    temp += ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        // Closing flushes the buffer, so the test after it also catches a write error that shows
        // up only then.
        file.close();
        if (!file)
            Fail("cannot write " + temp.string());
    }
    fs::rename(temp, out, ec);
    if (ec) {
        fs::remove(temp, ec);
        Fail("cannot write " + out.string());
    }
}

void Pack(const fs::path& dir, const fs::path& out)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        Fail(dir.string() + " is not a folder");
    CRezWriter writer;
    AddDirectory(writer, dir, "");
    Bytes image;
    // The whole image is built in memory first; a writer error ends the run before out is touched.
    if (!writer.Write(image))
        Fail(writer.GetError());
    WriteIfChanged(out, image);
}

void OpenArchive(CRezArchive& archive, const std::string& path, const Bytes& image)
{
    if (!archive.Open(image.data(), image.size()))
        Fail(path + " is not a rez archive");
}

// Prints a folder's own entries, group by group, before descending. The prefix is empty at the
// root and otherwise ends in a backslash, such as "A\B\".
void ListFolder(const CRezFolder* pFolder, const std::string& prefix)
{
    for (CRezTypeGroup* g = pFolder->GetFirstTypeGroup(); g; g = pFolder->GetNextTypeGroup(g)) {
        for (CRezEntry* e = pFolder->GetFirstEntry(g); e; e = pFolder->GetNextEntry(e))
            std::printf("%s%s %s %u\n", prefix.c_str(), e->GetName(), RezTypeName(e->GetType()).c_str(),
                        static_cast<unsigned>(e->GetSize()));
    }
    for (CRezFolder* f = pFolder->GetFirstFolder(); f; f = pFolder->GetNextFolder(f))
        ListFolder(f, prefix + f->GetName() + "\\");
}

void List(const std::string& path)
{
    // Declared before the archive, so the bytes outlive the reader that was opened on them.
    Bytes image = ReadFile(path);
    CRezArchive archive;
    OpenArchive(archive, path, image);
    ListFolder(archive.GetRootFolder(), "");
    if (std::fflush(stdout) != 0)
        Fail("cannot write the list");
}

void Cat(const std::string& path, const std::string& entryPath, const std::string& tag)
{
    if (!IsValidExtension(tag))
        Fail("type \"" + tag + "\" is not 1-4 letters or digits");
    Bytes image = ReadFile(path);
    CRezArchive archive;
    OpenArchive(archive, path, image);
    CRezEntry* pEntry = archive.FindEntry(entryPath.c_str(), MakeRezType(tag));
    if (!pEntry)
        Fail("no entry " + entryPath + " of type " + RezTypeName(MakeRezType(tag)) + " in " + path);
    // An empty entry skips GetData, so it prints nothing and a null pointer here can only mean a
    // failed read.
    if (pEntry->GetSize() > 0) {
        const std::uint8_t* pData = pEntry->GetData();
        if (!pData)
            Fail("cannot read entry " + entryPath + " (damaged archive)");
        // The result is kept so that FreeData runs before Fail can throw.
        bool bWritten = std::fwrite(pData, 1, pEntry->GetSize(), stdout) == pEntry->GetSize();
        pEntry->FreeData();
        if (!bWritten)
            Fail("cannot write the entry's bytes");
    }
    // Output may still be buffered, so some write errors appear only at this flush.
    if (std::fflush(stdout) != 0)
        Fail("cannot write the entry's bytes");
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The counts include the command word. A wrong command or count falls through to the usage
        // text and status 2.
        if (args.size() == 3 && args[0] == "pack")
            Pack(args[1], args[2]);
        else if (args.size() == 2 && args[0] == "list")
            List(args[1]);
        else if (args.size() == 4 && args[0] == "cat")
            Cat(args[1], args[2], args[3]);
        else {
            std::fprintf(stderr, "usage: rez pack DIR OUT | rez list ARCHIVE | rez cat ARCHIVE PATH TAG\n");
            return 2;
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "rez: %s\n", failure.message.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rez: %s\n", e.what());
        return 1;
    }
    return 0;
}
