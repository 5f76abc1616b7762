// The page handler: dispatch of a post to its form, the setup action, the module
// guards and actions, and the common failure path.
#include "shell/page.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <system_error>
#include <typeinfo>

#include "reference/inventory_schema.hpp"
#include "shell/console_tee.hpp"
#include "shell/failure_reason.hpp"
#include "shell/forms.hpp"
#include "shell/housekeeping.hpp"
#include "shell/module_report.hpp"
#include "shell/page_view.hpp"
#include "shell/runtime_store.hpp"
#include "shell/setup_check.hpp"
#include "table/error.hpp"
#include "table/system_reason.hpp"
#include "xlsx/reader.hpp"

namespace brae::shell {
namespace fs = std::filesystem;
namespace {

// Answers one request for the page. index builds the three forms from the post, gives the first
// that validates to its action and otherwise renders the page. Setup saves and parses two
// workbooks and puts the pair in the runtime store; the module actions need that pair loaded and
// end in an xlsx download. Refusals and caught errors travel as flashed messages in the session
// across a redirect, and the next rendered page shows them once. Setup and module 2 share the
// upload folder, so both touch its files under upload_folder_mutex.
const std::set<std::string, std::less<>> ALLOWED_EXTENSIONS = {"xlsx"};

constexpr const char* kSetupErrorPrefix = "Error al procesar archivos: ";

constexpr const char* kBothFilesMissing = "Debe cargar ambos archivos (BRA0 y Listas).";
constexpr const char* kBothFilesNotXlsx = "Ambos archivos deben ser .xlsx";
constexpr const char* kSetupDone = "Insumos cargados correctamente. Ya puede usar los módulos.";
constexpr const char* kSetupNeeded =
    "Antes de ejecutar este módulo, cargue los insumos requeridos en la sección superior.";
constexpr const char* kModuleFileMissing = "Debe cargar el archivo antes de generar el reporte.";
constexpr const char* kModuleFileNotXlsx = "El archivo debe ser .xlsx";
const std::string kInputsIncomplete =
    "A los insumos les falta lo que leen algunos pasos de los módulos, que fallarán si el "
    "inventario los necesita: ";

// Browsers follow a 302 with a GET, so reloading the page afterwards does not send the form again.
PageResponse redirect_home() {
  PageResponse response;
  response.status = 302;
  response.location = "/";
  return response;
}

PageResponse flash_and_redirect(Session& session, const char* category, std::string message,
                                std::string source = {}) {
  session.flash(category, std::move(message), std::move(source));
  return redirect_home();
}

//! Which form, and which files, a message is about: "Paso 2 · Módulo 1 ·
//! archivo "OR_x.xlsx"".
std::string form_source(std::string_view form, const std::vector<std::string>& files) {
  std::string source = form == "setup"     ? "Paso 1 · Insumos de referencia"
                       : form == "module1" ? "Paso 2 · Módulo 1"
                                           : "Paso 3 · Módulo 2";
  if (!files.empty()) {
    source += files.size() == 1 ? " · archivo " : " · archivos ";
    source += reference::quoted_list(files);
  }
  return source;
}

//! The module form whose file field this is.
std::string_view module_form(std::string_view file_field) {
  return file_field == "brae_file" ? "module1" : "module2";
}

PageResponse download(std::string bytes, const std::string& filename) {
  PageResponse response;
  response.content_type = kXlsxMediaType;
  response.body = std::move(bytes);
  response.content_disposition = attachment_disposition(filename);
  return response;
}

//! Runs `action` on the uploaded `files`; any error it raises, memory running
//! out included, is printed with its causes, flashed behind `prefix` and
//! answered with a redirect.
template <class Action>
PageResponse under_failure_path(Application& app, Session& session, const char* prefix,
                                const std::vector<std::string>& files, Action&& action,
                                std::string_view form) {
  try {
    return action();
  } catch (const std::exception& error) {
    print_error_chain(*app.console, prefix, error);
    return flash_and_redirect(session, "danger", prefix + failure_reason(error, files),
                              form_source(form, files));
  }
}

// A browser sends a file input left blank as a part with an empty filename, so finding the part
// does not prove that a file was chosen.
bool is_named(const UploadedFile* file) {
  return file != nullptr && !file->filename.empty();
}

void save_upload(const UploadedFile& upload, const fs::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(upload.data.data(), static_cast<std::streamsize>(upload.data.size()));
  // Buffered bytes may reach the disk only on closing, so the test comes after it. The stream
  // keeps earlier failures too: this one check covers opening, writing and closing.
  out.close();
  if (!out) throw Error("No se pudo guardar el archivo " + path.string());
}

void make_upload_folder(const fs::path& folder) {
  std::error_code ec;
  // A folder that already exists is no error here, so each setup can call this.
  fs::create_directories(folder, ec);
  if (ec) {
    throw Error("No se pudo crear la carpeta de cargas " + folder.string() + ": " +
                system_reason(ec));
  }
}

PageResponse setup_action(Application& app, const FormData& form, Session& session) {
  const UploadedFile* bra0_file = form.file("bra0_file");
  const UploadedFile* listas_file = form.file("listas_file");
  if (!is_named(bra0_file) || !is_named(listas_file)) {
    return flash_and_redirect(session, "danger", kBothFilesMissing, form_source("setup", {}));
  }
  if (!allowed_file(bra0_file->filename) || !allowed_file(listas_file->filename)) {
    return flash_and_redirect(session, "danger", kBothFilesNotXlsx,
                              form_source("setup", {last_path_component(bra0_file->filename),
                                                    last_path_component(listas_file->filename)}));
  }
  const std::string bra0_name = last_path_component(bra0_file->filename);
  const std::string listas_name = last_path_component(listas_file->filename);
  return under_failure_path(
      app, session, kSetupErrorPrefix, {bra0_name, listas_name},
      [&] {
        // A summary empties this folder; holding the lock until both files are read
        // keeps it from deleting a file this setup has saved and not yet read.
        std::lock_guard uploads_lock(app.upload_folder_mutex);
        const fs::path upload_folder = resource_path(app.config.UPLOAD_FOLDER);
        make_upload_folder(upload_folder);
        const fs::path bra0_path = upload_folder / ("BRA0_" + bra0_name);
        const fs::path listas_path = upload_folder / ("LISTAS_" + listas_name);
        save_upload(*bra0_file, bra0_path);
        save_upload(*listas_file, listas_path);
        auto bra0 =
            std::make_shared<const Workbook>(xlsx::read_workbook_file(bra0_path, {}, bra0_name));
        auto listas = std::make_shared<const Workbook>(
            xlsx::read_workbook_file(listas_path, {}, listas_name));
        refuse_wrong_kind(*bra0, *listas);
        const std::vector<MissingInput> missing = missing_inputs(*bra0, *listas);
        _ensure_runtime_store(app)->replace(
            {bra0_path.string(), listas_path.string()},
            {std::move(bra0), std::move(listas),
             reference::identify_bytes(bra0_name, bra0_file->data),
             reference::identify_bytes(listas_name, listas_file->data),
             std::chrono::system_clock::now()});
        const std::string source = form_source("setup", {bra0_name, listas_name});
        session.flash("success", kSetupDone, source);
        if (!missing.empty()) {
          session.flash("warning", kInputsIncomplete + describe_missing(missing), source);
        }
        return redirect_home();
      },
      "setup");
}

//! The guards in front of both modules; on success, runs `action` with the file
//! and the operator name under the failure path.
template <class Action>
PageResponse guarded_module(Application& app, FormData& form, Session& session, bool inputs_loaded,
                            const char* file_field, Action&& action) {
  const std::string_view form_id = module_form(file_field);
  if (!inputs_loaded) {
    return flash_and_redirect(session, "warning", kSetupNeeded, form_source(form_id, {}));
  }
  UploadedFile* file = form.file(file_field);
  if (!is_named(file)) {
    return flash_and_redirect(session, "danger", kModuleFileMissing, form_source(form_id, {}));
  }
  // The operator name prefixes the download name: a name sent with folders
  // ("../otra/OR_x.xlsx", "C:\\datos\\OR_x.xlsx") keeps only its last part.
  const std::string operator_name = last_path_component(OR_name(file->filename));
  if (!allowed_file(file->filename)) {
    return flash_and_redirect(session, "danger", kModuleFileNotXlsx,
                              form_source(form_id, {file->filename}));
  }
  return under_failure_path(
      app, session, kModuleErrorPrefix, {file->filename},
      [&] { return action(*file, operator_name); }, form_id);
}

//! The session's report of the run becomes the computation's, completed.
void keep_report(Application& app, Session& session, ModuleOutput& output, RunFacts facts) {
  complete_report(output.report, std::move(facts));
  app.reports.keep(session, std::move(output.report));
}

PageResponse module1_action(Application& app, Session& session, UploadedFile& file,
                            const std::string& operator_name) {
  const RunClock clock;
  // The reference workbooks are taken once, here: the run keeps this pair even
  // if a setup replaces them while it works.
  const StoredDataframes dataframes = _ensure_runtime_store(app)->dataframes();
  const valuation::ReferenceInputs inputs{
      dataframes.bra0 ? dataframes.bra0 : std::make_shared<const Workbook>(),
      dataframes.listas ? dataframes.listas : std::make_shared<const Workbook>(),
      dataframes.bra0_file, dataframes.listas_file};
  ConsoleTee console(*app.console);
  ModuleOutput output = app.modules.value_upload(std::move(file.data), file.filename, inputs,
                                                 app.catalogues, console);
  const std::string download_name = operator_name + kModule1DownloadSuffix;
  keep_report(
      app, session, output,
      {1, file.filename, clock.start, console.take_lines(), download_name, clock.seconds()});
  return download(std::move(output.bytes), download_name);
}

PageResponse module2_action(Application& app, Session& session, UploadedFile& file,
                            const std::string& operator_name) {
  const RunClock clock;
  ConsoleTee console(*app.console);
  ModuleOutput output = app.modules.summarize_upload(std::move(file.data), file.filename, console);
  std::string bytes = std::move(output.bytes);
  {
    std::lock_guard uploads_lock(app.upload_folder_mutex);
    clear_upload_folder(resource_path(app.config.UPLOAD_FOLDER));
  }
  // Only the program's own data folder is walked: never the folder the program
  // was started from, which may be the user's home, holding folders of the
  // same name that are none of ours.
  delete_cache_dirs(data_folder(app.config), *app.console);
  const std::string download_name = operator_name + kModule2DownloadSuffix;
  keep_report(
      app, session, output,
      {2, file.filename, clock.start, console.take_lines(), download_name, clock.seconds()});
  return download(std::move(bytes), download_name);
}

std::string type_name(const std::exception& error) {
  int status = 0;
  // The demangler returns memory from malloc, hence the free below, which accepts null. When
  // demangling fails, the raw type name is used instead.
  char* demangled = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(error).name();
  std::free(demangled);
  return name;
}

//! The error, then each error nested in it, one line each, outermost first.
void print_causes(std::ostream& out, const std::exception& error, int depth) {
  out << (depth == 0 ? "  " : "  causado por: ") << type_name(error) << ": " << error.what()
      << "\n";
  // rethrow_if_nested returns quietly when the error carries no cause, which ends the recursion. A
  // cause outside std::exception has no text to print and ends the chain as well.
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& inner) {
    print_causes(out, inner, depth + 1);
  } catch (...) {
    out << "  causado por: un error sin descripción\n";
  }
}

// The null check lets index dereference request.form after this test. A submit field that is
// absent or empty counts as no submission, since field returns an empty string for both.
bool has_submit(const PageRequest& request) {
  return request.is_post && request.form != nullptr && !request.form->field("submit").empty();
}

}  // namespace

