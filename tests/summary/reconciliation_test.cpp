// The reconciliation of a summary with its valued file: each reason a value
// reaches no table, with its amount and rows, the changes of the transformer
// split and the control-centre spread, and the parts adding up to the value of
// the file less what the tables hold.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "summary/reconciliation.hpp"
#include "summary_fixtures.hpp"

namespace brae::summary {
namespace {

using testing::kEmpty;
using testing::make_table;

//! What the tables of one type hold, summed here cell by cell.
double tables_total(const Family& family) {
  double total = 0;
  for (const Table& table : family) {
    for (std::size_t c = 1; c < table.width(); ++c) {
      for (const Cell& cell : table.column(c)) {
        if (cell.is_number()) total += cell.as_double();
      }
    }
  }
  return total;
}

const TypeReconciliation& account_of(const std::vector<TypeReconciliation>& accounts,
                                     const std::string& type) {
  for (const TypeReconciliation& account : accounts) {
    if (account.type == type) return account;
  }
  ADD_FAILURE() << "no account for " << type;
  static const TypeReconciliation kNone;
  return kNone;
}

std::map<std::string, LeftOutValue> parts_of(const TypeReconciliation& account) {
  std::map<std::string, LeftOutValue> parts;
  for (const LeftOutValue& part : account.left_out)
    parts[part.reason] = part;
  return parts;
}

double parts_total(const TypeReconciliation& account) {
  double total = 0;
  for (const LeftOutValue& part : account.left_out)
    total += part.value;
  return total;
}

constexpr const char* kLevel = "nivel (\"NT\") fuera de 1 a 4 o vacío";
constexpr const char* kNoCategory = "categoría vacía o sin columna \"Categoria\"";
constexpr const char* kNoExitYear = "BRAFO sin año de salida de operación";
constexpr const char* kNoYear = "año de entrada vacío";
constexpr const char* kSplit =
    "reparto de los transformadores de tres devanados (las partes no suman el valor)";
constexpr const char* kSpread = "reparto de los centros de control entre los niveles (redondeo)";

//! A valued inventory with a row for every reason a value reaches no table.
//! Values are binary fractions, so every sum is exact but the spread's thirds.
Workbook inventory_with_every_reason() {
  Workbook dfs("OR_revisado.xlsx");
  const std::vector<std::string> basic = {"Tipo Inventario"};
  dfs.add("formato2_basicaSE", Table("formato2_basicaSE", basic));
  dfs.add("formato3_basicaLineas", Table("formato3_basicaLineas", basic));
  dfs.add("formato4_UC_transformadores",
          make_table("formato4_UC_transformadores",
                     {"Tipo Inventario", "NT", "Categoria", "Año entrada operación",
                      "Año salida operación", "ValorReconocido", "Nivel baja 1", "Nivel baja 2",
                      "FactorSecundarioVerif", "FactorTerciarioVerif"},
                     {
                         {"INVA", 2, 1, 2020, kEmpty, 1000.0, kEmpty, kEmpty, kEmpty, kEmpty},
                         // Shares 0.5 and 0.25: a quarter of the value reaches no table.
                         {"INVA", 10, 2, 2021, kEmpty, 1000.0, 3, 2, 0.5, 0.25},
                         // The first winding has no level: its half reaches no table.
                         {"INVA", 10, 2, 2021, kEmpty, 64.0, kEmpty, 2, 0.5, 0.5},
                         {"BRAFO", 3, 1, 2005, kEmpty, 128.0, kEmpty, kEmpty, kEmpty, kEmpty},
                         {"BRAFO", 3, 1, 2005, 2021, 16.0, kEmpty, kEmpty, kEmpty, kEmpty},
                     }));
  dfs.add(
      "formato5_UC_compensaciones",
      make_table("formato5_UC_compensaciones",
                 {"Tipo Inventario", "NT", "Categoria", "Año entrada operación", "ValorReconocido"},
                 {
                     {"INVTR", 5, 1, 2020, 8.0},
                     {"INVTR", kEmpty, 1, 2020, 32.0},
                     {"INVTR", 2, kEmpty, 2020, 4.0},
                     {"INVTR", 2, 3, kEmpty, 2.0},
                     {"CRIFO", 2, 3, 2020, 1024.0},
                     // A year outside the year map reaches a column of its own.
                     {"INVTR", 2, 3, 2017, 0.5},
                 }));
  dfs.add("formato6_UC_SE",
          make_table("formato6_UC_SE",
                     {"Tipo Inventario", "NT", "Categoria", "Año entrada operación",
                      "ValorReconocido", "NT_UC", "Nivel alta", "Nivel baja 1", "Nivel baja 2"},
                     {
                         {"INVA", 4, 1, 2020, 256.0, 4, kEmpty, kEmpty, kEmpty},
                         {"INVA", 3, 1, 2020, 0.0, 3, kEmpty, kEmpty, kEmpty},
                         {"INVA", 2, 1, 2020, 0.0, 2, kEmpty, kEmpty, kEmpty},
                         {"INVA", 10, 1, 2020, 512.0, 4, 4, 3, 2},
                         {"INVA", 10, 1, 2020, 1.0, kEmpty, 4, 3, 2},
                     }));
  // "Categoria" missing: the sheet is not added.
  dfs.add("formato7_UC_lineas",
          make_table("formato7_UC_lineas",
                     {"Tipo Inventario", "NT", "Año entrada operación", "ValorReconocido"},
                     {{"INVA", 2, 2020, 8.0}, {"INVA", 3, 2020, 4.0}}));
  dfs.add("formato10_CC", make_table("formato10_CC",
                                     {"Tipo Inventario", "NT", "Categoria", "Año entrada operación",
                                      "Año salida operación", "ValorReconocido"},
                                     {
                                         // Spread in thirds over levels 4, 3 and 2.
                                         {"INVA", 0, 0, 2020, kEmpty, 100.0},
                                         {"INVA", 0, 0, kEmpty, kEmpty, 2.0},
                                         {"BRAFO", 0, 0, 2000, kEmpty, 4.0},
                                         {"X", 0, 0, 2020, kEmpty, 1.0},
                                     }));
  return dfs;
}

TEST(Reconciliation, EveryReasonHoldsItsValueAndRowsAndThePartsAddUpToWhatTheTablesLack) {
  Workbook dfs = inventory_with_every_reason();
  std::ostringstream out;
  Reconciler reconciler;
  const Summary summary = sum_inv_val(dfs, out, &reconciler);
  const std::vector<TypeReconciliation> accounts = reconciler.result(summary);
  ASSERT_EQ(accounts.size(), 4u);

  const TypeReconciliation& inva = account_of(accounts, "INVA");
  EXPECT_EQ(inva.valued, 1000 + 1000 + 64 + 256 + 512 + 1 + 8 + 4 + 100 + 2);
  EXPECT_EQ(inva.summarized, tables_total(summary.df_sum_INVA));
  auto parts = parts_of(inva);
  EXPECT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[kSplit].value, 250);
  EXPECT_EQ(parts[kSplit].rows, 2);        // the two three-winding transformers
  EXPECT_EQ(parts[kLevel].value, 32 + 1);  // a winding without level, a unit without one
  EXPECT_EQ(parts[kLevel].rows, 2);
  EXPECT_EQ(parts[kNoCategory].value, 12);  // the line sheet without "Categoria"
  EXPECT_EQ(parts[kNoCategory].rows, 2);
  EXPECT_EQ(parts[kNoYear].value, 2);
  EXPECT_EQ(parts[kNoYear].rows, 1);
  EXPECT_EQ(parts[kSpread].rows, 1);
  EXPECT_LT(std::fabs(parts[kSpread].value), 1e-9);
  EXPECT_LT(std::fabs(inva.valued - inva.summarized - parts_total(inva)), 1e-9);

