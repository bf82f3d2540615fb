// PNG and JPEG decoding to RGBA, and the screenshot's PNG writing.
// libpng and libjpeg report errors by longjmp. The jumps stay inside the *Raw functions below:
// they are plain C in spirit and hold only raw pointers, so no C++ object with a destructor is
// ever jumped over. The C++ wrappers own the memory and call them.
#include "media/image_decode.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "media/files/input_file.h"
#include "media/files/output_file.h"

namespace {

// ---- PNG ----------------------------------------------------------------------------------

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void pngRead(png_structp png, png_bytep out, size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->offset) png_error(png, "file ends too soon");
    std::memcpy(out, src->data + src->offset, length);
    src->offset += length;
}

void pngQuietWarning(png_structp, png_const_charp) {}

// The decoders' messages go to the caller's reason, never to standard error.
constexpr size_t kMessageBytes = 200;

void pngFail(png_structp png, png_const_charp message) {
    if (auto* text = static_cast<char*>(png_get_error_ptr(png)))
        std::snprintf(text, kMessageBytes, "%s", message);
    png_longjmp(png, 1);
}

// Asks the caller for width * height * 4 bytes; null refuses the image.
using PixelAllocator = uint8_t* (*)(void* context, uint32_t width, uint32_t height);

bool decodePngRaw(const uint8_t* data, size_t size, PixelAllocator allocate, void* context,
                  char* message) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, message, pngFail, pngQuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, size, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colourType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        png_error(png, "image too large");

    // Everything becomes 8-bit RGBA: palette and low-depth grey expanded, tRNS turned into
    // alpha, 16-bit scaled down, grey copied into R, G and B, opaque alpha added where missing.
    png_set_expand(png);
    if (depth == 16) png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row size");

    uint8_t* pixels = allocate(context, width, height);
    if (!pixels) png_longjmp(png, 1);  // the allocator has given the reason
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, pixels + size_t(y) * width * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool writePngRaw(std::FILE* file, const uint8_t* rgb, int width, int height) {
    char message[kMessageBytes] = "";
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, message, pngFail, pngQuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * width * 3));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---- JPEG ---------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr manager;  // first, so the library's pointer to it is a pointer to us
    std::jmp_buf jump;
    bool truncated;
    bool tooManyScans;
    char* message;  // kMessageBytes for the reason of a failure, or null
};

void jpegFail(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (error->message && error->manager.msg_code != 0) {
        char text[JMSG_LENGTH_MAX];
        error->manager.format_message(cinfo, text);
        std::snprintf(error->message, kMessageBytes, "%s", text);
    }
    std::longjmp(error->jump, 1);
}

// Warnings are silent; a file that ends before its last scan counts as damaged (libjpeg would
// otherwise fill the missing rows with grey and call it a success).
void jpegMessage(j_common_ptr cinfo, int level) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (level < 0 && error->manager.msg_code == JWRN_JPEG_EOF) error->truncated = true;
}

// Called by libjpeg as it reads a progressive file's scans: a scan beyond kMaxJpegScans ends
// the decoding. Each scan may pass over every block of the image, so their number, not the
// file's size, bounds the time a file takes.
void jpegScanLimit(j_common_ptr cinfo) {
    const int scan = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
    if (scan <= kMaxJpegScans) return;
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (error->message)
        std::snprintf(error->message, kMessageBytes,
                      "a progressive JPEG of more than %d scans; at most %d are read",
                      kMaxJpegScans, kMaxJpegScans);
    error->tooManyScans = true;
    error->manager.msg_code = 0;
    jpegFail(cinfo);
}

// `limited` is set when the file was refused for a limit of ours rather than for damage.
bool decodeJpegRaw(const uint8_t* data, size_t size, PixelAllocator allocate, void* context,
                   char* message, bool& limited) {
    jpeg_decompress_struct cinfo;
    JpegError error;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpegScanLimit;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegMessage;
    error.truncated = false;
    error.tooManyScans = false;
    error.message = message;
    if (setjmp(error.jump)) {
        limited = error.tooManyScans;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxImageSide ||
        cinfo.image_height > kMaxImageSide) {
        std::snprintf(message, kMessageBytes, "%u x %u pixels; at most 8192 a side",
                      unsigned(cinfo.image_width), unsigned(cinfo.image_height));
        error.manager.msg_code = 0;
        jpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
    }
    // Adobe CMYK files are stored inverted; everything else libjpeg-turbo turns into RGBA itself.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    // The pixels are asked for from the header's size, before any scan is read: a progressive
    // file's scans are all read into coefficient buffers (2 bytes a sample) when decoding starts.
    jpeg_calc_output_dimensions(&cinfo);
    uint32_t width = cinfo.output_width;
    uint32_t height = cinfo.output_height;
    error.manager.msg_code = 0;  // our own refusals below keep the reason already given
    if (cinfo.output_components != 4) jpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
    uint8_t* pixels = allocate(context, width, height);
    if (!pixels) jpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != width || cinfo.output_height != height)
        jpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
    while (cinfo.output_scanline < height) {
        JSAMPROW row = pixels + size_t(cinfo.output_scanline) * width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (error.truncated) {
        std::snprintf(message, kMessageBytes, "the JPEG data ends before the image does");
        return false;
    }
    if (cmyk) {
        for (size_t i = 0; i < size_t(width) * height * 4; i += 4) {
            unsigned k = pixels[i + 3];
            for (int c = 0; c < 3; ++c) pixels[i + c] = uint8_t(pixels[i + c] * k / 255);
            pixels[i + 3] = 255;
        }
    }
    return true;
}

