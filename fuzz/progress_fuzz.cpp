// Fuzzes the progress file's reader: any bytes are read or refused without a fault, and what is
// read writes back to a text that reads as the same progress.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/progress_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Progress progress;
    ProgressError error;
    if (!parseProgress(text, progress, error)) {
        if (error.message.empty() || !(progress == Progress{})) std::abort();
        return 0;
    }
    Progress back;
    if (!parseProgress(formatProgress(progress), back, error) || !(back == progress)) std::abort();
    return 0;
}
