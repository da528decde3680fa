/*
 * Turns tab-separated manifest text into Entry rows, and motif strings into a subject, plain words
 * and key=value pairs. readManifest loads a file whole and hands it to parseManifest, which
 * appends to the caller's vectors, so several files can feed one list. The first line that is
 * neither blank nor a comment fixes the column order for the rest. A bad header or size becomes a
 * warning, not a failure. The motif column is stored as raw text, which parseMotif takes
 * separately.
 */
#include "tools/assetgen/manifest.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ag {

const char* const kGlyphs[13] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "%d", "%k", "%m"};
const char* const kGlyphStyles[13] = {"c", "g", "b", "i", "t", "", "a", "e", "y", "o", "p", "u", "r"};

std::vector<std::string> glyphNames() {
    std::vector<std::string> v;
    // Style is the outer loop, so names come out grouped by style: text0c, text1c and on to
    // text%mc, then text0g. The percent glyphs go in literally.
    for (auto* s : kGlyphStyles)
        for (auto* g : kGlyphs) v.push_back(std::string("text") + g + s);
    return v;
}

bool Motif::has(const std::string& w) const {
    if (subject == w) return true;
    for (auto& x : words)
        if (x == w) return true;
    return false;
}

std::string Motif::get(const std::string& k, const std::string& def) const {
    auto it = keys.find(k);
    return it == keys.end() ? def : it->second;
}

int Motif::num(const std::string& k, int def) const {
    auto it = keys.find(k);
    if (it == keys.end()) return def;
    // stoi reads a leading number and ignores the rest, so "12px" gives 12; text with no number,
    // or one too large for int, throws and yields def.
    try {
        return std::stoi(it->second);
    } catch (...) {
        return def;
    }
}

bool parseInt(const std::string& s, int& out) {
    const char* begin = s.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

Motif parseMotif(const std::string& s) {
    Motif m;
    std::istringstream in(s);
    std::string w;
    while (in >> w) {
        for (auto& c : w)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        auto eq = w.find('=');
        // A word that starts with '=' has no key and counts as a plain word. Only the first '='
        // splits, so "a=b=c" stores "b=c" under "a", and a repeated key keeps its last value.
        if (eq != std::string::npos && eq > 0) {
            m.keys[w.substr(0, eq)] = w.substr(eq + 1);
        } else if (m.subject.empty()) {
            m.subject = w;
        } else {
            m.words.push_back(w);
        }
    }
    return m;
}

std::string unescapeCell(const std::string& s) {
    std::string o;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            o += '\n';
            ++i;
        } else {
            o += s[i];
        }
    }
    return o;
}

static std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        size_t t = line.find('\t', start);
        f.push_back(line.substr(start, t == std::string::npos ? std::string::npos : t - start));
        if (t == std::string::npos) break;
        start = t + 1;
    }
    return f;
}

static bool toInt(const std::string& s, int& v) {
    try {
        size_t used = 0;
        v = std::stoi(s, &used);
        // v is already written when the range check fails, so the caller must replace it.
        return used > 0 && v > 0 && v <= 4096;
    } catch (...) {
        return false;
    }
}

void parseManifest(const std::string& text, const std::string& source, std::vector<Entry>& out,
                   std::vector<std::string>& warnings) {
    std::istringstream in(text);
    std::string line;
    std::map<std::string, int> col;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto f = splitTabs(line);
        if (col.empty()) {
            // splitTabs returns at least one field, so col is never empty after this and the
            // header is read only once.
            for (size_t i = 0; i < f.size(); ++i) col[f[i]] = int(i);
            if (!col.count("name") || !col.count("w") || !col.count("h")) {
                warnings.push_back(source + ": header lacks name/w/h");
                return;
            }
            continue;
        }
        auto cell = [&](const char* k) -> std::string {
            auto it = col.find(k);
            // A row may stop early: columns past its last field read as empty, just like columns
            // the header lacks.
            if (it == col.end() || it->second >= int(f.size())) return "";
            return f[size_t(it->second)];
        };
        Entry e;
        e.source = source + ":" + std::to_string(lineNo);
        e.name = cell("name");
        if (e.name.empty()) continue;
        if (!toInt(cell("w"), e.w) || !toInt(cell("h"), e.h)) {
            warnings.push_back(e.source + ": bad size for " + e.name + ", using 32x32");
            // Both sides are reset, since one may have parsed well and the other may hold a
            // rejected value such as 5000.
            e.w = e.h = 32;
        }
        e.kind = cell("kind");
        e.en = unescapeCell(cell("en"));
        e.zh = unescapeCell(cell("zh"));
        e.role = cell("role");
        e.motif = cell("motif");
        out.push_back(std::move(e));
    }
}

bool readManifest(const std::string& path, std::vector<Entry>& out, std::vector<std::string>& warnings) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    // A file without a usable header still returns true; only the warning tells the caller.
    parseManifest(ss.str(), path, out, warnings);
    return true;
}

} // namespace ag
