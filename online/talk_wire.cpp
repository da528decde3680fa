/*
 * Turns the chat server's bytes into messages, rows and numbers, and prepares text for drawing or
 * sending. Incoming bytes enter Framer::chunk, which gathers them in savepush, cuts at "@" and
 * passes each message through validUtf8; StringToArray can then split a message into fields and
 * parseWhole read the numbers among them. drawable and breakLine work on whole code points, so
 * they cut no valid character in half. Only Framer keeps state between calls.
 */
#include "online/talk_wire.h"

#include <charconv>

namespace kvr::talk {

// Never returns an empty row: "" gives one empty field, and "a," gives "a" and "".
Row splitRow(std::string_view text) {
    Row row;
    for (std::size_t at = 0;;) {
        const std::size_t comma = text.find(',', at);
        if (comma == std::string_view::npos) {
            row.emplace_back(text.substr(at));
            return row;
        }
        row.emplace_back(text.substr(at, comma - at));
        at = comma + 1;
    }
}

Rows StringToArray(const std::string& text) {
    Rows rows;
    const std::string_view all(text);
    for (std::size_t at = 0;;) {
        const std::size_t hash = all.find('#', at);
        if (hash == std::string_view::npos) {
            rows.push_back(splitRow(all.substr(at)));
            return rows;
        }
        rows.push_back(splitRow(all.substr(at, hash - at)));
        at = hash + 1;
    }
}

// Nothing is escaped: a field that holds "#" or "," reads back as more than one, so such marks
// must be gone beforehand.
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
    // The longest 64-bit value, "-9223372036854775808", has 20 characters.
    if (s.empty() || s.size() > 20) return std::nullopt;
    std::int64_t v = 0;
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, v);
    // from_chars reports overflow through ec, and the pointer test refuses trailing text: "12a"
    // reads 12 but stops before the end.
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Length of the sequence a lead byte starts; 0 for a byte that cannot lead.
int sequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    // 0x80 to 0xBF only continue a character; 0xC0, 0xC1 and 0xF5 upward occur in no valid UTF-8.
    return 0;
}

// Whether bytes [i, i + n) form one well-formed character (no overlongs,
// surrogates or values past U+10FFFF); checks as many bytes as there are.
bool wellFormed(const std::string& s, std::size_t i, int n, std::size_t avail) {
    const unsigned char c0 = static_cast<unsigned char>(s[i]);
    for (int k = 1; k < n && static_cast<std::size_t>(k) < avail; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return false;
        if (k == 1) {
            // The second byte settles these cases: E0 80 would begin an overlong form, and ED A0 a
            // surrogate.
            if (c0 == 0xE0 && c < 0xA0) return false;
            if (c0 == 0xED && c > 0x9F) return false;
            if (c0 == 0xF0 && c < 0x90) return false;
            if (c0 == 0xF4 && c > 0x8F) return false;
        }
    }
    return true;
}

// Decodes s; bad or cut sequences become U+FFFD.
std::string decode(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            // A run of ASCII at once.
            std::size_t end = i + 1;
            while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80) ++end;
            out.append(s, i, end - i);
            i = end;
            continue;
        }
        const int n = sequenceLength(c);
        if (n == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        const std::size_t avail = s.size() - i;
        // Tested before the length, so a bad byte and a cut tail differ: E2 41 gives U+FFFD and
        // then "A", as only the lead byte is skipped, while E2 82 at the end gives a single
        // U+FFFD.
        if (!wellFormed(s, i, n, avail)) {
            out += kReplacement;
            ++i;
            continue;
        }
        if (avail < static_cast<std::size_t>(n)) {
            out += kReplacement;
            return out;
        }
        out.append(s, i, static_cast<std::size_t>(n));
        i += static_cast<std::size_t>(n);
    }
    return out;
}

} // namespace

std::string validUtf8(const std::string& bytes) { return decode(bytes); }

std::vector<std::string> codePoints(const std::string& utf8) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        int n = sequenceLength(static_cast<unsigned char>(utf8[i]));
        // A stray byte counts as one point, so the loop moves on even when the input is not valid
        // UTF-8.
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

std::string wireLine(const std::string& typed) {
    std::string out = typed;
    // The marks are ASCII, and no byte of a longer UTF-8 character is, so replacing single bytes
    // harms no other character. A line feed stays.
    for (char& c : out)
        if (c == '#' || c == ',' || c == '@' || c == '%' || c == '\r') c = ' ';
    return out;
}

std::string breakLine(const std::string& line, std::size_t width) {
    if (width == 0) return line;
    std::string out;
    const auto points = codePoints(line);
    for (std::size_t i = 0; i < points.size(); ++i) {
        out += points[i];
        // The break follows the point at position i, so the first line holds width + 1 points:
        // with width 3, "abcdefgh" becomes "abcd", "efg" and "h".
        if (i > 0 && i % width == 0) out += '\n';
    }
    return out;
}

ChunkResult Framer::chunk(const std::string& bytes) {
    ChunkResult r;
    // A lone "%" is both first and last byte and so counts as framed; it adds nothing and gets no
    // receipt.
    const bool framed = !bytes.empty() && bytes.front() == '%' && bytes.back() == '%';
    if (framed) {
        std::string rest = bytes;
        std::erase(rest, '%');
        if (!rest.empty() && rest.find('@') == std::string::npos) r.receipt = "r";
        savepush += rest;
    } else {
        r.receipt = "l";
        // Dropped bytes are not stored but count towards kMaxPending, so an endless run of
        // unframed chunks still ends in overflow.
        dropped_ += bytes.size();
    }
    // "@" never occurs inside a UTF-8 sequence: cut on the bytes, decode each
    // message whole, and take the cut text off the buffer once.
    std::size_t from = 0;
    for (std::size_t at; (at = savepush.find('@', from)) != std::string::npos; from = at + 1) {
        // For example, "%ab%" leaves "ab" in savepush with receipt "r"; "%c@d%" then yields the
        // message "abc" and keeps "d".
        r.messages.push_back(validUtf8(savepush.substr(from, at - from)));
        dropped_ = 0;
    }
    savepush.erase(0, from);
    // Messages already cut in this call are still returned along with the overflow flag.
    if (savepush.size() + dropped_ > kMaxPending) {
        r.overflow = true;
        savepush.clear();
        dropped_ = 0;
    }
    return r;
}

} // namespace kvr::talk
