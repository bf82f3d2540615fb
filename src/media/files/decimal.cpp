// Decimal numbers in text (see decimal.h).
#include "media/files/decimal.h"

bool parseDecimal(std::string_view s, uint64_t max, uint64_t& out) {
    if (s.empty() || s.size() > 20) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        uint64_t d = static_cast<uint64_t>(c - '0');
        // Overflow is caught before v * 10 + d. With max UINT64_MAX, 18446744073709551615 passes
        // and 18446744073709551616 fails.
        if (v > (max - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}
