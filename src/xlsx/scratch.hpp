// The program's scratch directory: "valorador_cache" under the current working
// directory, made on first use, holding only short-lived private files (the
// workbook writer's temporary files). The summary removes every directory of
// this name under the working directory.
#pragma once

#include <filesystem>

namespace brae {

inline constexpr const char* kCacheDirName = "valorador_cache";

//! The scratch directory, created (mode 0700) when missing.
std::filesystem::path scratch_directory();

}  // namespace brae
