// The asset manifest: one line per image set, background, sound, music track or animation.
// Shared by the generator and the asset tests, so both read the table the same way.
//
//   set    <folder> <frames> <WxH> <recipe> [key=value ...]
//   screen <folder/NAME> <WxH> <recipe> [key=value ...]
//   sound  <folder/NAME> <recipe> [key=value ...]
//   music  <folder/NAME> <recipe> [key=value ...]
//   ani    <folder/NAME> <records>
//
// Frames: "1-4", "0-11", "1,2,4" or mixes ("0-9,21"). Entry names are FRAMEnn, with "-IL"
// appended when il=1 (loaded on demand). rot=1 swaps width and height of odd frames (piece
// rotations); sizes=N:WxH;M:WxH gives single frames their own size. A value may be quoted.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace assetgen {

struct Entry {
    std::string kind;     // set, screen, sound, music, ani
    std::string path;     // archive folder (set) or folder/NAME
    std::vector<int> frames;
    int width = 0, height = 0;
    std::string recipe;
    std::multimap<std::string, std::string> args;
    int line = 0;

    std::string Arg(const std::string& key, const std::string& fallback = "") const
    {
        auto it = args.find(key);
        return it == args.end() ? fallback : it->second;
    }
    double Num(const std::string& key, double fallback = 0) const
    {
        auto it = args.find(key);
        return it == args.end() ? fallback : std::stod(it->second);
    }
    std::vector<std::string> All(const std::string& key) const
    {
        std::vector<std::string> out;
        auto range = args.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
        return out;
    }
    bool OnDemand() const { return Arg("il") == "1"; }

    // Size of one frame: rotations swap the sides of odd frames; sizes= overrides single frames.
    void FrameSize(int frame, int& w, int& h) const
    {
        w = width;
        h = height;
        if (Arg("rot") == "1" && (frame & 1)) std::swap(w, h);
        std::string sizes = Arg("sizes");
        std::stringstream ss(sizes);
        std::string item;
        while (std::getline(ss, item, ';')) {
            int f = 0, fw = 0, fh = 0;
            if (std::sscanf(item.c_str(), "%d:%dx%d", &f, &fw, &fh) == 3 && f == frame) {
                w = fw;
                h = fh;
            }
        }
    }
    std::string FrameName(int frame) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "FRAME%02d%s", frame, OnDemand() ? "-IL" : "");
        return name;
    }
    // Folder and entry name of a single-entry line (screen, sound, music, ani).
    std::string Folder() const { return path.substr(0, path.rfind('/')); }
    std::string Name() const { return path.substr(path.rfind('/') + 1); }
};

inline std::vector<std::string> Tokenize(const std::string& line)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else if (!quoted && c == '#' && !any) {
            break;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

inline bool ParseFrames(const std::string& text, std::vector<int>& frames)
{
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        int a = 0, b = 0;
        if (std::sscanf(item.c_str(), "%d-%d", &a, &b) == 2) {
            if (b < a) return false;
            for (int f = a; f <= b; ++f) frames.push_back(f);
        } else if (std::sscanf(item.c_str(), "%d", &a) == 1) {
            frames.push_back(a);
        } else {
            return false;
        }
    }
    return !frames.empty();
}

// Reads the manifest; on a bad line returns false with a message naming it.
inline bool LoadManifest(const std::string& file, std::vector<Entry>& entries, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot open " + file;
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        std::vector<std::string> tok = Tokenize(text);
        if (tok.empty()) continue;
        Entry e;
        e.line = number;
        e.kind = tok[0];
        size_t i = 1;
        auto fail = [&](const char* why) {
            error = file + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        if (tok.size() < 3) return fail("too few fields");
        e.path = tok[i++];
        if (e.kind == "set") {
            if (!ParseFrames(tok[i++], e.frames)) return fail("bad frame list");
        }
        if (e.kind == "set" || e.kind == "screen") {
            if (i >= tok.size() || std::sscanf(tok[i++].c_str(), "%dx%d", &e.width, &e.height) != 2)
                return fail("bad size");
        }
        if (e.kind == "ani") {
            e.recipe = "ani";
            e.args.emplace("records", tok[i++]);
        } else if (e.kind == "set" || e.kind == "screen" || e.kind == "sound" || e.kind == "music") {
            if (i >= tok.size()) return fail("no recipe");
            e.recipe = tok[i++];
        } else {
            return fail("unknown kind");
        }
        for (; i < tok.size(); ++i) {
            size_t eq = tok[i].find('=');
            if (eq == std::string::npos) return fail("argument without '='");
            e.args.emplace(tok[i].substr(0, eq), tok[i].substr(eq + 1));
        }
        entries.push_back(std::move(e));
    }
    return true;
}

}  // namespace assetgen
