// Showing the picture in a window that is not a whole multiple of it: the canvas scaled by
// area weighting (src/media/picture_scale.cpp) into a fullscreen 1366 x 768, a maximised
// 1920 x 969 browser-sized area and a 1920 x 1080 screen, against the whole-number copy at 2x
// that a 1280 x 960 window gets. One iteration is one frame's scaling.
#include <benchmark/benchmark.h>

#include <vector>

#include "media/canvas.h"
#include "media/picture_scale.h"

namespace {

std::vector<uint32_t> stageLikeCanvas() {
    // Tiles of 32 x 32 in a few colours: edges every 32 pixels, as a stage has.
    std::vector<uint32_t> canvas(size_t(kCanvasWidth) * kCanvasHeight);
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x)
            canvas[size_t(y * kCanvasWidth + x)] =
                0xff000000u |
                uint32_t((x / 32 * 37 + y / 32 * 91 + (x ^ y) % 7) * 0x010305 & 0xffffff);
    return canvas;
}

void BM_ScalePicture(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::vector<uint32_t> canvas = stageLikeCanvas();
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    PictureScaler scaler;
    prepareScaler(scaler, width, height, kCanvasWidth, kCanvasHeight);
    for (auto _ : state) {
        scalePicture(canvas.data(), kCanvasWidth, out.data(), width, scaler);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_ScalePicture)->Args({1024, 768})->Args({1292, 969})->Args({1440, 1080});

void BM_ScaleCanvasWhole(benchmark::State& state) {
    const int scale = int(state.range(0));
    const std::vector<uint32_t> canvas = stageLikeCanvas();
    const int width = kCanvasWidth * scale, height = kCanvasHeight * scale;
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    for (auto _ : state) {
        scaleCanvas(canvas.data(), out.data(), width, scale);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_ScaleCanvasWhole)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
