// The one page, "/", and what a POST to it does: the page handler `index`
// dispatches a post to the first form that validates (setup, module 1, module
// 2), runs the setup action or the module guards and action, and answers with
// a redirect carrying a flashed message, a download, or the page itself.
//
// Every failure inside the setup or a module action takes the common failure
// path: the error and its causes are printed to the console, the message is
// flashed with "danger" behind its prefix, and the answer is a redirect to "/".
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "shell/application.hpp"
#include "shell/multipart.hpp"
#include "shell/session.hpp"

namespace brae::shell {

inline constexpr const char* kXlsxMediaType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
inline constexpr const char* kModule1DownloadSuffix = "_BRAE_activos_valorados.xlsx";
inline constexpr const char* kModule2DownloadSuffix = "_resumen_valoraciones.xlsx";
inline constexpr const char* kCsrfFieldName = "csrf_token";
//! What a failed module action's message follows, on the page and on the
//! command line alike.
inline constexpr const char* kModuleErrorPrefix = "Error al generar el archivo: ";

struct PageRequest {
  bool is_post = false;
  FormData* form =
      nullptr;  //!< the posted fields and files (POST only); a module takes its file's bytes
  Session* session = nullptr;  //!< read from the cookie; flashes are added here
};

struct PageResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::string location;             //!< set for a redirect
  std::string content_disposition;  //!< set for a download
};

//! The page handler.
PageResponse index(Application& app, const PageRequest& request);

//! True when the name has a "." and its last extension, in lower case, is xlsx.
bool allowed_file(std::string_view filename);
//! An absolute path unchanged; a relative one joined to the working directory.
std::filesystem::path resource_path(const std::filesystem::path& relative_path);
//! The program's own data folder: the one that holds the upload folder (and the
//! scratch folder). The summary's clean-up walks this folder and no other.
std::filesystem::path data_folder(const Config& config);
//! The operator name: the file name up to its first "_", or the whole name.
std::string OR_name(std::string_view filename);
//! The name without anything up to its last slash or backslash.
std::string last_path_component(std::string_view filename);
//! Content-Disposition of an attachment: the name quoted, with every byte that
//! is not printable ASCII, a quote or a backslash replaced by "_", and, when a
//! byte had to be replaced, also the exact name as filename* in UTF-8.
std::string attachment_disposition(std::string_view filename);

//! Prints an error and the chain of errors nested in it.
void print_error_chain(std::ostream& out, std::string_view context, const std::exception& error);

}  // namespace brae::shell