PageResponse index(Application& app, const PageRequest& request) {
  Session& session = *request.session;
  const FormData* posted = request.is_post ? request.form : nullptr;
  SetupInputsForm setup_form(posted);
  Module1Form module1_form(posted);
  Module2Form module2_form(posted);

  const std::shared_ptr<RuntimeStore> store = _ensure_runtime_store(app);
  const StoredDataframes loaded = store->dataframes();
  const bool inputs_loaded = setup_done(loaded);

  if (has_submit(request) && setup_form.validate()) {
    return setup_action(app, *request.form, session);
  }
  if (has_submit(request) && module1_form.validate()) {
    return guarded_module(app, *request.form, session, inputs_loaded, "brae_file",
                          [&](UploadedFile& file, const std::string& operator_name) {
                            return module1_action(app, session, file, operator_name);
                          });
  }
  if (has_submit(request) && module2_form.validate()) {
    return guarded_module(app, *request.form, session, inputs_loaded, "brae_rev_file",
                          [&](UploadedFile& file, const std::string& operator_name) {
                            return module2_action(app, session, file, operator_name);
                          });
  }

  session.ensure_secret();
  IndexView view{setup_form,
                 module1_form,
                 module2_form,
                 inputs_loaded,
                 std::move(session.flashes),
                 issue_token(session, app.keys),
                 loaded,
                 &app.catalogues};
  session.flashes.clear();
  PageResponse response;
  response.body = render_index(app.template_folder, view);
  return response;
}