  const TypeReconciliation& invtr = account_of(accounts, "INVTR");
  EXPECT_EQ(invtr.valued, 8 + 32 + 4 + 2 + 0.5);
  EXPECT_EQ(invtr.summarized, 0.5);
  parts = parts_of(invtr);
  EXPECT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[kLevel].value, 40);
  EXPECT_EQ(parts[kLevel].rows, 2);
  EXPECT_EQ(parts[kNoCategory].value, 4);
  EXPECT_EQ(parts[kNoYear].value, 2);
  EXPECT_EQ(invtr.valued - invtr.summarized, parts_total(invtr));

  const TypeReconciliation& brafo = account_of(accounts, "BRAFO");
  EXPECT_EQ(brafo.valued, 128 + 16 + 4);
  EXPECT_EQ(brafo.summarized, 16);
  parts = parts_of(brafo);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[kNoExitYear].value, 128 + 4);
  EXPECT_EQ(parts[kNoExitYear].rows, 2);
  EXPECT_EQ(brafo.valued - brafo.summarized, parts_total(brafo));

  const TypeReconciliation& others = account_of(accounts, kOtherTypes);
  EXPECT_EQ(others.valued, 1024 + 1);
  EXPECT_EQ(others.summarized, 0);
  ASSERT_EQ(others.left_out.size(), 1u);
  EXPECT_EQ(others.left_out[0].value, 1025);
  EXPECT_EQ(others.left_out[0].rows, 2);
}

TEST(Reconciliation, ASummaryWithEverythingSummedHasNoPartsAndNoOtherTypes) {
  Workbook dfs = testing::inventory_without_rows(
      "OR.xlsx",
      {"Tipo Inventario", "NT", "Categoria", "Año entrada operación", "ValorReconocido"});
  dfs.sheet("formato8_UC_eq_linea").add_row({"INVTR", 1, 12, 2025, 3.0});
  dfs.sheet("formato9_UC_equipos_SE").add_row({"INVA", 4, 1, 2018, 5.0});
  std::ostringstream out;
  Reconciler reconciler;
  const Summary summary = sum_inv_val(dfs, out, &reconciler);
  const std::vector<TypeReconciliation> accounts = reconciler.result(summary);
  ASSERT_EQ(accounts.size(), 3u);
  for (const TypeReconciliation& account : accounts) {
    EXPECT_TRUE(account.left_out.empty()) << account.type;
    EXPECT_EQ(account.valued, account.summarized) << account.type;
  }
  EXPECT_EQ(account_of(accounts, "INVTR").valued, 3);
  EXPECT_EQ(account_of(accounts, "INVA").valued, 5);
}

}  // namespace
}  // namespace brae::summary
