// The identity of an input file: its name and the SHA-256 of its bytes, so that
// a written workbook can record which files it was made from. Two files with
// the same digest hold the same bytes, whatever they are called.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace brae::reference {

struct InputFile {
  //! The file's name as the user gave it (no folder); empty when there is none.
  std::string name;
  //! SHA-256 of its bytes, 64 lower-case hex digits.
  std::string sha256_hex;
};

//! SHA-256 of the bytes, 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);
//! The identity of bytes already in memory, under the name they came with.
InputFile identify_bytes(std::string name, std::string_view bytes);
//! identify_bytes taken while `meanwhile` runs (say, the reading of the same
//! bytes), on a borrowed thread when one is free. A failure to take the
//! identity is raised before one of `meanwhile`, as if it were taken first.
InputFile identify_bytes_while(std::string name, std::string_view bytes,
                               const std::function<void()>& meanwhile);
//! The identity of a file on disk, read in pieces; named by its file name. An
//! unreadable file is an Error naming it.
InputFile identify_file(const std::filesystem::path& path);

//! Digits of the digest shown beside a file's name: enough to tell files apart.
inline constexpr std::size_t kShownDigestDigits = 12;
//! "name (SHA-256 1a2b3c4d5e6f)", or "sin cargar" for a file that is not there.
std::string describe(const InputFile& file);

}  // namespace brae::reference
