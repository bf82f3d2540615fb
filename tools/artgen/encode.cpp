// PNG and JPEG writers for the generator.
#include "encode.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace artgen {

namespace {
// Owns the output stream, so a throw anywhere between opening and closing still closes the file
// through the destructor.
struct File {
    FILE* f;
    explicit File(const std::string& path) : f(std::fopen(path.c_str(), "wb")) {
        if (!f) throw std::runtime_error(path + ": cannot create");
    }
    ~File() {
        if (f) std::fclose(f);
    }
    // fclose flushes buffered data, so a full disk may only show up here. Clearing f first stops
    // the destructor from closing the stream a second time.
    void close(const std::string& path) {
        int rc = std::fclose(f);
        f = nullptr;
        if (rc != 0) throw std::runtime_error(path + ": write failed");
    }
};
}  // namespace

void writePng(const std::string& path, const Canvas& image) {
    File file(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error(path + ": libpng could not start");
    }
    // Each row pointer aims straight into the canvas, with no copy of the image. This relies on
    // Rgba being four consecutive bytes r, g, b, a, which is the 8-bit RGBA row layout set in the
    // header below.
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] =
            reinterpret_cast<png_bytep>(const_cast<Rgba*>(&image.pixels[size_t(y) * image.width]));
    // libpng reports errors by longjmp back to this point. The structs are freed here, and the
    // thrown exception unwinds through File, which closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error(path + ": libpng failed");
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    file.close(path);
}

void writeJpeg(const std::string& path, const Canvas& image, int quality) {
    File file(path);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.f);
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    // Three components, because the loop below copies r, g and b and drops alpha.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Full-resolution chroma keeps the thin coloured outlines of the pixel art from bleeding.
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    // Fits the Huffman tables to this image rather than using the standard ones, which gives a
    // smaller file.
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(image.width) * 3);
    // jpeg_write_scanlines advances next_scanline by the one row passed, so this loop visits each
    // y once, top to bottom.
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = int(cinfo.next_scanline);
        for (int x = 0; x < image.width; ++x) {
            const Rgba& c = image.at(x, y);
            row[size_t(x) * 3 + 0] = c.r;
            row[size_t(x) * 3 + 1] = c.g;
            row[size_t(x) * 3 + 2] = c.b;
        }
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&cinfo, &rp, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    file.close(path);
}

}  // namespace artgen
