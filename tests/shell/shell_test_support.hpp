// Shared by the shell's tests: a server started in-process on a free port of
// 127.0.0.1 with its own settings, folders and module computations; a client
// that keeps the session cookie like a browser; multipart bodies built by hand
// (so the tests control every byte); small workbooks written by our writer.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/application.hpp"
#include "shell/server.hpp"
#include "table/error.hpp"
#include "table/workbook.hpp"
#include "xlsx/writer.hpp"

namespace brae::shell::testing {

namespace fs = std::filesystem;

inline constexpr const char* kTestSecretKey = "clave de las pruebas";

//! A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "valorador-shell-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

//! What the fake module computations saw, and what they answer.
struct ModuleCalls {
  std::mutex mutex;
  int value_calls = 0;
  int summarize_calls = 0;
  std::string last_file_name;
  std::shared_ptr<const Workbook> last_bra0;
  std::shared_ptr<const Workbook> last_listas;
  reference::InputFile last_bra0_file, last_listas_file;
  std::optional<std::string> fail_with;  //!< the next computations throw this

  ModuleComputations computations() {
    ModuleComputations modules;
    modules.value_upload = [this](std::string_view upload, const std::string& file_name,
                                  const valuation::ReferenceInputs& inputs,
                                  const reference::Catalogues&, std::ostream&) {
      std::lock_guard lock(mutex);
      ++value_calls;
      last_file_name = file_name;
      last_bra0 = inputs.bra0;
      last_listas = inputs.listas;
      last_bra0_file = inputs.bra0_file;
      last_listas_file = inputs.listas_file;
      if (fail_with) throw Error(*fail_with);
      return "valorado:" + std::string(upload);
    };
    modules.summarize_upload = [this](std::string_view upload, const std::string& file_name,
                                      std::ostream&) {
      std::lock_guard lock(mutex);
      ++summarize_calls;
      last_file_name = file_name;
      if (fail_with) throw Error(*fail_with);
      return "resumen:" + std::string(upload);
    };
    return modules;
  }
};

//! A console that several server threads may write to.
class SyncedConsole : public std::ostream {
 public:
  SyncedConsole() : std::ostream(&buffer_) {}
  std::string text() {
    std::lock_guard lock(buffer_.mutex);
    return buffer_.str();
  }

 private:
  // Recursive: stringbuf::xsputn calls overflow() when it grows.
  struct Buffer : std::stringbuf {
    std::recursive_mutex mutex;
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      std::lock_guard lock(mutex);
      return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override {
      std::lock_guard lock(mutex);
      return std::stringbuf::overflow(c);
    }
  } buffer_;
};

//! The application and its server, on a free port, in a temporary working
//! folder; its data folder (upload folder and scratch folder) is the folder
//! "datos" inside it, so that a test can tell the two apart.
class RunningServer {
 public:
  explicit RunningServer(std::optional<ModuleComputations> modules = std::nullopt,
                         std::string secret_key = kTestSecretKey) {
    previous_working_folder_ = fs::current_path();
    fs::current_path(folder_.path());
    Config config;
    config.SECRET_KEY = std::move(secret_key);
    config.UPLOAD_FOLDER = folder_.path() / "datos" / "uploads";
    AppOptions options;
    options.app_folder = fs::path(BRAE_SOURCE_DIR) / "app";
    options.config = config;
    options.catalogues = reference::Catalogues{};
    options.modules = modules ? std::move(*modules) : calls.computations();
    options.console = &console;
    app = create_app(std::move(options));
    server = std::make_unique<Server>(*app);
    port = server->bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server->listen(); });
  }
  ~RunningServer() {
    server->stop();
    thread_.join();
    std::error_code ec;
    fs::current_path(previous_working_folder_, ec);
  }

  fs::path upload_folder() const { return app->config.UPLOAD_FOLDER; }
  fs::path data_folder() const { return upload_folder().parent_path(); }
  const fs::path& working_folder() const { return folder_.path(); }

  ModuleCalls calls;
  SyncedConsole console;
  std::unique_ptr<Application> app;
  std::unique_ptr<Server> server;
  int port = 0;

 private:
  TempFolder folder_;
  fs::path previous_working_folder_;
  std::thread thread_;
};

