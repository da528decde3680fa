// Row-at-a-time PNG reading through libpng.
#include "platform/png_rows.h"

#include <png.h>

#include <csetjmp>

namespace plat {

namespace {

// Largest side open() lets libpng accept; a row then holds at most 16384 * 4 = 65536 bytes, so the
// byte count of a row fits an int.
constexpr int kMaxSide = 16384;

// libpng must not get control back from its error callback, so this copies the message into the
// error_ string handed over in open() and jumps to the latest setjmp, in open() or read().
void onError(png_structp png, png_const_charp msg) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = msg ? msg : "PNG error";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

} // namespace

PngRows::~PngRows() { close(); }

void PngRows::close() {
    if (png_) {
        auto* png = static_cast<png_structp>(png_);
        auto* info = static_cast<png_infop>(info_);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    png_ = info_ = nullptr;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    ok_ = false;
}

bool PngRows::open(const std::string& path) {
    close();
    width_ = height_ = next_ = 0;
    error_.clear();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) {
        error_ = "cannot open " + path;
        return false;
    }
    png_byte sig[8];
    // These eight bytes are consumed here, which is why png_set_sig_bytes() below tells libpng not
    // to look for them again.
    if (std::fread(sig, 1, 8, file_) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        error_ = path + " is not a PNG file";
        close();
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error_, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Stored before the check, so that close() can free whichever of the two was made.
    png_ = png;
    info_ = info;
    if (!png || !info) {
        error_ = "out of memory";
        close();
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        close();
        return false;
    }
    png_init_io(png, file_);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        error_ = "interlaced";
        close();
        return false;
    }
    // Every colour type becomes 8-bit RGBA.
    const int type = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds alpha 255 only to rows still without alpha; files with their own alpha or tRNS entries
    // keep it.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Must follow the transforms above, because the row size checked below is that of the
    // converted rows: 100 pixels wide gives 400 bytes.
    png_read_update_info(png, info);
    width_ = static_cast<int>(png_get_image_width(png, info));
    height_ = static_cast<int>(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width_) * 4) {
        error_ = "unexpected row size";
        close();
        return false;
    }
    ok_ = true;
    return true;
}

int PngRows::read(std::uint8_t* out, int pitch, int n) {
    if (!ok_) return -1;
    auto* png = static_cast<png_structp>(png_);
    // Volatile: read after a longjmp back here.
    volatile int done = 0;
    // The jump point set in open() ended with that call, so each read sets its own.
    if (setjmp(png_jmpbuf(png))) {
        next_ += done;
        close();
        return -1;
    }
    while (done < n && next_ + done < height_) {
        png_read_row(png, out + static_cast<std::ptrdiff_t>(done) * pitch, nullptr);
        done = done + 1;
    }
    next_ += done;
    if (next_ >= height_) {
        // The rest of the file is not needed.
        std::fclose(file_);
        file_ = nullptr;
    }
    return done;
}

} // namespace plat
