// The summary's account of the valued file: per inventory type, the recognised
// value of the file, the value that reached the twelve summary tables, and what
// did not, by reason, so that the parts add up to the difference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "summary/steps.hpp"
#include "summary/summary.hpp"
#include "table/table.hpp"

namespace brae::summary {

//! The type of the reconciliation's entry for rows of no summed type.
inline constexpr const char* kOtherTypes = "otros";

//! Follows a summary run sheet by sheet. For each summed sheet the run hands
//! over its rows before and after the sheet's reshaping, and whether they were
//! added; every row of the file is then counted once: as summed, or under the
//! first reason it reaches no table. What the transformer split and the
//! control-centre spread change in the values is a part of its own.
class Reconciler {
 public:
  //! A summed sheet's rows as the summary reads them, before any reshaping;
  //! `dated_by_exit_year` when the sheet has "Año salida operación".
  void before_reshape(const std::string& sheet, const Table& rows, bool dated_by_exit_year);
  //! The rows of that sheet that go to the tables, after its reshaping, and
  //! their fates.
  void added(const Table& rows, const std::vector<RowFate>& fates);
  //! The sheet was not added (it lacks "ValorReconocido" or "Categoria");
  //! `rows` as they would have gone to the tables.
  void not_added(const Table& rows);
  //! The account, type by type (then "otros" when there were rows of other
  //! types), once every sheet went through the run.
  std::vector<TypeReconciliation> result(const Summary& summary) const;

 private:
  enum Reason : std::size_t {
    level,
    no_category,
    brafo_without_exit_year,
    no_year,
    three_winding_split,
    control_centre_spread,
    reason_count
  };
  struct Amount {
    long double value = 0;
    std::int64_t rows = 0;
    void add(long double v, std::int64_t n = 1) {
      value += v;
      rows += n;
    }
  };
  using Reasons = std::array<Amount, reason_count>;
  struct TypeAccount {
    Amount valued;
    Reasons left_out;
  };
  //! The sheet between before_reshape and added or not_added.
  struct Pending {
    std::string sheet;
    bool skip = false;
    bool counted_before = false;  //!< the sheet's value counted before its reshaping
    bool dated_by_exit_year = false;
    std::array<Amount, 3> before;         //!< the sheet's value, type by type
    std::array<Amount, 3> three_winding;  //!< rows split (transformer sheet)
    std::array<Amount, 3> spread;         //!< rows spread (control centres)
    std::array<Reasons, 3> early;         //!< rows the spread leaves out (control centres)
  };
  Reason no_year_reason(std::size_t type) const;
  //! Counts the value of a sheet whose reshaping changes no value, when it
  //! is not added.
  void count_unchanged_sheet(const Table& rows);
  //! Adds the rows of `type` of an added sheet to the account (and to the
  //! sheet's value when `count`); returns their value after the reshaping.
  long double add_rows_of_type(std::size_t type, const std::vector<std::uint8_t>& types,
                               const Column* values, const std::vector<RowFate>& fates, bool count);
  //! Adds the pending sheet's value and early reasons to the account.
  void commit_sheet();

  std::array<TypeAccount, 3> types_;
  Amount other_types_;
  Pending pending_;
};

}  // namespace brae::summary