struct Part {
  std::string name;
  std::optional<std::string> filename;  //!< set for a file field
  std::string data;
};

inline constexpr const char* kBoundary = "----ValoradorPruebas7MA4YWxkTrZu0gW";

inline std::string multipart_body(const std::vector<Part>& parts,
                                  const std::string& boundary = kBoundary) {
  std::string body;
  for (const Part& part : parts) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + part.name + "\"";
    if (part.filename) {
      body += "; filename=\"" + *part.filename + "\"\r\n";
      body += "Content-Type: application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    }
    body += "\r\n\r\n" + part.data + "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}

//! A client that keeps the session cookie, as the browser does.
class BrowserClient {
 public:
  explicit BrowserClient(int port) : port_(port), client_("127.0.0.1", port) {
    client_.set_read_timeout(120, 0);
    client_.set_write_timeout(120, 0);
  }

  httplib::Result get(const std::string& path = "/") {
    auto result = client_.Get(path.c_str(), cookie_headers());
    keep_cookie(result);
    return result;
  }

  httplib::Result post(const std::string& body, httplib::Headers extra = {},
                       const std::string& boundary = kBoundary) {
    httplib::Headers headers = cookie_headers();
    headers.insert(extra.begin(), extra.end());
    auto result =
        client_.Post("/", headers, body, ("multipart/form-data; boundary=" + boundary).c_str());
    keep_cookie(result);
    return result;
  }

  //! Loads the page and returns the anti-forgery token of its forms.
  std::string fresh_token() {
    auto page = get();
    if (!page || page->status != 200) return {};
    return token_in(page->body);
  }

  static std::string token_in(const std::string& html) {
    const std::string marker = "name=\"csrf_token\" value=\"";
    const std::size_t start = html.find(marker);
    if (start == std::string::npos) return {};
    const std::size_t end = html.find('"', start + marker.size());
    return html.substr(start + marker.size(), end - start - marker.size());
  }

  //! Posts a form of the page: the token first, then the fields, then submit.
  httplib::Result post_form(std::vector<Part> fields, const std::string& submit = "Enviar") {
    std::vector<Part> parts{{"csrf_token", std::nullopt, fresh_token()}};
    parts.insert(parts.end(), fields.begin(), fields.end());
    parts.push_back({"submit", std::nullopt, submit});
    return post(multipart_body(parts));
  }

  //! Follows a redirect the way the browser does and returns the page shown.
  std::string page_after(const httplib::Result& result) {
    EXPECT_TRUE(result);
    if (!result) return {};
    EXPECT_EQ(result->status, 302) << result->body;
    EXPECT_EQ(result->get_header_value("Location"), "/");
    auto page = get();
    return page ? page->body : std::string();
  }

  const std::string& cookie() const { return cookie_; }
  void set_cookie(std::string cookie) { cookie_ = std::move(cookie); }
  int port() const { return port_; }

 private:
  httplib::Headers cookie_headers() const {
    httplib::Headers headers;
    if (!cookie_.empty()) headers.emplace("Cookie", cookie_);
    return headers;
  }

  void keep_cookie(const httplib::Result& result) {
    if (!result || !result->has_header("Set-Cookie")) return;
    const std::string value = result->get_header_value("Set-Cookie");
    cookie_ = value.substr(0, value.find(';'));
  }

  int port_;
  httplib::Client client_;
  std::string cookie_;
};

//! A small workbook with the given sheets, each with one column and one row.
inline std::string workbook_bytes(const std::vector<std::string>& sheets) {
  Workbook workbook;
  for (const std::string& sheet : sheets) {
    Table table(sheet, {"Columna"});
    table.add_row({Cell(sheet)});
    workbook.add(sheet, std::move(table));
  }
  return xlsx::write_workbook(workbook);
}

inline Part bra0_part(const std::string& filename = "BRA0_operador.xlsx",
                      std::string data = workbook_bytes({"formato4_UC_transformadores"})) {
  return {"bra0_file", filename, std::move(data)};
}

inline Part listas_part(const std::string& filename = "Listas_operador.xlsx",
                        std::string data = workbook_bytes({"f4_UC_trafos"})) {
  return {"listas_file", filename, std::move(data)};
}

//! Counts the occurrences of `needle` in `text`.
inline std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace brae::shell::testing
