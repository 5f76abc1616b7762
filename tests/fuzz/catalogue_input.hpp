// The UC catalogue reader fed arbitrary bytes as a catalogue file (written to a
// file of this process, since the reader takes a path): it reads a Table whose
// columns all hold one cell per row, or refuses with an Error naming the file.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "reference/catalogues.hpp"

namespace brae::fuzz {

inline const std::filesystem::path& catalogue_scratch_path() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("brae-fuzz-" + std::to_string(::getpid()) + "-" + reference::kCatalogue14File);
  return path;
}

inline void read_catalogue_bytes(std::string_view bytes) {
  const std::filesystem::path& path = catalogue_scratch_path();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fault("no se pudo escribir el archivo de prueba", path.string());
  }
  // The file goes as soon as it is read: a fuzzing run is many processes and
  // none should leave its scratch file behind in the temporary folder.
  struct RemovedAfterReading {
    const std::filesystem::path& path;
    ~RemovedAfterReading() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } removed{path};
  try {
    const Table table = reference::read_catalogue(path);
    for (std::size_t c = 0; c < table.width(); ++c) {
      if (table.column(c).size() != table.rows()) {
        fault("una columna del catálogo no tiene tantas celdas como filas", table.columns()[c]);
      }
    }
  } catch (const Error& error) {
    expect_names_file(error, path.filename().string());
  }
}

}  // namespace brae::fuzz
