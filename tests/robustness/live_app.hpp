// The application as the user runs it, in-process for the robustness tests:
// the real valuation and summary, the shipped UC catalogues, a free port of
// 127.0.0.1 and a temporary working folder; two synthetic operators (setups
// "A" and "B") whose inputs give different valued inventories; and the
// content of a downloaded workbook as text, so that downloads are compared
// by sheets, columns and cells, never by zip bytes; a client on a plain socket
// for requests that no well-behaved browser would send.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "reference/catalogues.hpp"
#include "sample/operator.hpp"
// GCC 12 with the sanitizers reports a false "may be used uninitialized" inside
// libstdc++'s std::regex, which the shell's browser client uses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "shell/shell_test_support.hpp"
#pragma GCC diagnostic pop
#include "table/cell.hpp"
#include "xlsx/reader.hpp"

namespace brae::robustness {

namespace fs = std::filesystem;
using shell::testing::BrowserClient;
using shell::testing::Part;

inline constexpr const char* kSetupSubmit = "Guardar insumos requeridos";
inline constexpr const char* kModule1Submit = "Calcular valoración";
inline constexpr const char* kModule2Submit = "Generar resumen";
inline constexpr const char* kSetupDoneMessage =
    "Insumos cargados correctamente. Ya puede usar los módulos.";
//! Rows of a typical UC sheet of the sample operators: small, so the suite
//! stays quick under the sanitizers, yet every sheet rule has rows.
inline constexpr std::size_t kSampleRows = 6;

inline std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

inline const reference::Catalogues& shipped_catalogues() {
  static const reference::Catalogues catalogues =
      reference::load_catalogues(fs::path(BRAE_SOURCE_DIR) / "app/aux_files");
  return catalogues;
}

//! The three workbooks of one synthetic operator, as uploaded bytes.
struct OperatorFiles {
  std::string bra0;
  std::string listas;
  std::string inventory;
};

inline OperatorFiles sample_operator(const fs::path& folder, std::uint64_t seed) {
  std::ostringstream quiet;
  sample::write_sample_operator(folder, {.rows = kSampleRows, .seed = seed}, shipped_catalogues(),
                                quiet);
  return {file_bytes(folder / sample::kBra0File), file_bytes(folder / sample::kListasFile),
          file_bytes(folder / "ORDEMO_inventario_BRAE.xlsx")};
}

//! Sheets, columns and cells of an xlsx, one line per cell with its kind.
inline std::string workbook_content(const std::string& xlsx) {
  const Workbook workbook = xlsx::read_workbook_bytes(xlsx, "descarga.xlsx");
  std::string text;
  for (std::size_t s = 0; s < workbook.size(); ++s) {
    const Table& table = workbook.at(s);
    text += "hoja " + workbook.sheet_names()[s] + " " + std::to_string(table.rows()) + "\n";
    for (std::size_t c = 0; c < table.width(); ++c) {
      text += " columna " + table.columns()[c] + ":";
      for (const Cell& cell : table.column(c)) {
        text += " " + std::to_string(static_cast<int>(cell.kind())) + "=" + plain_text(cell);
      }
      text += "\n";
    }
  }
  return text;
}

//! The server's console, written by several request threads at once: every
//! write appends under one lock (the buffer never calls back into itself).
class SharedConsole : public std::ostream {
 public:
  SharedConsole() : std::ostream(&buffer_) {}
  std::string text() const {
    std::lock_guard lock(buffer_.mutex);
    return buffer_.text;
  }

 private:
  struct Buffer : std::streambuf {
    mutable std::mutex mutex;
    std::string text;
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      std::lock_guard lock(mutex);
      text.append(s, static_cast<std::size_t>(n));
      return n;
    }
    int_type overflow(int_type c) override {
      if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
      std::lock_guard lock(mutex);
      text.push_back(traits_type::to_char_type(c));
      return c;
    }
  } buffer_;
};

