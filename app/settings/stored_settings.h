// The two stored percentages, shared by the desktop program and the command
// line: one per-user store under the application name
// "quorvex-mesh-convertor", section "Settings". Values are text, exactly as
// typed in the scaling dialog; "100" when nothing is stored.
#pragma once

#include <string>

namespace qmc::settings {

inline constexpr const char* kScaleToObj = "ScaleToObj";
inline constexpr const char* kScaleFromObj = "ScaleFromObj";

// The command-line tool's version loads the store when first needed and throws
// std::runtime_error when it cannot; the desktop program's never throws.
std::string readScale(const char* key);
void writeScale(const char* key, const std::string& value);

// False in builds without a settings store (readScale then always gives "100").
bool available();

}  // namespace qmc::settings
