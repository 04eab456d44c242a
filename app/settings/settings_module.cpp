// The settings store as a module the command-line tool loads only when a
// command needs a stored percentage: Qt Core and the libraries it pulls in
// cost every process about 11 ms and 8 MB when linked, which is half the run
// of `info` on a small file. The functions take C types only, and hand the
// value to a callback, so nothing of C++ or Qt crosses the module's edge.
#include <cstddef>

#include "stored_settings.h"
#include "stored_settings_module.h"

extern "C" {

__attribute__((visibility("default"))) int qmc_settings_read_scale(const char* key, qmc_settings_take_value take,
                                                                   void* context) noexcept {
    try {
        const std::string value = qmc::settings::readScale(key);
        take(context, value.data(), value.size());
        return 1;
    } catch (...) {
        return 0;
    }
}

__attribute__((visibility("default"))) int qmc_settings_write_scale(const char* key, const char* value) noexcept {
    try {
        qmc::settings::writeScale(key, value);
        return 1;
    } catch (...) {
        return 0;
    }
}
}
