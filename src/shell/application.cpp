// Building the application object, in the order: base folder, template and
// static folders, settings, anti-forgery keys, reference data.
#include "shell/application.hpp"

#include <iostream>

#include "shell/module_report.hpp"
#include "shell/program_folders.hpp"
#include "summary/summary.hpp"
#include "table/error.hpp"
#include "valuation/valuation.hpp"

namespace brae::shell {
namespace fs = std::filesystem;

ModuleComputations default_module_computations() {
  ModuleComputations modules;
  modules.value_upload = [](std::string upload, const std::string& file_name,
                            const valuation::ReferenceInputs& inputs,
                            const reference::Catalogues& catalogues, std::ostream& out) {
    valuation::ValuedUpload valued =
        valuation::value_upload(std::move(upload), file_name, inputs, catalogues, out);
    ModuleOutput output(std::move(valued.bytes));
    output.report = valuation_report(valued.totals);
    return output;
  };
  modules.summarize_upload = [](std::string upload, const std::string& file_name,
                                std::ostream& out) {
    summary::SummarizedUpload summary =
        summary::summarize_upload(std::move(upload), file_name, out);
    ModuleOutput output(std::move(summary.bytes));
    output.report = summary_report(summary);
    return output;
  };
  return modules;
}

std::unique_ptr<Application> create_app(AppOptions options) {
  auto app = std::make_unique<Application>();
  // An app folder given (the tests) keeps everything beside it, as a source tree does.
  const ProgramFolders folders = options.app_folder.empty()
                                     ? program_folders()
                                     : program_folders({options.app_folder, false}, {});
  app->base_folder = folders.app;
  app->template_folder = app->base_folder / "templates";
  app->static_folder = app->base_folder / "static";
  std::error_code ec;
  if (!fs::is_directory(app->template_folder, ec)) {
    throw Error("No se encuentra la carpeta de plantillas " + app->template_folder.string());
  }
  app->config = options.config ? std::move(*options.config) : Config::load(folders.data);
  app->keys = SessionKeys::derive(app->config.SECRET_KEY);
  app->catalogues = options.catalogues ? std::move(*options.catalogues)
                                       : reference::load_catalogues(folders.catalogues);
  app->modules = options.modules ? std::move(*options.modules) : default_module_computations();
  app->console = options.console ? options.console : &std::cout;
  return app;
}

}  // namespace brae::shell
