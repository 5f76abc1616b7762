// Housekeeping after a summary: emptying the upload folder of the reference
// files, and removing the program's scratch directories under a folder tree.
#pragma once

#include <filesystem>
#include <ostream>

namespace brae::shell {

//! Deletes every regular file (or link to one) directly inside `folder`, in
//! listing order; sub-folders and what they hold stay. A folder that does not
//! exist or cannot be listed, or a file that cannot be deleted, is an Error
//! (files deleted before it stay deleted).
void clear_upload_folder(const std::filesystem::path& folder);

//! Removes, with all they hold, the directories named as the scratch directory
//! in the tree under `base_path`, walking it top down without following links
//! and without entering what it removes. A removal that fails prints
//! "Error al borrar <path>: <error>" to `out` and the walk goes on; folders that
//! cannot be listed are passed over.
void delete_cache_dirs(const std::filesystem::path& base_path, std::ostream& out);

//! Removes the scratch directory of the data folder when it is empty (one
//! still in use by another process stays); no error is reported.
void remove_scratch_folder_if_empty(const std::filesystem::path& data_folder);

}  // namespace brae::shell
