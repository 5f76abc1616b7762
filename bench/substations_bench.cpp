// The transformer and substation sheets at scale: reads an inventory whose rows
// to value are all on "formato4_UC_transformadores" and "formato6_UC_SE" (with
// its BRA0 and Listas workbooks), values it and writes the valued workbook,
// timing each phase and the process's peak memory.
//
//   substations_bench generar DIR [FILAS]   write the three workbooks to DIR
//   substations_bench medir DIR             measure on DIR's workbooks
//
// About FILAS rows in all (400,000 by default): one transformer for every ten
// substation units; forty units a substation (bays and cells counted for
// control houses and common modules, bays and cells of the substation's
// transformers, control houses, common modules); one row in twenty a BRAFO
// found in the BRA0. Generation runs in its own process so that its memory does
// not count in the measured peak.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "reference/catalogues.hpp"
#include "reference/parameters.hpp"
#include "table/error.hpp"
#include "valuation/valuation.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace {

namespace fs = std::filesystem;
using brae::Cell;
using brae::Table;
using brae::Workbook;
using Clock = std::chrono::steady_clock;

constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr std::size_t kDefaultRows = 400000;
constexpr std::size_t kUnitsPerTransformer = 10;
// Also the length of kPattern, which is indexed modulo this number; the two change together.
constexpr std::size_t kUnitsPerSubstation = 40;
constexpr int kBrafoEvery = 20;
constexpr const char* kTransformers = "formato4_UC_transformadores";
constexpr const char* kUnits = "formato6_UC_SE";

double peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0 / kBytesPerMiB;  // ru_maxrss is KiB
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The catalogue of both chapters: one transformer unit and the substation units
// the rule tells apart.
brae::reference::Catalogues catalogues() {
  Table catalogue("catálogo",
                  {"Unidad Constructiva", "ValorInstalado", "CostoInstalacion", "ValorUnitMVA",
                   "Categoria", "DescripcionUC", "TipoUC", "Configuracion", "AreaReconocida",
                   "TipoBahiaCelda", "TipoBahiaCeldaMC", "TipoLinea", "EsConductor"});
  // Fills the thirteen columns in order: the caller gives code, value, type and the two kinds, and
  // the other eight are the same for the units. Values are text with points between thousands, not
  // numbers.
  auto unit = [&](const char* code, const char* value, const char* type, Cell kind, Cell mc_kind) {
    catalogue.add_row({code, value, 100000, 20000, 3, "unidad", type, "barra sencilla", 0, kind,
                       mc_kind, Cell(), 0});
  };
  unit("N4T1", "", "", Cell(), Cell());
  unit("N4S1", "250.000.000", "Bahia", "Bahia", "BahiaMC");
  unit("N2S1", "90.000.000", "Bahia", "Bahia", "BahiaMC");
  unit("N4S2", "120.000.000", "Celda", "Celda", "CeldaMC");
  // The final 3 of this code, like the final 4 of N2S4, is what generate() looks at to give a row
  // a transformer reference, so these codes cannot be renamed freely.
  unit("N4S3", "260.000.000", "Bahia_Trafo", "Bahia", Cell());
  unit("N2S4", "80.000.000", "Celda_Trafo", "Celda", Cell());
  unit("N0P13", "1.500.000", "CasaControl", Cell(), Cell());
  unit("N4S5", "300.000.000", "Modulo_Comun", Cell(), Cell());
  unit("N4S6", "150.000.000", "MC_reducida", Cell(), "BahiaReducida");
  unit("N4S7", "100.000.000", "MC_interior", Cell(), Cell());
  unit("N3S8", "50.000.000", "Otro", Cell(), Cell());
  return {catalogue, catalogue};
}

const std::vector<std::string> kCommon = {"Tipo Inventario",
                                          "IUA ajustado",
                                          "Unidad Constructiva",
                                          "STR construcción",
                                          "Año entrada operación",
                                          "Año salida operación",
                                          "ActivoReconocido",
                                          "ActivoReconocidoVerificador",
                                          "RPP",
                                          "Tipo inversión",
                                          "Fracción costo",
                                          "Porcentaje uso",
                                          "IUS"};
