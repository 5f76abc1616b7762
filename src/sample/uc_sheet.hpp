// The columns every UC sheet of the sample inventory carries, and who each row
// is: its "Tipo Inventario" and "IUA ajustado".
//
// A BRAFO row is drawn as one of the cases the cross-reference tells apart:
// found in the BRA0 (its identifier that of a BRA0 row of another type than
// "CRIFO"), found only among the sheet's own INVA and INVTR rows, matching only a
// "CRIFO" row of the BRA0, or found nowhere. Identifiers are unique within their
// source, so no lookup multiplies rows except where a case is planted for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reference/names.hpp"
#include "sample/operator_plan.hpp"
#include "sample/sheet_builder.hpp"

namespace brae::sample {

struct Identity {
  Cell tipo;  //!< "Tipo Inventario"
  Cell iua;   //!< "IUA ajustado"
  bool brafo() const noexcept {
    return tipo.is_text() && tipo.as_text() == reference::names::kBRAFO;
  }
};

//! Types of rows that are not valued, as operators write them by mistake.
inline const std::vector<Cell>& other_types() {
  static const std::vector<Cell> types = {Cell(reference::names::kCRIFO), Cell("RETIRADO"),
                                          Cell("inva"), Cell("INVA "), Cell()};
  return types;
}

class IdentityDraw {
 public:
  IdentityDraw(const OperatorPlan& plan, int sheet) : plan_(plan), sheet_(sheet) {}

  //! A new INVA or INVTR asset with a fresh whole-number identifier.
  Identity inventory(const char* type);
  //! The same with the identifier given (a text or a fraction).
  Identity inventory(const char* type, Cell iua);
  Identity brafo_in_bra0(std::size_t bra0_row, bool as_text = false) const;
  //! A BRAFO row carrying the identifier of an earlier INVA or INVTR row.
  Identity brafo_in_inventory(const Cell& iua) const;
  Identity brafo_nowhere();
  Identity brafo_matching_crifo() const;
  Identity other(const Cell& type);

  //! A row of the usual mix: mostly INVA, then INVTR, BRAFO of every case and a
  //! few rows of other types.
  Identity random(Random& rng);

  //! Identifiers of the INVA and INVTR rows drawn so far.
  const std::vector<Cell>& inventory_ids() const noexcept { return inventory_ids_; }

 private:
  std::size_t random_bra0_row(Random& rng) const;

  const OperatorPlan& plan_;
  int sheet_;
  std::size_t next_id_ = 0;
  std::size_t next_unmatched_ = 0;
  std::vector<Cell> inventory_ids_;
};

//! One UC sheet under construction with its common columns.
class UcSheet {
 public:
  //! `extra` are the sheet's own columns, placed after "Tipo inversión".
  UcSheet(const OperatorPlan& plan, int sheet, const std::vector<std::string>& extra);

  IdentityDraw& ids() noexcept { return ids_; }
  Column& column(std::string_view name) { return builder_.column(name); }

  //! Writes the common columns of one row: identity, code, construction type,
  //! years (the entry year drawn unless given; an exit year on BRAFO rows only)
  //! and the usual recognition, cost-fraction, use and RPP values. A sheet sets
  //! a different value afterwards through column(name).back().
  void common(Random& rng, const Identity& who, const Cell& code, const Cell& str,
              std::optional<std::int64_t> entry_year = std::nullopt);
  void end_row() { builder_.end_row(); }
  std::size_t rows() const noexcept { return builder_.rows(); }
  Table build() { return builder_.build(); }

  //! A construction type: mostly "*N*", some "*S*" where the level allows the
  //! chapter-15 catalogue, a few empty.
  static Cell draw_str(Random& rng, bool str_possible);

 private:
  static std::vector<std::string> columns_of(int sheet, const std::vector<std::string>& extra);

  int sheet_;
  SheetBuilder builder_;
  IdentityDraw ids_;
  Column* tipo_;
  Column* iua_;
  Column* code_;
  Column* str_;
  Column* entry_;
  Column* exit_;
  Column* activo_;
  Column* verificador_;
  Column* rpp_;
  Column* tipo_inversion_ = nullptr;
  Column* fraccion_ = nullptr;
  Column* uso_ = nullptr;
};

//! The rows every UC sheet starts with, one per case of identifier and of
//! cross-reference, in this order: INVA rows whose identifier is a whole
//! number (entered in 2018), a text and a fraction; an INVTR row; BRAFO rows
//! found in the BRA0 (one written as a whole number, one as a text of digits,
//! the latter leaving operation in 2018), found only among the INVTR and text
//! rows above, found nowhere, and matching only a "CRIFO" row of the BRA0; a row
//! of another type.
std::vector<Identity> planted_identities(IdentityDraw& ids, int sheet);
inline constexpr std::size_t kPlantedExitIn2018 = 5;  //!< position in planted_identities
inline constexpr std::int64_t kShiftedYear = 2018;

//! Writes the planted rows (planted_identities) and then `random_rows` rows of
//! the usual mix, each through `row(identity, entry_year)`, which writes one
//! whole row of the sheet.
template <typename WriteRow>
void write_planted_rows(UcSheet& sheet, int sheet_number, WriteRow&& row) {
  const std::vector<Identity> planted = planted_identities(sheet.ids(), sheet_number);
  for (std::size_t i = 0; i < planted.size(); ++i) {
    row(planted[i], i == 0 ? std::optional<std::int64_t>(kShiftedYear) : std::nullopt);
    if (i == kPlantedExitIn2018) {
      sheet.column(reference::names::kAnoSalida).back() = Cell::integer(kShiftedYear);
    }
  }
}

template <typename WriteRow>
void write_random_rows(UcSheet& sheet, Random& rng, std::size_t random_rows, WriteRow&& row) {
  for (std::size_t i = 0; i < random_rows; ++i)
    row(sheet.ids().random(rng), std::nullopt);
}

//! The four investment types.
inline const std::vector<Cell>& investment_types() {
  static const std::vector<Cell> types = {
      Cell(reference::names::kInversionI), Cell(reference::names::kInversionII),
      Cell(reference::names::kInversionIII), Cell(reference::names::kInversionIV)};
  return types;
}

inline const Cell kStr(reference::names::kSTR_S);
inline const Cell kNotStr("*N*");

}  // namespace brae::sample
