// The program's scratch directory: "valorador_cache" in the program's data
// folder (never the folder it was started from), made on first use, holding
// only short-lived private files. The summary removes every directory of this
// name under the data folder.
#pragma once

#include <filesystem>

namespace brae {

inline constexpr const char* kCacheDirName = "valorador_cache";

//! The scratch directory in `data_folder`, created (mode 0700) when missing;
//! `data_folder` itself must exist.
std::filesystem::path scratch_directory(const std::filesystem::path& data_folder);

}  // namespace brae
