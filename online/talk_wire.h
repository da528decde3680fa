#pragma once
// The chat server's text form: rows joined by "#", fields by ","; messages
// ended by "@"; the server's writes framed by "%". Everything read here comes
// from the network, so every reader is bounded and never throws.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvr::talk {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// Split at "#" into rows and each row at "," into fields; the reverse.
Rows StringToArray(const std::string& text);
std::string ArrayToString(const Rows& rows);
// One row's fields (split at ",").
Row splitRow(std::string_view text);

// A whole decimal number in [lo, hi] (an optional "-" and digits, nothing else).
std::optional<std::int64_t> parseWhole(const std::string& s, std::int64_t lo, std::int64_t hi);

// The largest player number, login number and action counter accepted.
inline constexpr std::int64_t kMaxPlayer = 999999;
inline constexpr std::int64_t kMaxCounter = 2147483647;
// Code points kept of a received chat line.
inline constexpr std::size_t kMaxLine = 64;
// Text received without a complete message before the link is reset.
inline constexpr std::size_t kMaxPending = 256 * 1024;

// Valid UTF-8 out of any bytes (bad sequences become U+FFFD).
std::string validUtf8(const std::string& bytes);
// The code points of valid UTF-8, each as its own string.
std::vector<std::string> codePoints(const std::string& utf8);
// Text safe to draw: control characters (but line breaks when kept) become
// spaces, at most maxPoints code points.
std::string drawable(const std::string& text, std::size_t maxPoints, bool keepBreaks = false);
// A typed line for the wire: "#", ",", "@", "%" and carriage returns become spaces.
std::string wireLine(const std::string& typed);
// A line break after every code point whose position (from 0) is a positive
// multiple of width.
std::string breakLine(const std::string& line, std::size_t width);
// Code points of valid UTF-8.
std::size_t pointCount(const std::string& utf8);

// What one chunk from the server gave.
struct ChunkResult {
    std::vector<std::string> messages; // complete messages, in order
    std::string receipt;               // "r", "l" or "" (send nothing)
    bool overflow = false;             // too much text without a message
};

// The receive side of the framing, on the bytes of one read: a chunk that
// begins and ends with "%" has every "%" removed and joins the buffer ("r"
// when it holds no "@"); any other chunk is dropped ("l"). Messages are cut at
// "@" and only then decoded, so a character split between two framed chunks
// comes out whole.
class Framer {
public:
    ChunkResult chunk(const std::string& bytes);
    void reset() {
        savepush.clear();
        dropped_ = 0;
    }
    std::string savepush; // text not yet ended by "@"

private:
    std::size_t dropped_ = 0; // bytes of unframed chunks since the last message
};

} // namespace kvr::talk
