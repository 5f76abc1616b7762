// Routes, guards and error answers of the local server, on cpp-httplib; the
// connections are our ConnectionLoop's, which hands each whole request to
// cpp-httplib's own request reader on a worker.
#include "shell/server.hpp"

#include <httplib.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <thread>

#include "shell/connection_loop.hpp"
#include "shell/multipart.hpp"
#include "shell/page.hpp"
#include "shell/page_view.hpp"
#include "shell/report_view.hpp"
#include "shell/request_head.hpp"
#include "shell/runtime_store.hpp"
#include "table/error.hpp"
#include "table/system_reason.hpp"
#include "table/thread_budget.hpp"

namespace brae::shell {

//! cpp-httplib's server with what our connection loop needs of it: its reader
//! of one request from a stream, and the socket it bound.
class HttpServer final : public httplib::Server {
 public:
  using httplib::Server::process_request;
  int listening_socket() const { return svr_sock_; }
  int take_listening_socket() { return svr_sock_.exchange(INVALID_SOCKET); }
};

namespace {

using HandlerResponse = httplib::Server::HandlerResponse;

//! Set while a worker writes an answer that closes its connection ("Connection:
//! close", our refusals): the connection loop then closes it after the answer,
//! even when the request's body was read whole.
thread_local bool answer_closes_connection = false;

//! Where the pre-routing step keeps the posted Content-Type (see below).
constexpr const char* kPostedContentType = "X-Valorador-Posted-Content-Type";

constexpr const char* kExpiredTitle = "La página ha caducado";
constexpr const char* kExpiredMessage =
    "El formulario ya no es válido: la página se abrió hace más de una hora o el programa se ha "
    "reiniciado desde entonces. Vuelva a cargar la página e inténtelo de nuevo.";
constexpr const char* kMalformedTitle = "Solicitud no válida";
constexpr const char* kMalformedMessage =
    "El navegador envió un formulario que el programa no puede leer. Vuelva a cargar la página e "
    "inténtelo de nuevo.";
constexpr const char* kTooLargeTitle = "Archivos demasiado grandes";
const std::string kTooLargeText = "Lo enviado supera el límite de " +
                                  std::to_string(kMaxContentMiB) +
                                  " MB por envío (los dos archivos de insumos cuentan juntos). "
                                  "No se ha procesado nada.";
const char* const kTooLargeMessage = kTooLargeText.c_str();
constexpr const char* kForbiddenTitle = "Acceso no permitido";
constexpr const char* kForbiddenMessage =
    "Esta aplicación solo atiende a páginas abiertas en esta misma máquina, en la dirección que "
    "muestra la consola del programa.";
constexpr const char* kNotFoundTitle = "Página no encontrada";
constexpr const char* kNotFoundMessage = "La aplicación tiene una sola página.";
constexpr const char* kNoReportTitle = "Sin informe";
constexpr const char* kNoReportMessage =
    "Este navegador no ha ejecutado ningún módulo desde que se inició el programa: el informe "
    "de una ejecución aparece aquí cuando llega su descarga.";
constexpr const char* kServerErrorTitle = "Error interno";
constexpr const char* kServerErrorMessage =
    "Se produjo un error inesperado. El detalle está en la consola del programa. Vuelva a la "
    "página e inténtelo de nuevo.";
constexpr const char* kUnsupportedBodyTitle = "Envío no admitido";
constexpr const char* kUnsupportedBodyMessage =
    "El navegador envió los datos en una forma que el programa no admite (por partes o "
    "comprimidos).";
constexpr const char* kLengthRequiredMessage =
    "El navegador envió datos sin indicar su tamaño (falta Content-Length).";
constexpr const char* kHeadTooLargeTitle = "Solicitud demasiado grande";
constexpr const char* kHeadTooSlowTitle = "Solicitud incompleta";
constexpr const char* kHeadTooSlowMessage =
    "Las cabeceras de la solicitud no llegaron completas a tiempo. Vuelva a cargar la página.";

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string message_page(const Application& app, const char* title, const char* message) {
  try {
    return render_message(app.template_folder, title, message);
  } catch (const std::exception&) {
    return std::string("<!doctype html><meta charset=\"utf-8\"><title>") + title + "</title><h1>" +
           title + "</h1><p>" + message + "</p><p><a href=\"/\">Volver a la página</a></p>";
  }
}

void answer_with_page(const Application& app, httplib::Response& res, int status, const char* title,
                      const char* message, bool close_connection = false) {
  res.status = status;
  res.set_content(message_page(app, title, message), "text/html; charset=utf-8");
  res.set_header("Cache-Control", "no-store");
  if (close_connection) res.set_header("Connection", "close");
}

//! A whole HTTP answer with a message page, for the connection loop to send
//! before any worker has read the request.
std::string closing_answer(const Application& app, const char* status_line, const char* title,
                           const std::string& message) {
  const std::string page = message_page(app, title, message.c_str());
  return std::string("HTTP/1.1 ") + status_line +
         "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
         "Connection: close\r\nContent-Length: " +
         std::to_string(page.size()) + "\r\n\r\n" + page;
}

//! A path the browser would never send: one with a control byte (a NUL cuts a
//! file name short when the file is opened, so "/static/style.css%00.js" would
//! serve the stylesheet under the type of its false extension).
bool holds_control_byte(const std::string& path) {
  return std::any_of(path.begin(), path.end(),
                     [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

//! Methods whose requests the server's reader takes to carry a body.
bool expects_body(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

bool is_our_authority(const std::string& authority, int port) {
  const std::string wanted_port = ":" + std::to_string(port);
  const std::string value = lower(authority);
  return value == std::string(kServeHost) + wanted_port || value == "localhost" + wanted_port;
}

bool is_our_origin(const std::string& origin, int port) {
  const std::string prefix = "http://";
  const std::string value = lower(origin);
  return value.rfind(prefix, 0) == 0 && is_our_authority(value.substr(prefix.size()), port);
}

//! The declared body length, or nothing when the header is absent or malformed.
std::optional<std::uint64_t> content_length(const httplib::Request& req, bool& malformed) {
  malformed = false;
  if (!req.has_header("Content-Length")) return std::nullopt;
  if (req.get_header_value_count("Content-Length") > 1) {
    malformed = true;
    return std::nullopt;
  }
  const std::string text = req.get_header_value("Content-Length");
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    malformed = true;
    return std::nullopt;
  }
  return length;
}

//! Reads the POST body through the server's reader into `form`; false when the
//! body is not a well-formed multipart form within the limits.
bool read_form(const Application& app, const httplib::Request& req,
               const httplib::ContentReader& reader, FormData& form) {
  const auto boundary = multipart_boundary(req.get_header_value(kPostedContentType));
  if (!boundary) {
    // Not a form of the page: drain it so the connection stays in step.
    reader([](const char*, std::size_t) { return true; });
    return false;
  }
  bool malformed = false;
  const std::size_t declared = static_cast<std::size_t>(content_length(req, malformed).value_or(0));
  MultipartParser parser(*boundary, {.max_body_bytes = app.config.MAX_CONTENT_LENGTH,
                                     .declared_body_bytes = std::min<std::size_t>(
                                         declared, app.config.MAX_CONTENT_LENGTH)});
  const bool read = reader([&parser](const char* data, std::size_t length) {
    return parser.feed(std::string_view(data, length));
  });
  if (!read || !parser.finish()) {
    *app.console << "Solicitud rechazada: formulario mal formado"
                 << (parser.error().empty() ? "" : " (" + parser.error() + ")") << std::endl;
    return false;
  }
  form = parser.take();
  return true;
}

//! The server's content reader runs its own multipart parser whenever the
//! Content-Type says multipart, and that parser drops the first field when the
//! first piece of the body read ends inside the opening boundary line. Moving
//! the posted type aside makes the reader hand over the raw body, which our own
//! parser reads. The request is the server's own mutable object, lent to the
//! pre-routing handler as const.
void hand_raw_body_to_our_parser(const httplib::Request& req) {
  auto& request = const_cast<httplib::Request&>(req);
  const std::string posted = request.get_header_value("Content-Type");
  request.headers.erase(kPostedContentType);
  request.headers.erase("Content-Type");
  request.headers.emplace(kPostedContentType, posted);
  request.headers.emplace("Content-Type", "application/octet-stream");
}

// The page's body is moved into the answer: a download is the whole valued
// workbook, hundreds of MiB that a copy would hold twice.
void answer_page(Application& app, PageResponse&& page, const Session& session,
                 httplib::Response& res) {
  res.status = page.status;
  if (!page.location.empty()) res.set_header("Location", page.location);
  if (!page.content_disposition.empty()) {
    res.set_header("Content-Disposition", page.content_disposition);
  }
  res.set_header("Cache-Control", "no-store");
  if (!session.csrf_secret.empty() || !session.flashes.empty()) {
    res.set_header("Set-Cookie", session_set_cookie(session, app.keys));
  }
  res.body = std::move(page.body);
  res.set_header("Content-Type", page.content_type);
}

}  // namespace

Server::Server(Application& app) : app_(app), http_(std::make_unique<HttpServer>()) {
  install_handlers();
  connections_ = std::make_unique<ConnectionLoop>(
      [this](httplib::Stream& stream, bool last, bool& close_after) {
        answer_closes_connection = false;
        const bool answered = http_->process_request(stream, last, close_after, nullptr);
        close_after = close_after || answer_closes_connection;
        return answered;
      },
      LoopAnswers{
          closing_answer(app_, "431 Request Header Fields Too Large", kHeadTooLargeTitle,
                         "Las cabeceras de la solicitud superan el límite de " +
                             std::to_string(kMaxHeadBytes / 1024) + " KiB o de " +
                             std::to_string(kMaxHeadLines) + " líneas. No se ha procesado nada."),
          closing_answer(app_, "408 Request Timeout", kHeadTooSlowTitle, kHeadTooSlowMessage)});
}

Server::~Server() {
  const int listening = http_->take_listening_socket();
  if (listening >= 0) ::close(listening);
}

void Server::install_handlers() {
  httplib::Server& http = *http_;
  const std::size_t workers = std::max(kMinWorkerThreads, machine_cores());
  http.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  http.set_payload_max_length(app_.config.MAX_CONTENT_LENGTH);
  worker_count_ = workers;
  // Told to the client in each answer's Keep-Alive header; the loop keeps them.
  http.set_keep_alive_max_count(kMaxRequestsPerConnection);
  http.set_keep_alive_timeout(kIdleTimeout.count());
  // SO_REUSEADDR only: a restarted server binds at once, while a second program
  // on the same port still fails (SO_REUSEPORT would let both listen).
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });

  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!is_our_authority(req.get_header_value("Host"), port_) ||
        (req.has_header("Origin") && !is_our_origin(req.get_header_value("Origin"), port_))) {
      answer_with_page(app_, res, 403, kForbiddenTitle, kForbiddenMessage, true);
      return HandlerResponse::Handled;
    }
    if (holds_control_byte(req.path)) {
      answer_with_page(app_, res, 404, kNotFoundTitle, kNotFoundMessage);
      return HandlerResponse::Handled;
    }
    if (req.has_header("Transfer-Encoding") ||
        (req.has_header("Content-Encoding") &&
         lower(req.get_header_value("Content-Encoding")) != "identity")) {
      answer_with_page(app_, res, 415, kUnsupportedBodyTitle, kUnsupportedBodyMessage, true);
      return HandlerResponse::Handled;
    }
    bool malformed = false;
    const auto length = content_length(req, malformed);
    if (malformed) {
      answer_with_page(app_, res, 400, kMalformedTitle, kMalformedMessage, true);
      return HandlerResponse::Handled;
    }
    // Without a length the reader would take the body to be everything until
    // the client closes, a pipelined request included.
    if (!length && expects_body(req.method)) {
      answer_with_page(app_, res, 411, kUnsupportedBodyTitle, kLengthRequiredMessage, true);
      return HandlerResponse::Handled;
    }
    if (length && *length > app_.config.MAX_CONTENT_LENGTH) {
      answer_with_page(app_, res, 413, kTooLargeTitle, kTooLargeMessage, true);
      return HandlerResponse::Handled;
    }
    hand_raw_body_to_our_parser(req);
    return HandlerResponse::Unhandled;
  });

  http.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
    bool malformed = false;
    const auto length = content_length(req, malformed);
    if (!length || *length <= app_.config.MAX_CONTENT_LENGTH) return 100;
    answer_with_page(app_, res, 413, kTooLargeTitle, kTooLargeMessage, true);
    return 413;
  });

  http.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
    CurrentApplication current(app_);
    Session session = read_session(req.get_header_value("Cookie"), app_.keys);
    answer_page(app_, index(app_, {false, nullptr, &session}), session, res);
  });

  // The last run's report of the browser asking, not to be cached; a page
  // saying there is none (404) when it has none. The browser is known by its
  // signed cookie, as the page knows it; another browser, or one whose cookie
  // does not verify, has no report.
  const auto report_of = [this](const httplib::Request& req, httplib::Response& res) {
    const Session session = read_session(req.get_header_value("Cookie"), app_.keys);
    std::shared_ptr<const RunReport> report = app_.reports.last(session);
    if (!report) {
      answer_with_page(app_, res, 404, kNoReportTitle, kNoReportMessage);
    } else {
      res.set_header("Cache-Control", "no-store");
    }
    return report;
  };

  // The report as JSON.
  http.Get("/informe", [report_of](const httplib::Request& req, httplib::Response& res) {
    const std::shared_ptr<const RunReport> report = report_of(req, res);
    if (!report) return;
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(report_json(*report), "application/json; charset=utf-8");
  });

  // The report as the page shows it: the part the page's script puts under the
  // module's form ("?fragmento=1"), or a page of its own for a browser without
  // scripting.
  http.Get("/informe/ver", [this, report_of](const httplib::Request& req, httplib::Response& res) {
    const std::shared_ptr<const RunReport> report = report_of(req, res);
    if (!report) return;
    res.set_content(req.has_param("fragmento")
                        ? render_report_fragment(app_.template_folder, *report)
                        : render_report_page(app_.template_folder, *report),
                    "text/html; charset=utf-8");
  });

  http.Post("/", [this](const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& reader) {
    CurrentApplication current(app_);
    FormData form;
    if (!read_form(app_, req, reader, form)) {
      answer_with_page(app_, res, 400, kMalformedTitle, kMalformedMessage, true);
      return;
    }
    Session session = read_session(req.get_header_value("Cookie"), app_.keys);
    const TokenCheck token = check_token(form.field(kCsrfFieldName), session, app_.keys);
    if (token != TokenCheck::valid) {
      answer_with_page(app_, res, 400, kExpiredTitle, kExpiredMessage);
      return;
    }
    PageResponse page = index(app_, {true, &form, &session});
    form = {};
    answer_page(app_, std::move(page), session, res);
    // A large upload leaves freed memory in the allocator's free lists; give it
    // back to the system now rather than keep it for the life of the process.
    malloc_trim(0);
  });

  // Bootstrap is the system's (Debian's libjs-bootstrap5), served where the page
  // links it; the program ships no copy. Mounted first, so it wins over a copy
  // an older build left in app/static/vendor.
  for (const char* part : {"css", "js"}) {
    http.set_mount_point("/static/vendor", std::string(BRAE_BOOTSTRAP_DIR) + "/" + part);
  }
  http.set_mount_point("/static", app_.static_folder.string());

  // Runs on every answer, just before it is written.
  http.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (lower(res.get_header_value("Connection")) == "close") answer_closes_connection = true;
  });

  http.set_exception_handler(
      [this](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          print_error_chain(*app_.console, "error no controlado", e);
        } catch (...) {
          *app_.console << "Error no controlado sin descripción" << std::endl;
        }
        answer_with_page(app_, res, 500, kServerErrorTitle, kServerErrorMessage);
      });

  http.set_error_handler(
      httplib::Server::HandlerWithResponse([this](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return HandlerResponse::Unhandled;
        switch (res.status) {
          case 404:
            answer_with_page(app_, res, 404, kNotFoundTitle, kNotFoundMessage);
            break;
          case 413:
            answer_with_page(app_, res, 413, kTooLargeTitle, kTooLargeMessage, true);
            break;
          case 500:
            answer_with_page(app_, res, 500, kServerErrorTitle, kServerErrorMessage);
            break;
          default:
            answer_with_page(app_, res, res.status, kMalformedTitle, kMalformedMessage);
            break;
        }
        return HandlerResponse::Handled;
      }));
}

int Server::bind(const std::string& host, int port) {
  errno = 0;
  bool bound = false;
  if (port == 0) {
    port_ = http_->bind_to_any_port(host);
    bound = port_ > 0;
  } else if (http_->bind_to_port(host, port)) {
    port_ = port;
    bound = true;
  }
  if (bound) {
    // A burst of connections (a page and its files, or a flood of idle ones)
    // waits in the system's queue instead of being refused and retried later.
    ::listen(http_->listening_socket(), kListenBacklog);
    return port_;
  }
  const int error = errno;
  throw Error("No se puede servir en http://" + host + ":" + std::to_string(port) +
              "/: " + (error != 0 ? system_reason(error) : std::string("puerto no disponible")) +
              ". ¿Hay otro programa usando ese puerto?");
}

bool Server::listen() {
  const int listening = http_->listening_socket();
  if (listening < 0) return false;
  const std::unique_ptr<httplib::TaskQueue> workers(http_->new_task_queue());
  connections_->run(listening, *workers, worker_count_);
  workers->shutdown();
  ::close(http_->take_listening_socket());
  return true;
}

void Server::stop() {
  connections_->stop();
}

bool Server::is_running() const {
  return connections_->is_running();
}

}  // namespace brae::shell
