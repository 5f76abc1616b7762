// `valorador valorar`: module 1 from the command line, for batches of operators
// and scripted checks. The files are checked first (inputs readable, output a
// new path or a regular file that is none of the inputs, in a folder that can
// be written); then the BRA0 and Listas workbooks are read whole and the
// inventory, mapped in place, goes through the web action's own computation
// (value_upload_in_place, which lets the mapping go once its sheets are read; a
// file another program shortens meanwhile ends the run with a message naming
// it), with its progress lines on
// standard output: the valued workbook comes in the same look and names the
// same inputs. It reaches the output only once complete. On any failure the
// message goes to standard error with the web page's prefix, the exit status
// is 1 and no output file is written. A run ends with its report: the file
// written, its sheets and rows, the totals and the time, also as JSON with
// --informe.
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "reference/catalogues.hpp"
#include "reference/input_file.hpp"
#include "shell/catalogues_in_use.hpp"
#include "shell/command_files.hpp"
#include "shell/command_report.hpp"
#include "shell/commands.hpp"
#include "shell/console_tee.hpp"
#include "shell/mapped_input.hpp"
#include "shell/module_report.hpp"
#include "shell/page.hpp"
#include "shell/program_folders.hpp"
#include "table/steps_at_once.hpp"
#include "valuation/valuation.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/temporary_file.hpp"

namespace brae::shell {
namespace {

constexpr const char* kValorarUsage =
    "Uso: valorador valorar --bra0 F --listas F --inventario F --salida F [--catalogos DIR]\n"
    "                       [--informe F.json]\n"
    "  --bra0 F        libro BRA0 del OR\n"
    "  --listas F      libro de Listas del BRA0\n"
    "  --inventario F  inventario BRAE ajustado\n"
    "  --salida F      libro valorado que se escribe (un archivo nuevo o que se sustituye;\n"
    "                  nunca una de las entradas)\n"
    "  --catalogos DIR carpeta con UC_Capitulo14.csv y UC_Capitulo15.csv (por omisión\n"
    "                  los catálogos en uso: valorador --version dice cuáles)\n"
    "  --informe F     escribe también el informe de la ejecución en JSON (líneas de la\n"
    "                  consola, advertencias y totales por hoja; nunca una de las entradas\n"
    "                  ni la salida)\n"
    "Al terminar muestra el archivo escrito, sus hojas y filas, los totales de\n"
    "\"ValorReconocido\" por hoja y tipo de inventario y el tiempo empleado.\n";

void valorar(const CommandLine& line, std::vector<std::string>& files) {
  line.require({"--bra0", "--listas", "--inventario", "--salida"});
  const NamedFile bra0{"--bra0", line.required("--bra0")};
  const NamedFile listas{"--listas", line.required("--listas")};
  const NamedFile inventory{"--inventario", line.required("--inventario")};
  const NamedFile output{"--salida", line.required("--salida")};
  const std::optional<NamedFile> report_file = report_output(line);
  files = {inventory.path.filename().string()};
  const std::filesystem::path catalogue_folder =
      line.value("--catalogos").value_or(program_folders().catalogues.string());
  check_inputs({bra0, listas, inventory});
  const std::vector<NamedFile> inputs_read = {
      bra0,
      listas,
      inventory,
      {"--catalogos", catalogue_folder / reference::kCatalogue14File},
      {"--catalogos", catalogue_folder / reference::kCatalogue15File}};
  check_output(output, inputs_read);
  check_report_output(report_file, output, inputs_read);
  const RunClock clock;

  valuation::ReferenceInputs inputs;
  // The reference workbooks are read while a borrowed thread takes their
  // digests (the first digest of a process also sets up the digest library).
  // A reading failure is still raised before a digest's.
  steps_at_once({[&] {
                   inputs.bra0 =
                       std::make_shared<const Workbook>(xlsx::read_workbook_file(bra0.path));
                   inputs.listas =
                       std::make_shared<const Workbook>(xlsx::read_workbook_file(listas.path));
                 },
                 [&] {
                   inputs.bra0_file = reference::identify_file(bra0.path);
                   inputs.listas_file = reference::identify_file(listas.path);
                 }});
  const reference::Catalogues catalogues = reference::load_catalogues(catalogue_folder);
  ConsoleTee console(std::cout);
  // The inventory is read where it lies in the system's cache, not copied
  // into memory first; its pages go back once its sheets are read.
  std::optional<MappedInput> upload(std::in_place, inventory, kModuleErrorPrefix);
  valuation::ValuedUpload valued = valuation::value_upload_in_place(
      upload->bytes(), [&] { upload.reset(); }, inventory.path.filename().string(), inputs,
      catalogues, console);
  xlsx::write_file_atomically(output.path, valued.bytes);
  // Which catalogues priced this file, then the report of the run.
  std::cout << catalogues_in_use_line(catalogues.identity) << std::endl;
  RunReport report = valuation_report(valued.totals);
  finish_command_report(report,
                        {1, inventory.path.filename().string(), clock.start, console.take_lines(),
                         output.path.string(), clock.seconds()},
                        report_file);
}

}  // namespace

int run_valorar(const Args& args) {
  return run_command(args, kValorarUsage, kModuleErrorPrefix, [&](std::vector<std::string>& files) {
    valorar(CommandLine(args, {.value_options = {"--bra0", "--listas", "--inventario", "--salida",
                                                 "--catalogos", "--informe"}}),
            files);
  });
}

}  // namespace brae::shell