class LiveApp {
 public:
  //! `app_folder` holds templates, static files and aux_files; without one,
  //! the repository's app/ with the catalogues read once for all tests.
  explicit LiveApp(const fs::path& app_folder = {}) {
    previous_working_folder_ = fs::current_path();
    fs::current_path(folder_.path());
    shell::Config config;
    config.SECRET_KEY = shell::testing::kTestSecretKey;
    config.UPLOAD_FOLDER = folder_.path() / "uploads";
    shell::AppOptions options;
    options.app_folder = app_folder.empty() ? fs::path(BRAE_SOURCE_DIR) / "app" : app_folder;
    options.config = config;
    if (app_folder.empty()) options.catalogues = shipped_catalogues();
    options.modules = shell::default_module_computations();
    options.console = &console;
    app = shell::create_app(std::move(options));
    server = std::make_unique<shell::Server>(*app);
    port = server->bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server->listen(); });
  }
  ~LiveApp() {
    server->stop();
    thread_.join();
    std::error_code ec;
    fs::current_path(previous_working_folder_, ec);
  }
  LiveApp(const LiveApp&) = delete;
  LiveApp& operator=(const LiveApp&) = delete;

  fs::path upload_folder() const { return app->config.UPLOAD_FOLDER; }
  const fs::path& working_folder() const { return folder_.path(); }

  SharedConsole console;
  std::unique_ptr<shell::Application> app;
  std::unique_ptr<shell::Server> server;
  int port = 0;

 private:
  shell::testing::TempFolder folder_;
  fs::path previous_working_folder_;
  std::thread thread_;
};

inline Part bra0_upload(const OperatorFiles& files) {
  return {"bra0_file", "BRA0_operador.xlsx", files.bra0};
}
inline Part listas_upload(const OperatorFiles& files) {
  return {"listas_file", "Listas_operador.xlsx", files.listas};
}
inline Part inventory_upload(const std::string& bytes) {
  return {"brae_file", "OR_inventario.xlsx", bytes};
}
inline Part valued_upload(const std::string& bytes) {
  return {"brae_rev_file", "OR_revisado.xlsx", bytes};
}

//! True when the page a post led to shows the setup's success message.
inline bool setup_succeeded(BrowserClient& client, const OperatorFiles& files) {
  auto result = client.post_form({bra0_upload(files), listas_upload(files)}, kSetupSubmit);
  if (!result || result->status != 302) return false;
  auto page = client.get();
  return page && page->body.find(kSetupDoneMessage) != std::string::npos;
}

//! The text of the first message the page shows, empty when it shows none.
inline std::string shown_message(const std::string& page) {
  const std::string opening = "role=\"alert\">";
  const std::size_t start = page.find(opening);
  if (start == std::string::npos) return {};
  const std::size_t from = start + opening.size();
  const std::size_t end = page.find("<button", from);
  std::string text = page.substr(from, end == std::string::npos ? std::string::npos : end - from);
  const auto first = text.find_first_not_of(" \n");
  const auto last = text.find_last_not_of(" \n");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

//! The message shown after a post that did not end in a download.
inline std::string message_after(BrowserClient& client, const httplib::Result& result) {
  if (!result) return "(sin respuesta: " + httplib::to_string(result.error()) + ")";
  if (result->status != 302) return "(HTTP " + std::to_string(result->status) + ")";
  auto page = client.get();
  return page ? shown_message(page->body) : std::string();
}

//! The download of a module post, or nothing when the answer was no download.
inline std::optional<std::string> download(BrowserClient& client, const Part& upload,
                                           const char* submit) {
  auto result = client.post_form({upload}, submit);
  if (!result || result->status != 200 ||
      result->get_header_value("Content-Disposition").find("attachment") == std::string::npos) {
    return std::nullopt;
  }
  return result->body;
}

//! A client on a plain socket, so that it can leave whenever the test says.
class RawClient {
 public:
  explicit RawClient(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    int small = 4096;  // a small receive window: the server's send blocks early
    setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { leave(); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }
  std::string receive_some(std::size_t bytes) {
    std::string out(bytes, '\0');
    const ssize_t got = ::recv(socket_, out.data(), out.size(), 0);
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return out;
  }
  //! Everything the server sends until it ends the connection, in order or
  //! with a reset; nothing when it has not ended it within `limit`.
  std::optional<std::string> receive_until_closed(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string out;
    char buffer[16384];
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd entry{socket_, POLLIN, 0};
      if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
      const ssize_t got = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0) {
        out.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        return out;
      }
    }
  }
  //! Closes at once, with a reset rather than an orderly end.
  void leave() {
    if (socket_ < 0) return;
    linger abort{1, 0};
    setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(socket_);
    socket_ = -1;
  }

 private:
  int socket_;
  bool connected_ = false;
};

//! The head of a multipart POST to the page, and as much of its body as given.
inline std::string post_request(int port, const std::string& cookie, const std::string& body,
                                std::size_t declared_length) {
  return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nCookie: " + cookie +
         "\r\nContent-Type: multipart/form-data; boundary=" + shell::testing::kBoundary +
         "\r\nContent-Length: " + std::to_string(declared_length) + "\r\n\r\n" + body;
}

}  // namespace brae::robustness
