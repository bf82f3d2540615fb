// The floor for the game's window figures: a bare SDL2 program that opens a 640 x 480 window,
// clears it and presents it 60 times a second, paced by the clock exactly as the game paces
// (sleep to the next 1/60 s deadline). Under Xvfb it takes the same software path the game
// takes there (no OpenGL framebuffer).
//   floor [--frames N]     runs N frames (default: until closed); prints `first_frame_unix_us T`
//                          when its first frame has been presented
//   floor --read-assets D  reads every file under D/image, D/BGM and D/SE once and prints
//                          `read_assets_us T files N bytes B`
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

long long unixMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int readAssets(const char* dir) {
    namespace fs = std::filesystem;
    const auto start = std::chrono::steady_clock::now();
    long long files = 0, bytes = 0;
    std::vector<char> buffer;
    for (const char* sub : {"image", "BGM", "SE"}) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fs::path(dir) / sub, ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            buffer.assign(size_t(entry.file_size()), 0);
            in.read(buffer.data(), std::streamsize(buffer.size()));
            bytes += in.gcount();
            ++files;
        }
    }
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::printf("read_assets_us %lld files %lld bytes %lld\n", static_cast<long long>(us), files,
                bytes);
    return files > 0 ? 0 : 1;
}

// Sleeps to the next 1/60 s deadline; a late frame starts a new schedule (as the game does).
void paceFrame(uint64_t& paceStart, uint64_t& paceFrames) {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t now = SDL_GetPerformanceCounter();
    if (paceStart == 0) {
        paceStart = now;
        paceFrames = 0;
        return;
    }
    ++paceFrames;
    const uint64_t deadline = paceStart + paceFrames * frequency / 60;
    if (now >= deadline) {
        if (now - deadline > frequency / 120) {
            paceStart = now;
            paceFrames = 0;
        }
        return;
    }
    std::this_thread::sleep_for(
        std::chrono::nanoseconds((deadline - now) * 1000000000ull / frequency));
}

}  // namespace

int main(int argc, char** argv) {
    long long frames = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--read-assets") == 0 && i + 1 < argc)
            return readAssets(argv[++i]);
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoll(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: floor [--frames N] | --read-assets DIR\n");
            return 2;
        }
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    uint64_t paceStart = 0, paceFrames = 0;
    bool quit = false;
    for (long long n = 0; !quit && (frames < 0 || n < frames); ++n) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (n == 0) {
            std::printf("first_frame_unix_us %lld\n", unixMicros());
            std::fflush(stdout);
        }
        paceFrame(paceStart, paceFrames);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
