/*
 * Turns the raw byte stream into checked messages, and typed text into safe fields. Received bytes
 * pass through Utf8Stream::feed(), then Framer::chunk(), which cuts them at "@"; StringToArray()
 * splits a message into rows and parseWhole() checks its numbers. On the way out wireLine() blanks
 * the framing characters before fields are joined. Utf8Stream and Framer both carry leftovers from
 * one read to the next, so they belong to one connection and must be reset together for a new one.
 */
#include "online/talk_wire.h"

#include <charconv>

namespace kvr::talk {

// "a,0#5,,7" gives {a, 0} and {5, "", 7}: empty fields are kept, so positions hold. Empty text
// gives one row with one empty field, never zero rows.
Rows StringToArray(const std::string& text) {
    Rows rows;
    Row row;
    std::string field;
    for (char c : text) {
        if (c == ',') {
            row.push_back(std::move(field));
            // A moved-from string has no guaranteed content, so it is cleared before reuse.
            field.clear();
        } else if (c == '#') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field += c;
        }
    }
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
    return rows;
}

// Nothing is escaped: a field that still contains "," or "#" would be read back as several.
std::string ArrayToString(const Rows& rows) {
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r) out += '#';
        for (std::size_t f = 0; f < rows[r].size(); ++f) {
            if (f) out += ',';
            out += rows[r][f];
        }
    }
    return out;
}

std::optional<std::int64_t> parseWhole(const std::string& s, std::int64_t lo, std::int64_t hi) {
    // 20 characters are enough for the longest 64-bit value with its sign.
    if (s.empty() || s.size() > 20) return std::nullopt;
    std::int64_t v = 0;
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, v);
    // The whole text must be used up, so "12a", " 12" and "+12" fail, as does a value too large
    // for 64 bits. Both bounds are inclusive.
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Length of the sequence a lead byte starts; 0 for a byte that cannot lead.
int sequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong forms and bytes from F5 up would pass U+10FFFF, so they
    // return 0 like stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// Whether bytes [i, i + n) form one well-formed character (no overlongs,
// surrogates or values past U+10FFFF); checks as many bytes as there are.
bool wellFormed(const std::string& s, std::size_t i, int n, std::size_t avail) {
    const unsigned char c0 = static_cast<unsigned char>(s[i]);
    for (int k = 1; k < n && static_cast<std::size_t>(k) < avail; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return false;
        // Only the second byte has narrower limits: after E0 and F0 they rule out overlongs, after
        // ED surrogates, after F4 values past U+10FFFF.
        if (k == 1) {
            if (c0 == 0xE0 && c < 0xA0) return false;
            if (c0 == 0xED && c > 0x9F) return false;
            if (c0 == 0xF0 && c < 0x90) return false;
            if (c0 == 0xF4 && c > 0x8F) return false;
        }
    }
    return true;
}

// Decodes s; an incomplete but so far well-formed tail is left in `tail`.
std::string decode(const std::string& s, std::string* tail) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = sequenceLength(c);
        if (n == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        const std::size_t avail = s.size() - i;
        // Only the lead byte is replaced and decoding resumes at the next one, so E4 41 becomes a
        // replacement character followed by "A".
        if (!wellFormed(s, i, n, avail)) {
            out += kReplacement;
            ++i;
            continue;
        }
        // The text ends inside a character. With a tail the bytes wait for the next read,
        // otherwise one replacement stands for all of them.
        if (avail < static_cast<std::size_t>(n)) {
            if (tail) {
                *tail = s.substr(i);
            } else {
                out += kReplacement;
            }
            return out;
        }
        out.append(s, i, static_cast<std::size_t>(n));
        i += static_cast<std::size_t>(n);
    }
    return out;
}

} // namespace

std::string Utf8Stream::feed(const std::string& bytes) {
    std::string all = held_ + bytes;
    // Cleared before decoding, because decode() writes the tail only when there is one; old bytes
    // would otherwise be added twice.
    held_.clear();
    return decode(all, &held_);
}

std::string validUtf8(const std::string& bytes) { return decode(bytes, nullptr); }

std::vector<std::string> codePoints(const std::string& utf8) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        int n = sequenceLength(static_cast<unsigned char>(utf8[i]));
        // A byte that cannot lead counts as one piece, so the loop moves on even over invalid
        // text.
        if (n == 0) n = 1;
        const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(n), utf8.size() - i);
        out.push_back(utf8.substr(i, len));
        i += len;
    }
    return out;
}

std::size_t pointCount(const std::string& utf8) { return codePoints(utf8).size(); }

std::string drawable(const std::string& text, std::size_t maxPoints, bool keepBreaks) {
    std::string out;
    std::size_t n = 0;
    for (const std::string& cp : codePoints(validUtf8(text))) {
        // Characters that turn into blanks count toward the limit too.
        if (n == maxPoints) break;
        ++n;
        const unsigned char c = static_cast<unsigned char>(cp[0]);
        if (cp.size() == 1 && (c < 0x20 || c == 0x7F)) {
            out += (keepBreaks && c == '\n') ? "\n" : " ";
        } else if (cp == "\xC2\x85" || cp == "\xE2\x80\xA8" || cp == "\xE2\x80\xA9") {
            out += " "; // other line and paragraph separators
        } else {
            out += cp;
        }
    }
    return out;
}

// Works byte by byte, because these ASCII signs never occur inside a multi-byte UTF-8 character.
// "a,b#c" becomes "a b c".
std::string wireLine(const std::string& typed) {
    std::string out = typed;
    for (char& c : out)
        if (c == '#' || c == ',' || c == '@' || c == '%' || c == '\r') c = ' ';
    return out;
}

std::string breakLine(const std::string& line, std::size_t width) {
    // Also keeps the modulo below from dividing by zero.
    if (width == 0) return line;
    std::string out;
    const auto points = codePoints(line);
    for (std::size_t i = 0; i < points.size(); ++i) {
        out += points[i];
        if (i > 0 && i % width == 0) out += '\n';
    }
    return out;
}

ChunkResult Framer::chunk(const std::string& text) {
    ChunkResult r;
    const bool framed = text.size() >= 1 && text.front() == '%' && text.back() == '%';
    if (framed) {
        std::string rest;
        rest.reserve(text.size());
        // Every "%" goes, not just the outer two, since one read may hold several framed pieces
        // back to back.
        for (char c : text)
            if (c != '%') rest += c;
        if (!rest.empty() && rest.find('@') == std::string::npos) r.receipt = "r";
        savepush += rest;
    } else {
        // Text without both marks is thrown away, but its size still counts toward the limit
        // below.
        r.receipt = "l";
        dropped_ += text.size();
    }
    std::size_t at;
    // What follows the last "@" stays for the next chunk: "lg,0#1" and then "2,5@a," yield
    // "lg,0#12,5" and leave "a,".
    while ((at = savepush.find('@')) != std::string::npos) {
        r.messages.push_back(savepush.substr(0, at));
        savepush.erase(0, at + 1);
        dropped_ = 0;
    }
    // Bounds the memory and the discarded text between two complete messages; each finished
    // message sets dropped_ back to zero.
    if (savepush.size() + dropped_ > kMaxPending) {
        r.overflow = true;
        savepush.clear();
        dropped_ = 0;
    }
    return r;
}

} // namespace kvr::talk
