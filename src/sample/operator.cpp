// Writing the sample operator's three workbooks, one at a time.
#include "sample/operator.hpp"

#include <system_error>

#include "reference/inventory_schema.hpp"
#include "reference/names.hpp"
#include "sample/bra0_sheets.hpp"
#include "sample/inventory_sheets.hpp"
#include "sample/operator_plan.hpp"
#include "table/error.hpp"
#include "table/system_reason.hpp"
#include "xlsx/writer.hpp"

namespace brae::sample {

namespace {

// Generates the sample operator from a single OperatorPlan: each workbook is built in memory,
// checked against its reference schema, then written and reported with its size. The BRA0 has to
// exist before the Listas, which is made from it, while the inventory needs only the plan and
// starts once both are released. The row counts from the writing step end up in the SampleSummary.
// Failures leave as exceptions, and nothing here removes files already written.
std::size_t rows_of(const Workbook& workbook) {
  std::size_t rows = 0;
  for (std::size_t i = 0; i < workbook.size(); ++i)
    rows += workbook.at(i).rows();
  return rows;
}

// A sample file lacking a sheet or column that the tool reads would be no
// example: the generator refuses to write it. The BRA0 and Listas are checked
// for every sheet some inventory would need.
void require_complete(const Workbook& workbook, const reference::WorkbookSchema& schema,
                      const Workbook* inventory) {
  const std::vector<reference::MissingItem> missing =
      reference::missing_items(workbook, schema, inventory);
  if (missing.empty()) return;
  // Only the first missing item is reported; an empty column name means that the whole sheet is
  // missing.
  const reference::MissingItem& first = missing.front();
  throw Error("El ejemplo no lleva " +
              (first.column.empty()
                   ? "la hoja \"" + first.sheet + "\""
                   : "la columna \"" + first.column + "\" en la hoja \"" + first.sheet + "\"") +
              " de " + schema.description + ", que se necesita para " + first.needed_by + ".");
}

std::size_t write_and_report(const Workbook& workbook, const std::filesystem::path& path,
                             std::ostream& out) {
  const std::size_t rows = rows_of(workbook);
  xlsx::write_workbook_file(workbook, path);
  out << "Escrito " << path.string() << " (" << workbook.size() << " hojas, " << rows << " filas)"
      << std::endl;
  return rows;
}

}  // namespace

SampleSummary write_sample_operator(const std::filesystem::path& folder,
                                    const SampleOptions& options,
                                    const reference::Catalogues& catalogues, std::ostream& out) {
  // Tested before anything is created. At the limit the networks sheet draws 500000 * 32 / 16 =
  // 1000000 rows, which leaves room for the header and planted rows below the 1048576 rows of an
  // xlsx sheet.
  if (options.rows > kMaxRows) {
    throw Error("--filas admite como máximo " + std::to_string(kMaxRows) + " filas: la hoja " +
                reference::names::kHojaRedesN1 + " lleva el doble y no cabría en una hoja xlsx.");
  }
  std::error_code ec;
  // The bool result is ignored because it is also false for a folder that already exists; only ec
  // tells a failure.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    throw Error("No se puede crear la carpeta " + folder.string() + ": " + system_reason(ec));
  }
  const OperatorPlan plan(options.rows, options.seed, catalogues);
  SampleSummary summary;
  {
    const Workbook bra0 = make_bra0(plan);
    const Workbook listas = make_listas(bra0);
    // Both checks precede both writes, so an incomplete Listas stops the run before the BRA0 is
    // written.
    require_complete(bra0, reference::bra0_schema(), nullptr);
    require_complete(listas, reference::listas_schema(), nullptr);
    summary.bra0_rows = write_and_report(bra0, folder / kBra0File, out);
    summary.listas_rows = write_and_report(listas, folder / kListasFile, out);
  }
  {
    const Workbook inventory = make_inventory(plan);
    require_complete(inventory, reference::inventory_schema(), &inventory);
    summary.inventory_rows = write_and_report(inventory, folder / kInventoryFile, out);
  }
  return summary;
}

}  // namespace brae::sample
