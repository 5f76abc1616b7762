// The number format of each column of the valued workbook, by the column's name
// (and, for "Cantidad", its sheet), and the workbook's title and description.
//
// Money: the catalogue's costs and unit values, the line's reported cost and
// the recognised value. Factors and shares: the recognition and level factors,
// the winding shares, the fraction deducted and the cost and use percentages.
// Years and counts: the entry and exit years, the years of useful life, and the
// counted quantities, bays and cells. Flags (0 or 1) and levels stay General.
#include <array>
#include <utility>

#include "valuation/valued_workbook_look.hpp"

#include "reference/names.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

using xlsx::NumberFormat;
constexpr NumberFormat kMoney = NumberFormat::TwoDecimalsGrouped;
constexpr NumberFormat kShare = NumberFormat::UpToFourDecimals;
constexpr NumberFormat kWhole = NumberFormat::Whole;

constexpr std::array<std::pair<std::string_view, NumberFormat>, 30> kColumnFormats = {{
    {kValorReconocido, kMoney},
    {kValorInstalado, kMoney},
    {kCostoInstalacion, kMoney},
    {kValorUnitMVA, kMoney},
    {kCR, kMoney},
    {kFactorValorReconocido, kShare},
    {kFactorSecundario, kShare},
    {kFactorTerciario, kShare},
    {kFactorSecundarioVerif, kShare},
    {kFactorTerciarioVerif, kShare},
    {kCRAcal, kShare},
    {kFactor44, kShare},
    {kRPP, kShare},
    {kRPPINVTR, kShare},
    {kFraccionCosto, kShare},
    {kPorcentajeUso, kShare},
    {kAnoEntrada, kWhole},
    {kAnoSalida, kWhole},
    {kAnoEntradaBRAFO, kWhole},
    {kARcal, kWhole},
    {kVUcal, kWhole},
    {kCantidad, kWhole},
    {kCantidadINVTR, kWhole},
    {kCantidadBRAFO, kWhole},
    {kNumeroConductores, kWhole},
    {kNumBahias, kWhole},
    {kNumCeldas, kWhole},
    {kNumBahiasMC, kWhole},
    {kNumBahiasReducidas, kWhole},
    {kNumCeldasMC, kWhole},
}};

constexpr const char* kTitle = "Inventario BRAE valorado";

std::string description(const reference::InputFile& inventory, const ReferenceInputs& inputs,
                        const reference::CatalogueIdentity& catalogues) {
  return "Inventario BRAE: " + reference::describe(inventory) +
         "\nBRA0: " + reference::describe(inputs.bra0_file) +
         "\nListas: " + reference::describe(inputs.listas_file) +
         "\nCatálogos UC: " + reference::describe(catalogues);
}

}  // namespace

NumberFormat column_format(std::string_view sheet, std::string_view column) {
  // The line sheet's quantity is a length in kilometres, not a count.
  if (sheet == kHojaLineas && column == kCantidad) return kShare;
  for (const auto& [name, format] : kColumnFormats) {
    if (name == column) return format;
  }
  return NumberFormat::General;
}

xlsx::SheetLook valued_sheet_look(std::string_view sheet, const Table& valued) {
  xlsx::SheetLook look;
  for (const std::string& column : valued.columns())
    look.columns.push_back({column_format(sheet, column)});
  return look;
}

xlsx::WriteOptions valued_file_options(const reference::InputFile& inventory,
                                       const ReferenceInputs& inputs,
                                       const reference::CatalogueIdentity& catalogues) {
  xlsx::WriteOptions options;
  options.row_labels = false;
  options.header_look = true;
  options.properties = xlsx::DocumentProperties{kTitle, description(inventory, inputs, catalogues)};
  return options;
}

xlsx::WriteOptions valued_workbook_options(const Workbook& valued,
                                           const reference::InputFile& inventory,
                                           const ReferenceInputs& inputs,
                                           const reference::CatalogueIdentity& catalogues) {
  xlsx::WriteOptions options = valued_file_options(inventory, inputs, catalogues);
  for (std::size_t s = 0; s < valued.size(); ++s)
    options.sheets.push_back(valued_sheet_look(valued.sheet_names()[s], valued.at(s)));
  return options;
}

}  // namespace brae::valuation