const std::vector<std::string> kTransformerColumns = {
    "Capacidad",       "Código transformador", "Relación Transformación",
    "Potencia baja 1", "Potencia baja 2",      "Nivel alta",
    "Nivel baja 1",    "Nivel baja 2",         "FactorSecundario",
    "FactorTerciario"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void generate(const fs::path& dir, std::size_t total_rows) {
  // Fixed seed and left-to-right evaluation of the braced rows: the same FILAS gives the same
  // cells, as long as the draws keep their order.
  std::mt19937_64 random(20261218);
  // Multiplying before dividing keeps the whole-number division accurate. With 400,000 rows,
  // 4,000,000 / 11 gives 363,636 units, the remaining 36,364 are transformers, and 363,636 / 40
  // makes 9,090 substations. The floor of 1 on the last figure matters because it is used as a
  // divisor below.
  const std::size_t unit_rows = total_rows * kUnitsPerTransformer / (kUnitsPerTransformer + 1);
  const std::size_t transformer_rows = total_rows - unit_rows;
  const std::size_t substations = std::max<std::size_t>(1, unit_rows / kUnitsPerSubstation);
  const char* investment[] = {"I", "II", "III", "IV"};

  Table transformers(kTransformers, joined(kCommon, kTransformerColumns));
  Table base_transformers(
      kTransformers,
      joined({"IUA", "Año entrada operación", "Tipo Inventario", "Tipo inversión", "IUS",
              "Porcentaje uso"},
             {"Código transformador", "Capacidad", "Potencia baja 1", "Potencia baja 2",
              "Nivel alta", "Nivel baja 1", "Nivel baja 2", "Relación Transformación"}));
  transformers.reserve(transformer_rows);
  for (std::size_t i = 0; i < transformer_rows; ++i) {
    const bool brafo = i % kBrafoEvery == 0;
    const long long id = static_cast<long long>(i + 1);
    // Deals the transformers round the substations: ius s + 1 owns ids s + 1, s + 1 + substations
    // and so on. The units' references below count on this spacing.
    const long long ius = static_cast<long long>(1 + i % substations);
    const long long entry = brafo ? 1995 + static_cast<long long>(random() % 20)
                                  : 2019 + static_cast<long long>(random() % 6);
    // About one transformer in ten; only these get a second low level and a second low power, and
    // only these use up a draw for that power.
    const bool three_windings = random() % 10 == 0;
    // Levels and powers are held in variables because the BRA0 row of a BRAFO repeats them, so
    // both workbooks agree about the transformer. About one in eight has a high side of 5, the
    // others 4.
    const Cell high(static_cast<long long>(random() % 8 == 0 ? 5 : 4));
    const Cell low1(static_cast<long long>(2 + random() % 2));
    const Cell low2 = three_windings ? Cell(2) : Cell();
    const Cell power1(static_cast<double>(5 + random() % 40));
    const Cell power2 = three_windings ? Cell(static_cast<double>(1 + random() % 10)) : Cell();
    // Twenty-three cells: the thirteen of kCommon, then the ten of kTransformerColumns. power1
    // appears twice, as capacity and as the first low power.
    transformers.add_row({brafo ? "BRAFO" : (random() % 3 ? "INVA" : "INVTR"),
                          id,
                          "N4T1",
                          Cell(),
                          entry,
                          brafo ? Cell(static_cast<long long>(2019 + random() % 6)) : Cell(),
                          1,
                          1,
                          static_cast<double>(random() % 20) / 100,
                          investment[random() % 4],
                          100,
                          100,
                          ius,
                          power1,
                          "T",
                          "115/34,5",
                          power1,
                          power2,
                          high,
                          low1,
                          low2,
                          1,
                          0});
    if (brafo) {
      // The column order differs from the inventory's: the ratio, third among the inventory's
      // transformer columns, comes last here.
      base_transformers.add_row({id, entry, "INVA", "I", ius, 100, "T", power1, power1, power2,
                                 high, low1, low2, "115/34,5"});
    }
  }

  // Per substation: 16 bays, 6 cells, 8 transformer bays and cells, 2 control
  // houses of two years, 3 common modules, others.
  static const char* const kPattern[kUnitsPerSubstation] = {
      "N4S1",  "N4S1",  "N4S1", "N4S1", "N4S1", "N4S1", "N4S1", "N4S1", "N2S1", "N2S1",
      "N2S1",  "N2S1",  "N2S1", "N2S1", "N2S1", "N2S1", "N4S2", "N4S2", "N4S2", "N4S2",
      "N4S2",  "N4S2",  "N4S3", "N4S3", "N4S3", "N4S3", "N2S4", "N2S4", "N2S4", "N2S4",
      "N0P13", "N0P13", "N4S5", "N4S6", "N4S7", "N3S8", "N3S8", "N3S8", "N3S8", "N3S8"};
  Table units(kUnits, joined(kCommon, {"UIA Transformador"}));
  Table base_units(kUnits, {"IUA", "Año entrada operación", "Tipo Inventario", "Tipo inversión",
                            "IUS", "TipoUC"});
  units.reserve(unit_rows);
  for (std::size_t i = 0; i < unit_rows; ++i) {
    // Since 40 is a multiple of 20, the remainder 3 lands on positions 3 and 23 of the pattern in
    // a full substation: one N4S1 bay and one N4S3 transformer bay. Control houses, at 30 and 31,
    // are thus never BRAFO.
    const bool brafo = i % kBrafoEvery == 3;
    // Goes on from the last transformer id, so ids do not clash between the two sheets: with
    // 36,364 transformers the first unit is 36,365.
    const long long id = static_cast<long long>(transformer_rows + i + 1);
    // The remainder sends the leftover rows back to the first substation. With 363,636 units and
    // 9,090 substations, row 363,600 gives 9,090, which becomes 0, so the last 36 units go to ius
    // 1.
    const std::size_t substation = i / kUnitsPerSubstation % substations;
    const long long ius = static_cast<long long>(1 + substation);
    const char* code = kPattern[i % kUnitsPerSubstation];
    const bool house = std::string_view(code) == "N0P13";
    // The pattern has an even length, so i % 2 follows the position: the two houses of a
    // substation, at 30 and 31, get 2019 and 2020. Other units that are not BRAFO draw one of
    // those two years.
    const long long entry = brafo ? 1995 + static_cast<long long>(random() % 20)
                                  : (house ? 2019 + static_cast<long long>(i % 2)
                                           : 2019 + static_cast<long long>(random() % 2));
    // Transformer bays refer to a transformer of their substation.
    const Cell reference =
        (code[3] == '3' || code[3] == '4')
            ? Cell(static_cast<long long>(1 + substation + substations * (random() % 4)))
            : Cell();
    // reference adds 0 to 3 times the number of substations to the first transformer id. For
    // substation 5 of 9,090 this gives 6, 9,096, 18,186 or 27,276, and those transformers have ius
    // 6 like the unit. About one row in ten is under "*S*", one in ten has the verifier at 0, and
    // one in four has a cost fraction of 50.
    units.add_row({brafo ? "BRAFO" : (random() % 3 ? "INVA" : "INVTR"), id, code,
                   random() % 10 == 0 ? "*S*" : "*A*", entry,
                   brafo ? Cell(static_cast<long long>(2019 + random() % 6)) : Cell(), 1,
                   random() % 10 ? 1 : 0, static_cast<double>(random() % 20) / 100,
                   investment[random() % 4], random() % 4 ? 100 : 50, 100, ius, reference});
    if (brafo) base_units.add_row({id, entry, "INVA", "II", ius, Cell()});
  }

  Table listed("f4_UC_trafos", {"IUA", "NT", "FactorSecundario", "FactorTerciario", "Nivel alta",
                                "Nivel baja 1", "Nivel baja 2", "TipoNivel"});
  // Steps by two, so the list holds the odd ids, half of the transformers. BRAFO rows sit at even
  // i and are therefore all listed.
  for (std::size_t i = 0; i < transformer_rows; i += 2) {
    listed.add_row({static_cast<long long>(i + 1), 2, 1, 0, 4, 2, Cell(), Cell()});
  }
  Table houses("CasasControl", {"IUS", "Año entrada operación"});
  Table bays("Bh y Ce en operacion", {"IUS", "NT_UC", "Num_Bahias"});
  for (std::size_t s = 0; s < substations; ++s) {
    const long long ius = static_cast<long long>(s + 1);
    // Every third substation, from ius 1 on, already has a house, dated 2010, before the years of
    // the inventory's own houses.
    if (s % 3 == 0) houses.add_row({ius, 2010});
    // One row for level 4 and one for level 2, so a substation has both, with 0 to 7 bays drawn
    // separately.
    bays.add_row({ius, 4, static_cast<long long>(random() % 8)});
    bays.add_row({ius, 2, static_cast<long long>(random() % 8)});
  }

  Workbook inventory("inventario.xlsx");
  // Starts with headers alone for the names in format_inv(); the sheets with rows or with other
  // columns are added by name after the loop.
  for (const std::string& sheet : brae::reference::format_inv()) {
    inventory.add(sheet, Table(sheet, kCommon));
  }
  inventory.add("formato3_basicaLineas",
                Table("formato3_basicaLineas", {"IUL", "Tensión de operación", "Nivel"}));
  inventory.add(kTransformers, std::move(transformers));
  inventory.add(kUnits, std::move(units));
  Workbook bra0("BRA0.xlsx");
  bra0.add(kTransformers, std::move(base_transformers));
  bra0.add(kUnits, std::move(base_units));
  Workbook listas("Listas.xlsx");
  listas.add("f4_UC_trafos", std::move(listed));
  listas.add("CasasControl", std::move(houses));
  listas.add("Bh y Ce en operacion", std::move(bays));

  fs::create_directories(dir);
  brae::xlsx::write_workbook_file(bra0, dir / "BRA0.xlsx");
  brae::xlsx::write_workbook_file(listas, dir / "Listas.xlsx");
  brae::xlsx::write_workbook_file(inventory, dir / "inventario.xlsx");
}

std::size_t row_count(const Workbook& workbook) {
  std::size_t rows = 0;
  for (std::size_t i = 0; i < workbook.size(); ++i)
    rows += workbook.at(i).rows();
  return rows;
}

int measure(const fs::path& dir) {
  // Built in the program, not loaded from disk, and before the clock starts. It holds the codes
  // generate() uses, so the inventory in DIR must use them too.
  const brae::reference::Catalogues units_catalogue = catalogues();

  const auto read_start = Clock::now();
  brae::valuation::ReferenceInputs inputs;
  inputs.bra0 = std::make_shared<const Workbook>(brae::xlsx::read_workbook_file(dir / "BRA0.xlsx"));
  inputs.listas =
      std::make_shared<const Workbook>(brae::xlsx::read_workbook_file(dir / "Listas.xlsx"));
  brae::xlsx::ReadOptions read;
  read.sheets = brae::reference::format_inv();
  const Workbook inventory = brae::xlsx::read_workbook_file(dir / "inventario.xlsx", read);
  const double read_s = seconds_since(read_start);
  const double read_peak = peak_mib();

  std::ostringstream progress;
  const auto value_start = Clock::now();
  Workbook valued;
  try {
    valued = brae::valuation::val_inv_BRAE(inventory, inputs, units_catalogue, progress);
  } catch (const brae::Error& error) {
    std::cout << progress.str() << "La valoración no terminó: " << error.what() << "\n";
    return 1;
  }
  const double value_s = seconds_since(value_start);
  const double value_peak = peak_mib();

  const auto write_start = Clock::now();
  brae::xlsx::write_workbook_file(valued, dir / "valorado.xlsx");
  const double write_s = seconds_since(write_start);
  const double total = read_s + value_s + write_s;

  // The rows of the two basic sheets are subtracted, so the last figure counts only the sheets
  // that hold units or transformers.
  std::printf("filas: %zu transformadores, %zu unidades de subestación; filas valoradas: %zu\n",
              inventory.sheet(kTransformers).rows(), inventory.sheet(kUnits).rows(),
              row_count(valued) - valued.sheet("formato2_basicaSE").rows() -
                  valued.sheet("formato3_basicaLineas").rows());
  std::printf("lectura:    %7.2f s\n", read_s);
  std::printf("valoración: %7.2f s  (%.1f %% del total; objetivo < 25 %%)\n", value_s,
              100 * value_s / total);
  std::printf("escritura:  %7.2f s\n", write_s);
  std::printf("total:      %7.2f s\n", total);
  // The final peak is read while printing, so it includes the write; the three figures can only
  // stay level or rise.
  std::printf(
      "memoria pico: %.0f MiB tras leer, %.0f MiB tras valorar, %.0f MiB al final "
      "(objetivo <= 1536 MiB)\n",
      read_peak, value_peak, peak_mib());
  // Divides by the rows read on the whole inventory, not by those valued: 2 s over 400,000 rows is
  // 5 µs.
  std::printf("valoración por fila: %.2f µs\n",
              1e6 * value_s / static_cast<double>(row_count(inventory)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "generar") {
      generate(args[1], args.size() > 2 ? std::stoul(args[2]) : kDefaultRows);
      return 0;
    }
    // Takes DIR alone because measure() opens the fixed file names that generate() writes; a
    // further argument leads to the usage line.
    if (args.size() == 2 && args[0] == "medir") return measure(args[1]);
    std::cerr << "Uso: substations_bench generar DIR [FILAS] | medir DIR\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "Error: " << error.what() << "\n";
    return 1;
  }
}
