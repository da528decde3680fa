#pragma once
// The picture manifest: tab-separated rows naming every atlas picture.
#include <map>
#include <string>
#include <vector>

namespace ag {

struct Entry {
    std::string name;
    int w = 0, h = 0;
    std::string kind;
    std::string en, zh;
    std::string role;
    std::string motif;
    std::string source; // file:line, for messages
};

// Parsed motif: subject word, plain words and key=value pairs.
struct Motif {
    std::string subject;
    std::vector<std::string> words;
    std::map<std::string, std::string> keys;
    bool has(const std::string& w) const;
    std::string get(const std::string& k, const std::string& def = "") const;
    int num(const std::string& k, int def) const;
};
Motif parseMotif(const std::string& s);

// The whole of s as a decimal int, read as strtol reads it (leading blanks and a sign allowed).
// False, with out left alone, when s is empty, has anything after the number or is out of range.
bool parseInt(const std::string& s, int& out);

// Reads one TSV file; appends rows to `out`, messages to `warnings`. False if unreadable.
bool readManifest(const std::string& path, std::vector<Entry>& out, std::vector<std::string>& warnings);
// Parses TSV text (header row first). Column order follows the header.
void parseManifest(const std::string& text, const std::string& source, std::vector<Entry>& out,
                   std::vector<std::string>& warnings);

// Turns the two-character escape "\n" in a text cell into a line break.
std::string unescapeCell(const std::string& s);

// The digit glyph pictures every number label can ask for: "text" + glyph + style.
std::vector<std::string> glyphNames();
extern const char* const kGlyphs[13];
extern const char* const kGlyphStyles[13];

} // namespace ag
