// The store's entries under its lock, its first-use creation under the
// application's once-flag, and the thread's current application for the
// accessor that code outside the page handler uses.
#include "shell/runtime_store.hpp"

#include "shell/application.hpp"

namespace brae::shell {
namespace {

// Null while the thread handles no request; being per thread, it keeps workers that serve requests
// at once apart.
thread_local Application* current_application = nullptr;

}  // namespace

StoredUploads RuntimeStore::uploads() const {
  std::lock_guard lock(mutex_);
  return uploads_;
}

StoredDataframes RuntimeStore::dataframes() const {
  std::lock_guard lock(mutex_);
  return dataframes_;
}

// A reader calling uploads() and then dataframes() locks twice, so a replacement can fall between
// the two.
void RuntimeStore::replace(StoredUploads uploads, StoredDataframes dataframes) {
  std::lock_guard lock(mutex_);
  uploads_ = std::move(uploads);
  dataframes_ = std::move(dataframes);
}

std::shared_ptr<RuntimeStore> _ensure_runtime_store(Application& app) {
  // Simultaneous first callers wait here until the pointer is set, so the return below needs no
  // lock; if creation throws, the next call tries again.
  std::call_once(app.runtime_store_created,
                 [&app] { app.runtime_store = std::make_shared<RuntimeStore>(); });
  return app.runtime_store;
}

std::shared_ptr<RuntimeStore> get_runtime_inputs() {
  if (current_application == nullptr) return std::make_shared<RuntimeStore>();
  return _ensure_runtime_store(*current_application);
}

std::shared_ptr<const Workbook> get_loaded_BRA0() {
  // Copying the pointer keeps the workbook alive after the temporary entry is gone, even if a
  // setup replaces it.
  std::shared_ptr<const Workbook> bra0 = get_runtime_inputs()->dataframes().bra0;
  return bra0 ? bra0 : std::make_shared<const Workbook>();
}

bool setup_done(const StoredDataframes& dataframes) {
  return dataframes.bra0 && !dataframes.bra0->empty() && dataframes.listas &&
         !dataframes.listas->empty();
}

// Saves the outer application first, so nested scopes must end in reverse order, on the same
// thread.
CurrentApplication::CurrentApplication(Application& app) : previous_(current_application) {
  current_application = &app;
}

CurrentApplication::~CurrentApplication() {
  current_application = previous_;
}

}  // namespace brae::shell
