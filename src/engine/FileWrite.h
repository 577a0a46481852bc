#pragma once
// Writing a whole file in one go: created (with the given permissions) or truncated, every byte written,
// and closed; false with the reason when any of that fails, so a full disk is never reported as saved.
// Callers that must never leave a half-written file write to a temporary name and rename it.
#include <string>
#include <string_view>

namespace engine {

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* why = nullptr, unsigned mode = 0644);

}  // namespace engine
