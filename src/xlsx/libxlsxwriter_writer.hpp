// The former workbook writer (libxlsxwriter), for side-by-side timing only.
#pragma once

#include <filesystem>

#include "xlsx/writer.hpp"

namespace brae::xlsx {

void write_workbook_file_libxlsxwriter(const Workbook& workbook, const std::filesystem::path& path,
                                       const WriteOptions& options = {});

}  // namespace brae::xlsx
