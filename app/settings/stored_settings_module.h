// What the settings module offers the command-line tool: plain C, so that the
// tool and the module only have to agree on these two signatures.
#pragma once

#include <cstddef>

extern "C" {

// Receives the stored text of a percentage (not NUL-terminated).
typedef void (*qmc_settings_take_value)(void* context, const char* value, std::size_t size);

int qmc_settings_read_scale(const char* key, qmc_settings_take_value take, void* context) noexcept;  // 1: read
int qmc_settings_write_scale(const char* key, const char* value) noexcept;                           // 1: stored
}

// The module's file name, and the symbols looked up in it.
inline constexpr const char* kSettingsModuleFile = "libqmc-settings.so";
inline constexpr const char* kReadScaleSymbol = "qmc_settings_read_scale";
inline constexpr const char* kWriteScaleSymbol = "qmc_settings_write_scale";
