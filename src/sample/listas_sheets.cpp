// The sample Listas workbook, drawn from the BRA0's rows of other types than
// "CRIFO": its transformers, control houses, and bays in operation counted per
// substation and level. Two columns of the BRA0 transformers, "Código
// transformador" and "Capacidad", travel with the transformer list.
#include <map>
#include <string>
#include <utility>

#include "sample/bra0_sheets.hpp"
#include "sample/sheet_builder.hpp"
#include "sample/transformer_design.hpp"

namespace brae::sample {

namespace {

bool is_crifo(const Cell& tipo) {
  return tipo.is_text() && tipo.as_text() == "CRIFO";
}

bool is_text(const Cell& cell, std::string_view text) {
  return cell.is_text() && cell.as_text() == text;
}

// The level a unit is filed under in "Bh y Ce en operacion": its code's level
// digit, 5 and 6 taken as 4.
std::int64_t folded_level(const Cell& code) {
  if (!code.is_text() || code.as_text().size() < 2) return 0;
  const int digit = code.as_text()[1] - '0';
  return digit >= 5 ? 4 : digit;
}

Table listas_transformers(const Table& bra0_transformers) {
  SheetBuilder builder(
      kListasTransformers,
      {"IUA", "NT", "Nivel alta", "Nivel baja 1", "Nivel baja 2", "FactorSecundario",
       "FactorTerciario", "TipoNivel", "Código transformador", "Capacidad"},
      bra0_transformers.rows());
  const Column& tipo = bra0_transformers["Tipo Inventario"];
  for (std::size_t row = 0; row < bra0_transformers.rows(); ++row) {
    if (is_crifo(tipo[row])) continue;
    TransformerDesign design;
    design.nivel_alta = bra0_transformers.at(row, "Nivel alta");
    design.nivel_baja_1 = bra0_transformers.at(row, "Nivel baja 1");
    design.nivel_baja_2 = bra0_transformers.at(row, "Nivel baja 2");
    builder.column("IUA").push_back(bra0_transformers.at(row, "IUA"));
    builder.column("NT").push_back(design.nt());
    builder.column("Nivel alta").push_back(design.nivel_alta);
    builder.column("Nivel baja 1").push_back(design.nivel_baja_1);
    builder.column("Nivel baja 2").push_back(design.nivel_baja_2);
    builder.column("FactorSecundario").push_back(bra0_transformers.at(row, "FactorSecundario"));
    builder.column("FactorTerciario").push_back(bra0_transformers.at(row, "FactorTerciario"));
    builder.column("TipoNivel").push_back(design.tipo_nivel());
    builder.column("Código transformador")
        .push_back(bra0_transformers.at(row, "Código transformador"));
    builder.column("Capacidad").push_back(bra0_transformers.at(row, "Capacidad"));
    builder.end_row();
  }
  return builder.build();
}

Table listas_control_houses(const Table& bra0_units) {
  SheetBuilder builder(kListasControlHouses,
                       {"IUS", "Año entrada operación", "IUA", "Unidad Constructiva"}, 16);
  const Column& tipo = bra0_units["Tipo Inventario"];
  const Column& tipo_uc = bra0_units["TipoUC"];
  for (std::size_t row = 0; row < bra0_units.rows(); ++row) {
    if (is_crifo(tipo[row]) || !is_text(tipo_uc[row], "CasaControl")) continue;
    const Cell& ius = bra0_units.at(row, "IUS");
    const bool as_text = ius.is_int() && ius.as_int() == kSubstationWithTextIus;
    builder.column("IUS").push_back(as_text ? Cell("000" + std::to_string(ius.as_int())) : ius);
    builder.column("Año entrada operación").push_back(bra0_units.at(row, "Año entrada operación"));
    builder.column("IUA").push_back(bra0_units.at(row, "IUA"));
    builder.column("Unidad Constructiva").push_back(bra0_units.at(row, "Unidad Constructiva"));
    builder.end_row();
  }
  return builder.build();
}

Table listas_bays(const Table& bra0_units) {
  std::map<std::pair<std::int64_t, std::int64_t>, std::pair<std::int64_t, std::int64_t>> counts;
  const Column& tipo = bra0_units["Tipo Inventario"];
  const Column& tipo_uc = bra0_units["TipoUC"];
  for (std::size_t row = 0; row < bra0_units.rows(); ++row) {
    if (is_crifo(tipo[row])) continue;
    const bool bay = is_text(tipo_uc[row], "Bahia") || is_text(tipo_uc[row], "Bahia_Trafo") ||
                     is_text(tipo_uc[row], "Bahia_Trafo_STN");
    const bool cell = is_text(tipo_uc[row], "Celda") || is_text(tipo_uc[row], "Celda_Trafo");
    if (!bay && !cell) continue;
    const Cell& ius = bra0_units.at(row, "IUS");
    auto& count = counts[{ius.as_int(), folded_level(bra0_units.at(row, "Unidad Constructiva"))}];
    (bay ? count.first : count.second) += 1;
  }
  SheetBuilder builder(kListasBays, {"IUS", "NT_UC", "Num_Bahias", "Num_Celdas"}, counts.size());
  for (const auto& [key, count] : counts) {
    builder.column("IUS").push_back(Cell::integer(key.first));
    builder.column("NT_UC").push_back(Cell::integer(key.second));
    builder.column("Num_Bahias").push_back(Cell::integer(count.first));
    builder.column("Num_Celdas").push_back(Cell::integer(count.second));
    builder.end_row();
  }
  return builder.build();
}

}  // namespace

Workbook make_listas(const Workbook& bra0) {
  Workbook listas("Listas.xlsx");
  listas.add(kListasTransformers, listas_transformers(bra0.sheet(sheet_name(kTransformers))));
  listas.add(kListasControlHouses, listas_control_houses(bra0.sheet(sheet_name(kSubstationUnits))));
  listas.add(kListasBays, listas_bays(bra0.sheet(sheet_name(kSubstationUnits))));
  return listas;
}

}  // namespace brae::sample
