// The files a command names on its command line, checked before any work
// starts, so that a long run never ends in a file it cannot write:
//   - every input is a file that exists and can be read;
//   - the output is a new path in a folder that exists and can be written, or
//     a regular file there, and never one of the inputs (through another path
//     or a hard link either). A symbolic link, a folder, a device, a pipe or a
//     socket is refused, so the write can never replace such an entry.
// Every refusal is an Error naming the option, the path and the reason.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brae::shell {

//! A file given on the command line, with the option that named it.
struct NamedFile {
  std::string option;
  std::filesystem::path path;
};

//! An Error unless each input is a regular file (links followed) that can be read.
void check_inputs(const std::vector<NamedFile>& inputs);
//! An Error unless `output` can take the command's result without replacing
//! anything but a regular file that is none of `inputs`.
void check_output(const NamedFile& output, const std::vector<NamedFile>& inputs);

//! An Error when two outputs of one command would be one file (the same path,
//! through another spelling, a link to a folder, or a hard link), so that one
//! would overwrite the other.
void check_distinct_outputs(const NamedFile& first, const NamedFile& second);

//! The whole content of a file, held in memory as an uploaded file is.
std::string read_whole_file(const NamedFile& file);

}  // namespace brae::shell
