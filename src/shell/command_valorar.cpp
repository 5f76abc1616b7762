// `valorador valorar`: module 1 from the command line, for batches of operators
// and scripted checks. The same run as the web action: the BRA0 and Listas
// workbooks read whole, the eleven inventory sheets read, val_inv_BRAE with its
// progress lines on standard output, the valued workbook written without a
// row-label column, in the same look and naming the same inputs. On any error
// the message goes to standard error with the web page's prefix, the exit
// status is 1 and no output file is written.
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "reference/catalogues.hpp"
#include "reference/parameters.hpp"
#include "shell/catalogues_in_use.hpp"
#include "shell/commands.hpp"
#include "shell/failure_reason.hpp"
#include "shell/program_folders.hpp"
#include "table/error.hpp"
#include "valuation/valuation.hpp"
#include "valuation/valued_workbook_look.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace brae::cli {
namespace {

constexpr const char* kErrorPrefix = "Error al generar el archivo: ";
constexpr const char* kValorarUsage =
    "Uso: valorador valorar --bra0 F --listas F --inventario F --salida F [--catalogos DIR]\n"
    "  --bra0 F        libro BRA0 del OR\n"
    "  --listas F      libro de Listas del BRA0\n"
    "  --inventario F  inventario BRAE ajustado\n"
    "  --salida F      libro valorado que se escribe\n"
    "  --catalogos DIR carpeta con UC_Capitulo14.csv y UC_Capitulo15.csv (por omisión\n"
    "                  los catálogos en uso: valorador --version dice cuáles)\n";

struct ValorarOptions {
  std::filesystem::path bra0, listas, inventario, salida;
  std::optional<std::filesystem::path> catalogos;
};

ValorarOptions parse(const Args& args) {
  std::map<std::string, std::string> values;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag != "--bra0" && flag != "--listas" && flag != "--inventario" && flag != "--salida" &&
        flag != "--catalogos") {
      throw Error("argumento desconocido: " + flag);
    }
    if (i + 1 >= args.size()) throw Error("falta el valor de " + flag);
    values[flag] = args[++i];
  }
  for (const char* required : {"--bra0", "--listas", "--inventario", "--salida"}) {
    if (!values.count(required)) throw Error(std::string("falta el argumento ") + required);
  }
  ValorarOptions options{values["--bra0"], values["--listas"], values["--inventario"],
                         values["--salida"], std::nullopt};
  if (values.count("--catalogos")) options.catalogos = values["--catalogos"];
  return options;
}

void run(const ValorarOptions& options) {
  valuation::ReferenceInputs inputs;
  inputs.bra0 = std::make_shared<const Workbook>(xlsx::read_workbook_file(options.bra0));
  inputs.listas = std::make_shared<const Workbook>(xlsx::read_workbook_file(options.listas));
  inputs.bra0_file = reference::identify_file(options.bra0);
  inputs.listas_file = reference::identify_file(options.listas);
  const reference::Catalogues catalogues = reference::load_catalogues(
      options.catalogos ? *options.catalogos : shell::program_folders().catalogues);
  xlsx::ReadOptions read;
  read.sheets = reference::format_inv();
  const Workbook inventory = xlsx::read_workbook_file(options.inventario, read);
  const reference::InputFile inventory_file = reference::identify_file(options.inventario);
  const Workbook valued = valuation::val_inv_BRAE(inventory, inputs, catalogues, std::cout);
  xlsx::write_workbook_file(
      valued, options.salida,
      valuation::valued_workbook_options(valued, inventory_file, inputs, catalogues.identity));
  // Last, where the user looks: which catalogues priced this file.
  std::cout << shell::catalogues_in_use_line(catalogues.identity) << std::endl;
}

}  // namespace

int run_valorar(const Args& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kValorarUsage;
    return 0;
  }
  std::vector<std::string> files;  // named when memory runs out
  try {
    const ValorarOptions options = parse(args);
    files = {options.inventario.filename().string()};
    run(options);
    return 0;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << kErrorPrefix << shell::failure_reason(error, files) << std::endl;
    return 1;
  }
}

}  // namespace brae::cli
