// Faults around a running server: an upload folder that cannot be written, the
// catalogue files removed while it runs, a full disk, and clients that leave in
// the middle of an upload or a download. Each ends in its message or in the end of that one
// request; the server goes on serving, and the inputs of the last good setup stay loaded.
#include <sys/resource.h>

#include <csignal>
#include <iostream>

#include "robustness/live_app.hpp"

namespace brae::robustness {
namespace {

using shell::testing::multipart_body;

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setup_succeeded(browser, a()));
    const auto valued = download(browser, inventory_upload(a().inventory), kModule1Submit);
    ASSERT_TRUE(valued) << live.console.text();
    valued_a = workbook_content(*valued);
  }

  //! The two sample operators, made once per test process.
  struct Samples {
    shell::testing::TempFolder folder;
    OperatorFiles a = sample_operator(folder.path() / "a", 1);
    OperatorFiles b = sample_operator(folder.path() / "b", 2);
  };
  static const Samples& samples() {
    static const Samples made;
    return made;
  }
  const OperatorFiles& a() const { return samples().a; }
  const OperatorFiles& b() const { return samples().b; }

  //! The server still values with setup A's inputs, as before the fault.
  void expect_still_serving_setup_a() {
    BrowserClient later(live.port);
    const auto valued = download(later, inventory_upload(a().inventory), kModule1Submit);
    ASSERT_TRUE(valued) << live.console.text();
    EXPECT_EQ(workbook_content(*valued), valued_a);
  }

  //! Prints what the user was shown, for the record of the run.
  static void record(const std::string& fault, const std::string& message) {
    std::cout << "[fallo] " << fault << " -> " << (message.empty() ? "(sin mensaje)" : message)
              << std::endl;
  }

  LiveApp live;
  BrowserClient browser{live.port};
  std::string valued_a;
};

TEST_F(Faults, UploadFolderThatCannotBeWrittenRefusesTheSetupAndKeepsTheLoadedInputs) {
  // A file where the folder should be: nothing can be saved in it, even by root.
  fs::remove_all(live.upload_folder());
  std::ofstream(live.upload_folder()) << "no es una carpeta";
  auto result = browser.post_form({bra0_upload(b()), listas_upload(b())}, kSetupSubmit);
  const std::string message = message_after(browser, result);
  record("carpeta de subidas que no se puede escribir", message);
  EXPECT_EQ(message.rfind("Error al procesar archivos: ", 0), 0u) << message;
  expect_still_serving_setup_a();
}

TEST(FaultsCatalogues, CatalogueFilesRemovedWhileRunningChangeNothing) {
  // An app folder of its own, whose catalogue files can be removed.
  shell::testing::TempFolder app;
  const fs::path shipped = fs::path(BRAE_SOURCE_DIR) / "app";
  fs::create_directory_symlink(shipped / "templates", app.path() / "templates");
  fs::create_directory_symlink(shipped / "static", app.path() / "static");
  fs::copy(shipped / "aux_files", app.path() / "aux_files");
  LiveApp live(app.path());
  const OperatorFiles a = sample_operator(live.working_folder() / "operador", 1);
  BrowserClient browser(live.port);
  ASSERT_TRUE(setup_succeeded(browser, a));
  const auto before = download(browser, inventory_upload(a.inventory), kModule1Submit);
  ASSERT_TRUE(before);

  fs::remove(app.path() / "aux_files" / reference::kCatalogue14File);
  fs::remove(app.path() / "aux_files" / reference::kCatalogue15File);
  const auto after = download(browser, inventory_upload(a.inventory), kModule1Submit);
  ASSERT_TRUE(after) << live.console.text();
  EXPECT_EQ(workbook_content(*after), workbook_content(*before));
  std::cout << "[fallo] catálogos borrados con el servidor en marcha -> (descarga igual a la "
               "anterior: los catálogos se leen al iniciar)"
            << std::endl;
}

//! Limits the size of any file this process writes while it lives; writes past
//! it fail with EFBIG, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_signal_);
  }

 private:
  rlimit previous_{};
  void (*previous_signal_)(int) = nullptr;
};

TEST_F(Faults, FullDiskRefusesTheSetupWithItsMessageAndValuationsGoOn) {
  const FileSizeLimit full_disk(4096);
  auto result = browser.post_form({bra0_upload(b()), listas_upload(b())}, kSetupSubmit);
  const std::string message = message_after(browser, result);
  record("disco lleno al guardar los insumos", message);
  EXPECT_EQ(message.rfind("Error al procesar archivos: ", 0), 0u) << message;
  // Downloads are made in memory: the full disk does not stop a valuation,
  // and it uses the inputs loaded before.
  expect_still_serving_setup_a();
  record("disco lleno al valorar", "(descarga normal, con los insumos cargados antes)");
}

TEST_F(Faults, ClientsLeavingMidUploadOrMidDownloadLeaveTheServerServing) {
  const std::string token = browser.fresh_token();
  const std::string body = multipart_body({{"csrf_token", std::nullopt, token},
                                           inventory_upload(a().inventory),
                                           {"submit", std::nullopt, kModule1Submit}});
  {
    RawClient uploader(live.port);
    ASSERT_TRUE(uploader.connected());
    // Half the body of a post that announced all of it, then gone.
    uploader.send(
        post_request(live.port, browser.cookie(), body.substr(0, body.size() / 2), body.size()));
  }
  for (int i = 0; i < 3; ++i) {
    RawClient downloader(live.port);
    ASSERT_TRUE(downloader.connected());
    downloader.send(post_request(live.port, browser.cookie(), body, body.size()));
    // The first bytes of the answer, then gone while the server still sends.
    EXPECT_EQ(downloader.receive_some(12).rfind("HTTP/1.1 200", 0), 0u);
  }
  record("cliente que se va a mitad de la subida o de la descarga",
         "(esa petición termina; las siguientes se atienden)");
  expect_still_serving_setup_a();
}

}  // namespace
}  // namespace brae::robustness
