// The run-time input store: the two reference workbooks the setup loads and the
// valuation reads, and where their files were saved. One store per application
// object, made empty on first use and kept for the life of the serving process.
//
// Both entries are replaced whole by a successful setup and taken whole by the
// page handler and by a valuation at its start, each under the store's one
// lock, held only for the replacement or the taking. The workbooks are shared
// and immutable: a run keeps the pair it took while a later setup replaces
// them, and they live on until the last run holding them ends.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "reference/input_file.hpp"
#include "table/workbook.hpp"

namespace brae::shell {

struct Application;

//! The "uploads" entry: full paths of the saved files (empty before a setup).
struct StoredUploads {
  std::string bra0_path;
  std::string listas_path;
};

//! The "dataframes" entry: both workbooks or neither, with the identity of the
//! files they were read from.
struct StoredDataframes {
  std::shared_ptr<const Workbook> bra0;
  std::shared_ptr<const Workbook> listas;
  reference::InputFile bra0_file{};
  reference::InputFile listas_file{};
  //! When the setup that read them ended.
  std::chrono::system_clock::time_point loaded_at{};
};

class RuntimeStore {
 public:
  StoredUploads uploads() const;
  StoredDataframes dataframes() const;
  //! Replaces "uploads", then "dataframes", each whole.
  void replace(StoredUploads uploads, StoredDataframes dataframes);

 private:
  mutable std::mutex mutex_;
  StoredUploads uploads_;
  StoredDataframes dataframes_;
};

//! The store of the application, created empty and attached on first use.
std::shared_ptr<RuntimeStore> _ensure_runtime_store(Application& app);

//! The store of the application whose request this thread is handling; outside
//! a request, a new empty store attached to nothing.
std::shared_ptr<RuntimeStore> get_runtime_inputs();

//! The loaded BRA0 workbook, or an empty workbook when none is loaded.
std::shared_ptr<const Workbook> get_loaded_BRA0();

//! True when both reference workbooks are loaded and neither is empty.
bool setup_done(const StoredDataframes& dataframes);

//! Makes `app` the current application of this thread while it lives (one
//! request being handled).
class CurrentApplication {
 public:
  explicit CurrentApplication(Application& app);
  ~CurrentApplication();
  CurrentApplication(const CurrentApplication&) = delete;
  CurrentApplication& operator=(const CurrentApplication&) = delete;

 private:
  Application* previous_;
};

}  // namespace brae::shell
