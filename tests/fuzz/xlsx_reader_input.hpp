// The xlsx reader fed arbitrary bytes as an uploaded workbook: it either reads
// a Workbook whose tables hold as many cells in each column as the table has
// rows, or refuses the file with an Error naming it.
#pragma once

#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "xlsx/reader.hpp"

namespace brae::fuzz {

inline constexpr std::string_view kUploadName = "subida.xlsx";

inline void check_workbook_shape(const Workbook& workbook) {
  for (std::size_t s = 0; s < workbook.size(); ++s) {
    const Table& table = workbook.at(s);
    for (std::size_t c = 0; c < table.width(); ++c) {
      if (table.column(c).size() != table.rows()) {
        fault("una columna leída no tiene tantas celdas como filas la tabla",
              workbook.sheet_names()[s]);
      }
    }
  }
}

inline void read_upload(std::string_view bytes) {
  try {
    check_workbook_shape(xlsx::read_workbook_bytes(bytes, std::string(kUploadName)));
  } catch (const Error& error) {
    expect_names_file(error, kUploadName);
  }
}

}  // namespace brae::fuzz
