// The sample Listas workbook, drawn from the BRA0's rows of other types than
// "CRIFO": its transformers, control houses, and bays in operation counted per
// substation and level. Two columns of the BRA0 transformers, "Código
// transformador" and "Capacidad", travel with the transformer list.
#include <map>
#include <string>
#include <utility>

#include "reference/inventory_schema.hpp"
#include "reference/names.hpp"
#include "sample/bra0_sheets.hpp"
#include "sample/sheet_builder.hpp"
#include "sample/transformer_design.hpp"

namespace brae::sample {

using namespace reference::names;

namespace {

// The columns the Listas schema lists for a sheet, then the sample's others.
std::vector<std::string> listas_columns(std::string_view sheet,
                                        std::initializer_list<const char*> others) {
  // Works on a copy of the schema's list, so the sample's own columns follow it and the schema
  // stays as it is.
  std::vector<std::string> columns = reference::columns_of_sheet(reference::listas_schema(), sheet);
  columns.insert(columns.end(), others.begin(), others.end());
  return columns;
}

// An empty or numeric type is not "CRIFO", so such a row stays in the lists.
bool is_crifo(const Cell& tipo) {
  return tipo.is_text() && tipo.as_text() == kCRIFO;
}

bool is_text(const Cell& cell, std::string_view text) {
  return cell.is_text() && cell.as_text() == text;
}

// The level a unit is filed under in "Bh y Ce en operacion": its code's level
// digit, 5 and 6 taken as 4.
std::int64_t folded_level(const Cell& code) {
  // Codes without a second character, or not text at all, are filed under level 0 rather than read
  // out of range.
  if (!code.is_text() || code.as_text().size() < 2) return 0;
  const int digit = code.as_text()[1] - '0';
  // A code starting "N5" gives '5' - '0' = 5 and is filed under 4; one starting "N3" stays at 3.
  return digit >= 5 ? 4 : digit;
}

Table listas_transformers(const Table& bra0_transformers) {
  SheetBuilder builder(kListasTransformers,
                       listas_columns(kListasTransformers, {kCodigoTransformador, kCapacidad}),
                       bra0_transformers.rows());
  const Column& tipo = bra0_transformers[kTipoInventario];
  for (std::size_t row = 0; row < bra0_transformers.rows(); ++row) {
    if (is_crifo(tipo[row])) continue;
    // A fresh design per row serves only to derive values: its three levels are set first, because
    // nt() and tipo_nivel() are called on it below, and no level carries over from the previous
    // row.
    TransformerDesign design;
    design.nivel_alta = bra0_transformers.at(row, kNivelAlta);
    design.nivel_baja_1 = bra0_transformers.at(row, kNivelBaja1);
    design.nivel_baja_2 = bra0_transformers.at(row, kNivelBaja2);
    builder.column(kIUA).push_back(bra0_transformers.at(row, kIUA));
    builder.column(kNT).push_back(design.nt());
    builder.column(kNivelAlta).push_back(design.nivel_alta);
    builder.column(kNivelBaja1).push_back(design.nivel_baja_1);
    builder.column(kNivelBaja2).push_back(design.nivel_baja_2);
    builder.column(kFactorSecundario).push_back(bra0_transformers.at(row, kFactorSecundario));
    builder.column(kFactorTerciario).push_back(bra0_transformers.at(row, kFactorTerciario));
    builder.column(kTipoNivel).push_back(design.tipo_nivel());
    builder.column(kCodigoTransformador).push_back(bra0_transformers.at(row, kCodigoTransformador));
    builder.column(kCapacidad).push_back(bra0_transformers.at(row, kCapacidad));
    builder.end_row();
  }
  return builder.build();
}

Table listas_control_houses(const Table& bra0_units) {
  SheetBuilder builder(kListasControlHouses,
                       listas_columns(kListasControlHouses, {kIUA, kUnidadConstructiva}), 16);
  const Column& tipo = bra0_units[kTipoInventario];
  const Column& tipo_uc = bra0_units[kTipoUC];
  for (std::size_t row = 0; row < bra0_units.rows(); ++row) {
    // tipo_uc is compared as text, so a row with an empty unit type is left out as well.
    if (is_crifo(tipo[row]) || !is_text(tipo_uc[row], kCasaControl)) continue;
    const Cell& ius = bra0_units.at(row, kIUS);
    // The kind is tested before as_int is called. Substation 5 comes out as the text "0005" and
    // the others keep the cell of the BRA0, where this IUS remains an integer.
    const bool as_text = ius.is_int() && ius.as_int() == kSubstationWithTextIus;
    builder.column(kIUS).push_back(as_text ? Cell("000" + std::to_string(ius.as_int())) : ius);
    builder.column(kAnoEntrada).push_back(bra0_units.at(row, kAnoEntrada));
    builder.column(kIUA).push_back(bra0_units.at(row, kIUA));
    builder.column(kUnidadConstructiva).push_back(bra0_units.at(row, kUnidadConstructiva));
    builder.end_row();
  }
  return builder.build();
}

Table listas_bays(const Table& bra0_units) {
  // Maps (IUS, folded level) to (bays, cells). Being ordered, it yields the rows by substation and
  // then level, whatever the order of the BRA0 rows.
  std::map<std::pair<std::int64_t, std::int64_t>, std::pair<std::int64_t, std::int64_t>> counts;
  const Column& tipo = bra0_units[kTipoInventario];
  const Column& tipo_uc = bra0_units[kTipoUC];
  for (std::size_t row = 0; row < bra0_units.rows(); ++row) {
    if (is_crifo(tipo[row])) continue;
    const bool bay = is_text(tipo_uc[row], kBahia) || is_text(tipo_uc[row], kBahiaTrafo) ||
                     is_text(tipo_uc[row], kBahiaTrafoSTN);
    const bool cell = is_text(tipo_uc[row], kCelda) || is_text(tipo_uc[row], kCeldaTrafo);
    // Leaving before the map is indexed keeps control houses and other units from creating a row
    // with zero bays and zero cells.
    if (!bay && !cell) continue;
    const Cell& ius = bra0_units.at(row, kIUS);
    // Indexing adds a missing key with both counts at zero. For substation 1, a bay of level 5, a
    // bay of level 4 and a cell of level 4 share the key (1, 4) and give 2 bays and 1 cell. The
    // IUS is read as an integer without a test, which relies on make_bra0 writing it so on this
    // sheet.
    auto& count = counts[{ius.as_int(), folded_level(bra0_units.at(row, kUnidadConstructiva))}];
    (bay ? count.first : count.second) += 1;
  }
  SheetBuilder builder(kListasBaysInOperation, listas_columns(kListasBaysInOperation, {kNumCeldas}),
                       counts.size());
  for (const auto& [key, count] : counts) {
    builder.column(kIUS).push_back(Cell::integer(key.first));
    builder.column(kNT_UC).push_back(Cell::integer(key.second));
    builder.column(kNumBahias).push_back(Cell::integer(count.first));
    builder.column(kNumCeldas).push_back(Cell::integer(count.second));
    builder.end_row();
  }
  return builder.build();
}

}  // namespace

// Draws nothing at random, so the same BRA0 gives the same lists. The substation-unit sheet is
// read twice, once for the houses and once for the bays, and the BRA0 must already hold it and the
// transformer sheet.
Workbook make_listas(const Workbook& bra0) {
  Workbook listas("Listas.xlsx");
  listas.add(kListasTransformers, listas_transformers(bra0.sheet(sheet_name(kTransformers))));
  listas.add(kListasControlHouses, listas_control_houses(bra0.sheet(sheet_name(kSubstationUnits))));
  listas.add(kListasBaysInOperation, listas_bays(bra0.sheet(sheet_name(kSubstationUnits))));
  return listas;
}

}  // namespace brae::sample
