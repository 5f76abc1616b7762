// The application object: its folders (templates, static files, catalogues),
// its settings, the keys of its session cookie and tokens, the UC catalogues
// loaded at start, the two module computations, the last run's reports and
// the run-time input store once created. One per serving process; the tests build their own with
// their own settings and folders.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "reference/catalogues.hpp"
#include "shell/config.hpp"
#include "shell/report_store.hpp"
#include "shell/run_report.hpp"
#include "shell/session.hpp"
#include "valuation/run_state.hpp"

namespace brae::shell {

class RuntimeStore;

//! What a module computation answers: the xlsx bytes of the download and the
//! totals of the run's report (the page adds the rest). Made from the bytes
//! alone, the report holds no totals.
struct ModuleOutput {
  ModuleOutput(std::string download = {}) : bytes(std::move(download)) {}  // NOLINT: implicit
  std::string bytes;
  RunReport report;
};

//! The computations behind the two module forms. They get the upload's bytes and
//! the user's file name and return the download with the report's totals; any
//! failure is an exception that the page's failure path reports. The bytes are
//! theirs, so that a large upload is let go once its sheets are read.
struct ModuleComputations {
  std::function<ModuleOutput(std::string upload, const std::string& file_name,
                             const valuation::ReferenceInputs& inputs,
                             const reference::Catalogues& catalogues, std::ostream& out)>
      value_upload;
  std::function<ModuleOutput(std::string upload, const std::string& file_name, std::ostream& out)>
      summarize_upload;
};

//! The valuation and the summary of this program.
ModuleComputations default_module_computations();

struct Application {
  std::filesystem::path base_folder;
  std::filesystem::path template_folder;
  std::filesystem::path static_folder;
  Config config;
  SessionKeys keys;
  reference::Catalogues catalogues;
  ModuleComputations modules;
  //! Progress lines, warnings and error traces (std::cout in the program).
  std::ostream* console = nullptr;

  //! Serialises a setup's saving and reading of its files with a summary's
  //! emptying of the upload folder.
  std::mutex upload_folder_mutex;

  //! The last run's report of each recent browser session.
  ReportStore reports;

  std::once_flag runtime_store_created;
  std::shared_ptr<RuntimeStore> runtime_store;
};

struct AppOptions {
  //! The folder app/; when empty, the program's own folders (program_folders()).
  std::filesystem::path app_folder;
  //! The settings; Config::load in the program's data folder (beside the app
  //! folder given) when absent.
  std::optional<Config> config;
  //! The catalogues; read from the catalogue folder in use (app/aux_files of
  //! the app folder given) when absent.
  std::optional<reference::Catalogues> catalogues;
  //! The module computations; the program's own when absent.
  std::optional<ModuleComputations> modules;
  std::ostream* console = nullptr;
};

//! Builds the configured application: folders, settings, keys, catalogues.
//! A missing folder or catalogue file is an Error.
std::unique_ptr<Application> create_app(AppOptions options = {});

}  // namespace brae::shell