struct Allocation {
    RgbaImage* image;
    size_t limit;          // pixel bytes allowed
    char* message;         // kMessageBytes
    bool refused = false;  // the pixels were refused: the image itself may be sound
};

uint8_t* allocateInto(void* context, uint32_t width, uint32_t height) {
    auto* allocation = static_cast<Allocation*>(context);
    RgbaImage* image = allocation->image;
    const size_t bytes = size_t(width) * height * 4;
    if (bytes > allocation->limit) {
        std::snprintf(allocation->message, kMessageBytes,
                      "%u x %u pixels need %.1f MB, more than the %.1f MB left for images",
                      unsigned(width), unsigned(height), double(bytes) / (1 << 20),
                      double(allocation->limit) / (1 << 20));
        allocation->refused = true;
        return nullptr;
    }
    try {
        image->pixels.assign(size_t(width) * height * 4, 0);
    } catch (const std::bad_alloc&) {
        std::snprintf(allocation->message, kMessageBytes, "out of memory for %u x %u pixels",
                      unsigned(width), unsigned(height));
        allocation->refused = true;
        return nullptr;
    }
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    return image->pixels.data();
}

bool finish(bool ok, RgbaImage& out) {
    if (!ok) out = RgbaImage{};
    return ok;
}

bool isPng(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }
bool isJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

bool decodeWithin(const uint8_t* data, size_t size, size_t limit, RgbaImage& out,
                  std::string* why) {
    char message[kMessageBytes] = "";
    Allocation allocation{&out, limit, message};
    bool ok = false;
    const char* kind = "PNG";
    if (isPng(data, size)) {
        ok = decodePngRaw(data, size, allocateInto, &allocation, message);
    } else if (isJpeg(data, size)) {
        kind = "JPEG";
        bool limited = false;
        ok = decodeJpegRaw(data, size, allocateInto, &allocation, message, limited);
        allocation.refused |= limited;
    } else {
        std::snprintf(message, kMessageBytes, "%s",
                      size == 0 ? "the file is empty" : "not a PNG or JPEG image");
        kind = nullptr;
    }
    if (!ok && why)
        *why = kind && !allocation.refused
                   ? std::string("damaged ") + kind + ": " + (message[0] ? message : "unreadable")
                   : message;
    return finish(ok, out);
}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, RgbaImage& out) {
    if (!isPng(data, size)) return false;
    return decodeWithin(data, size, SIZE_MAX, out, nullptr);
}

bool decodeJpeg(const uint8_t* data, size_t size, RgbaImage& out) {
    if (!isJpeg(data, size)) return false;
    return decodeWithin(data, size, SIZE_MAX, out, nullptr);
}

bool decodeImage(const uint8_t* data, size_t size, RgbaImage& out) {
    return decodeWithin(data, size, SIZE_MAX, out, nullptr);
}

bool decodeImageWithin(const uint8_t* data, size_t size, size_t maxPixelBytes, RgbaImage& out,
                       std::string& why) {
    return decodeWithin(data, size, maxPixelBytes, out, &why);
}

bool readFileBytes(const char* path, std::vector<uint8_t>& out) {
    std::string why;
    return readRegularFile(path, kMaxImageFileBytes, out, why);
}

bool loadImageFile(const char* path, size_t maxPixelBytes, RgbaImage& out, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!readRegularFile(path, kMaxImageFileBytes, bytes, why)) return false;
    return decodeImageWithin(bytes.data(), bytes.size(), maxPixelBytes, out, why);
}

bool writePngRgb(const char* path, const uint8_t* rgba, int width, int height, bool onlyNew) {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i)
        std::memcpy(&rgb[i * 3], rgba + i * 4, 3);
    OutputFile out;
    std::string why;
    if (!(onlyNew ? openNewOutput(path, out, why) : openOutput(path, out, why))) return false;
    std::FILE* file = outputStream(out);
    errno = 0;
    if (!file || !writePngRaw(file, rgb.data(), width, height)) {
        const int error = errno ? errno : EIO;
        abandonOutput(out);
        errno = error;
        return false;
    }
    return commitOutput(out, why);
}