// Only the text after the last dot counts: "datos.v2.XLSX" passes, while "xlsx" and "datos." do
// not.
bool allowed_file(std::string_view filename) {
  const std::size_t dot = filename.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(filename.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ALLOWED_EXTENSIONS.count(extension) > 0;
}

// The working directory is read at each call, so setup and clean-up agree on a relative folder
// only while the process stays in the same directory.
fs::path resource_path(const fs::path& relative_path) {
  if (relative_path.is_absolute()) return relative_path;
  return fs::absolute(fs::current_path() / relative_path);
}

// The configured folder must not end in a slash: the parent of "/d/uploads" is "/d", but that of
// "/d/uploads/" is "/d/uploads".
fs::path data_folder(const Config& config) {
  return resource_path(config.UPLOAD_FOLDER).parent_path();
}

// Without a "_", find gives npos and the whole name is kept, extension included: "reporte.xlsx"
// stays as it is.
std::string OR_name(std::string_view filename) {
  return std::string(filename.substr(0, filename.find('_')));
}

// Both separators count on any platform, because the name follows the sender's system. A name
// ending in one gives an empty string.
std::string last_path_component(std::string_view filename) {
  const std::size_t slash = filename.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? filename : filename.substr(slash + 1));
}

// Builds both forms in one pass. In UTF-8 "año.xlsx" has two bytes for "ñ", so it gives filename
// "a__o.xlsx" and filename* "a%C3%B1o.xlsx". Line breaks become "_" too and cannot split the
// header.
std::string attachment_disposition(std::string_view filename) {
  std::string quoted;
  std::string encoded;
  bool plain_ascii = true;
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  // Unsigned, because a negative char would spoil the range tests and the hex_digits index below.
  for (unsigned char c : filename) {
    const bool safe = c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    plain_ascii = plain_ascii && safe;
    quoted += safe ? static_cast<char>(c) : '_';
    // RFC 8187 attr-char, byte by byte and without the locale: no byte of a
    // UTF-8 character passes as a letter.
    const bool attr_char =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (attr_char) {
      encoded += static_cast<char>(c);
    } else {
      // The high half of the byte goes first: 0xC3 gives digits 12 and 3, written "%C3".
      encoded += '%';
      encoded += hex_digits[c >> 4];
      encoded += hex_digits[c & 0xF];
    }
  }
  std::string disposition = "attachment; filename=\"" + quoted + "\"";
  if (!plain_ascii) disposition += "; filename*=UTF-8''" + encoded;
  return disposition;
}

void print_error_chain(std::ostream& out, std::string_view context, const std::exception& error) {
  // The prefixes end in ": " for the flashed message; trimmed, "Error al generar el archivo: "
  // fits inside the parentheses.
  while (!context.empty() && (context.back() == ' ' || context.back() == ':')) {
    context.remove_suffix(1);
  }
  out << "Traza del error (" << context << "):\n";
  print_causes(out, error, 0);
  out << std::flush;
}

}  // namespace brae::shell
