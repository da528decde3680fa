#pragma once
// Reads a PNG file a band of rows at a time (8-bit RGBA rows, whatever the
// file's own colour type), so that a big picture can load over several frames.
#include <cstdint>
#include <cstdio>
#include <string>

namespace plat {

class PngRows {
public:
    PngRows() = default;
    ~PngRows();
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    // Reads the header; false (error() says why) when the file is not a PNG
    // this reader can take a row at a time (interlaced files are not).
    bool open(const std::string& path);
    int width() const { return width_; }
    int height() const { return height_; }
    int rowsRead() const { return next_; }
    bool finished() const { return next_ >= height_ && ok_; }
    const std::string& error() const { return error_; }

    // Decodes up to n more rows into out (4 * width bytes a row, pitch bytes
    // apart); returns how many were decoded, -1 when the file is damaged.
    int read(std::uint8_t* out, int pitch, int n);

private:
    void close();
    std::FILE* file_ = nullptr;
    void* png_ = nullptr;  // png_structp
    void* info_ = nullptr; // png_infop
    int width_ = 0, height_ = 0, next_ = 0;
    bool ok_ = false;
    std::string error_;
};

} // namespace plat
