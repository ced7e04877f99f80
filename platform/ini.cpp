#include "platform/ini.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Trim(const std::string& s)
{
    std::size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1])))
        --end;
    return s.substr(begin, end - begin);
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::vector<std::string> ReadLines(const char* file)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool WriteLines(const char* file, const std::vector<std::string>& lines)
{
    const std::string temporary = std::string(file) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << "\r\n";
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), file) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// "[name]" (anything after the bracket is ignored, as Windows does).
bool SectionName(const std::string& line, std::string& name)
{
    const std::string t = Trim(line);
    if (t.size() < 2 || t[0] != '[')
        return false;
    const std::size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

bool KeyValue(const std::string& line, std::string& key, std::string& value)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(line.substr(0, eq));
    if (key.empty() || key[0] == ';')
        return false;
    value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

// Where a section's lines lie: [header, end) with end the next section's header.
struct SectionSpan {
    int header = -1, end = -1;
};

SectionSpan FindSection(const std::vector<std::string>& lines, const char* section)
{
    SectionSpan span;
    std::string name;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (!SectionName(lines[i], name))
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (SameName(name, section))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = static_cast<int>(lines.size());
    return span;
}

int FindKey(const std::vector<std::string>& lines, const SectionSpan& span, const char* key, std::string* value)
{
    std::string k, v;
    for (int i = span.header + 1; i < span.end; ++i)
        if (KeyValue(lines[i], k, v) && SameName(k, key)) {
            if (value)
                *value = v;
            return i;
        }
    return -1;
}

bool Lookup(const char* section, const char* key, const char* file, std::string& value)
{
    if (!section || !key || !file)
        return false;
    const std::vector<std::string> lines = ReadLines(file);
    const SectionSpan span = FindSection(lines, section);
    return span.header >= 0 && FindKey(lines, span, key, &value) >= 0;
}

}  // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* out,
                               DWORD outSize, const char* file)
{
    if (!out || outSize == 0)
        return 0;
    std::string value;
    if (!Lookup(section, key, file, value))
        value = Trim(defaultValue ? defaultValue : "");
    const std::size_t copied = std::min<std::size_t>(value.size(), outSize - 1);
    std::memcpy(out, value.data(), copied);
    out[copied] = '\0';
    return static_cast<DWORD>(copied);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* file)
{
    std::string value;
    if (!Lookup(section, key, file, value))
        return static_cast<UINT>(defaultValue);
    // Leading digits with an optional sign; anything else reads as 0.
    return static_cast<UINT>(std::strtol(value.c_str(), nullptr, 10));
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file)
{
    if (!section || !file)
        return FALSE;
    std::vector<std::string> lines = ReadLines(file);
    SectionSpan span = FindSection(lines, section);
    if (!key) {
        if (span.header >= 0)
            lines.erase(lines.begin() + span.header, lines.begin() + span.end);
        return WriteLines(file, lines) ? TRUE : FALSE;
    }
    const int existing = span.header >= 0 ? FindKey(lines, span, key, nullptr) : -1;
    if (!value) {
        if (existing >= 0)
            lines.erase(lines.begin() + existing);
        return WriteLines(file, lines) ? TRUE : FALSE;
    }
    const std::string entry = std::string(key) + "=" + value;
    if (existing >= 0) {
        // The key keeps the spelling it has in the file.
        lines[existing] = Trim(lines[existing].substr(0, lines[existing].find('='))) + "=" + value;
    } else if (span.header >= 0) {
        // After the section's last non-blank line, so blank separators stay between sections.
        int at = span.end;
        while (at > span.header + 1 && Trim(lines[at - 1]).empty())
            --at;
        lines.insert(lines.begin() + at, entry);
    } else {
        std::string header = "[";
        header.append(section).append("]");
        lines.push_back(header);
        lines.push_back(entry);
    }
    return WriteLines(file, lines) ? TRUE : FALSE;
}
