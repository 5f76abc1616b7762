// Tables: column order, labels through filters and relabelling, in-place
// changes, and the errors that name the sheet, column, row and value.
#include <gtest/gtest.h>

#include <functional>

#include "table/table.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

using testing::make_table;
using testing::shown;
using testing::shown_rows;

using Names = std::vector<std::string>;
using Labels = std::vector<std::int64_t>;
using Shown = std::vector<std::string>;

// Exercises Table mostly against one small shared table with a repeated text, a fraction, an empty
// cell and a whole number. GoogleTest builds the fixture anew for each TEST_F, so a test may
// change the table in place without affecting the next one. Results are compared through shown()
// and shown_rows(), which turn cells into text that also tells their kind. The plain TESTs build
// their own tables, for numeric column names and for tables that start without columns or rows.
class TableTest : public ::testing::Test {
 protected:
  // make_table() fills an empty table through set(), so the first column gives it three rows and
  // the second has to bring three cells as well.
  Table table =
      make_table("formato9_UC_equipos_SE", {{"Tipo Inventario", Column{"INVA", "BRAFO", "INVA"}},
                                            {"RPP", Column{Cell(0.1), Cell(), Cell(2)}}});
};

TEST_F(TableTest, SetOverwritesInPlaceAndAppendsNewColumns) {
  // A single Cell is spread over all rows, while a Column has to bring one cell for each row.
  table.set("Nuevo", Cell(1));
  table.set("Tipo Inventario", Column{"INVTR", "INVTR", "INVTR"});
  EXPECT_EQ(table.columns(), (Names{"Tipo Inventario", "RPP", "Nuevo"}));
  EXPECT_EQ(shown(table["Tipo Inventario"])[0], "\"INVTR\"");
  EXPECT_EQ(shown(table["Nuevo"]), (Shown{"1", "1", "1"}));
  // One cell wrapped in a Column is not spread: its length 1 differs from the 3 rows, so set()
  // throws.
  EXPECT_THROW(table.set("Corto", Column{Cell(1)}), Error);
}

TEST_F(TableTest, FilterKeepsLabelsAndRelabelRenumbers) {
  // The mask is 1, 0, 1, so the rows at positions 0 and 2 stay and bring their labels along.
  Table kept = table.filter(eq(table["Tipo Inventario"], Cell("INVA")));
  EXPECT_EQ(kept.labels(), (Labels{0, 2}));
  EXPECT_EQ(kept.name(), table.name());
  EXPECT_EQ(table.rows(), 3u);  // the source is unchanged
  kept.relabel();
  EXPECT_EQ(kept.labels(), (Labels{0, 1}));
  // take() goes by position and accepts repeats in any order; each label travels with its row, so
  // a label can occur twice.
  Table taken = table.take({2, 0, 2});
  EXPECT_EQ(taken.labels(), (Labels{2, 0, 2}));
  EXPECT_EQ(shown(taken["RPP"]), (Shown{"2", "0.1", "2"}));
  // Valid positions are 0 to 2, so 3 is the first one past the end.
  EXPECT_THROW(table.take({3}), Error);
  // In place, rows taken once or again, the same as take().
  for (const std::vector<std::size_t>& rows :
       {std::vector<std::size_t>{2, 0, 1}, std::vector<std::size_t>{2, 0, 2}}) {
    // reorder() changes its own table, so each pass works on a copy and take() can still read the
    // rows in their first order.
    Table reordered = table;
    reordered.reorder(rows);
    EXPECT_EQ(shown_rows(reordered), shown_rows(table.take(rows)));
    EXPECT_EQ(reordered.labels(), table.take(rows).labels());
  }
  EXPECT_THROW(table.reorder({3}), Error);
}

// A filter of some columns is the filter of them all, narrowed to the named
// columns the table has, in the table's order; a name it lacks is left out.
TEST_F(TableTest, AFilterOfSomeColumnsKeepsOnlyThoseTheTableHas) {
  table.set("Otra", Column{Cell(1), Cell(2), Cell(3)});
  const Mask inva = eq(table["Tipo Inventario"], Cell("INVA"));
  const Table narrow = table.filter_columns(inva, {"RPP", "falta", "Tipo Inventario"});
  const Table whole = table.filter(inva).select({"Tipo Inventario", "RPP"});
  EXPECT_EQ(narrow.name(), table.name());
  EXPECT_EQ(narrow.columns(), whole.columns());
  EXPECT_EQ(shown_rows(narrow), shown_rows(whole));
  EXPECT_EQ(narrow.labels(), (Labels{0, 2}));
  EXPECT_EQ(table.filter_columns(inva, {"falta"}).columns(), Names{});
  EXPECT_THROW(table.filter_columns(Mask(2, 1), {"RPP"}), Error);
}

TEST_F(TableTest, CellsChangeInPlaceThroughAViewOfTheColumn) {
  // The span refers to the table's own cells, so writing to it changes the column without a call
  // to set().
  const std::span<Cell> rpp = table.cells("RPP");
  // This is an ASSERT because rpp[1] below would be out of bounds on a shorter span.
  ASSERT_EQ(rpp.size(), table.rows());
  rpp[1] = Cell(5);
  EXPECT_EQ(shown(table["RPP"]), (Shown{"0.1", "5", "2"}));
  EXPECT_THROW(table.cells("Ausente"), Error);
}

TEST_F(TableTest, SetWhereTakesAConstantOrAnotherColumnsValue) {
  Mask brafo = eq(table["Tipo Inventario"], Cell("BRAFO"));
  table.set_where(brafo, "RPP", Cell(0));
  EXPECT_EQ(shown(table["RPP"]), (Shown{"0.1", "0", "2"}));
  table.set_where(!brafo, "Copia", table["RPP"]);
  EXPECT_EQ(table.columns().back(), "Copia");
  EXPECT_EQ(shown(table["Copia"]), (Shown{"0.1", "∅", "2"}));

  // The rows at given positions take the values of a column of their own, as
  // set_where() would with a column holding each value at its row.
  table.set_at({2, 0}, "RPP", Column{Cell("c"), Cell("a")});
  EXPECT_EQ(shown(table["RPP"]), (Shown{"\"a\"", "0", "\"c\""}));
  table.set_at({1}, "Nueva", Column{Cell(7)});
  EXPECT_EQ(shown(table["Nueva"]), (Shown{"∅", "7", "∅"}));
  EXPECT_THROW(table.set_at({3}, "RPP", Column{Cell(1)}), Error);
  EXPECT_THROW(table.set_at({0, 1}, "RPP", Column{Cell(1)}), Error);
}

TEST_F(TableTest, RenameDropAndMoveToEnd) {
  table.set("C", Cell(3));
  // The pairs are applied together, which makes a swap possible; one after the other, the second
  // pair would also catch the column renamed by the first. The absent "Ausente" is passed over
  // without an error.
  table.rename({{"RPP", "Tipo Inventario"}, {"Tipo Inventario", "RPP"}, {"Ausente", "X"}});
  EXPECT_EQ(table.columns(), (Names{"RPP", "Tipo Inventario", "C"}));
  // Only the names swap: the first column keeps its cells, so "INVA" is now found under "RPP".
  EXPECT_EQ(shown(table["RPP"])[0], "\"INVA\"");
  table.move_to_end("RPP");
  EXPECT_EQ(table.columns(), (Names{"Tipo Inventario", "C", "RPP"}));
  table.drop("C");
  // Dropping an absent column does nothing, unlike reading one, which throws.
  table.drop("Ausente");
  EXPECT_EQ(table.columns(), (Names{"Tipo Inventario", "RPP"}));
  EXPECT_EQ(table.width(), 2u);
}

TEST_F(TableTest, SelectKeepsTheGivenOrderAndLabels) {
  Table t = table.filter(Mask{0, 1, 1}).select({"RPP", "Tipo Inventario"});
  EXPECT_EQ(t.columns(), (Names{"RPP", "Tipo Inventario"}));
  EXPECT_EQ(t.labels(), (Labels{1, 2}));
}

// A header cell that was a number keeps that kind through the operations that
// copy columns; a renamed or added column is named by text; one name may stand
// for two columns, a number and a text, found apart by their kind.
TEST(Table, NamesThatWereNumbersKeepTheirKind) {
  Table t("hoja", {"A", "2020", "12.5"});
  t.add_row({Cell(1), Cell(2), Cell(3)});
  t.set_name_is_number(1, true);
  t.set_name_is_number(2, true);
  const auto kinds = [](const Table& table) {
    std::vector<bool> out;
    for (std::size_t c = 0; c < table.width(); ++c)
      out.push_back(table.name_is_number(c));
    return out;
  };
  static const struct {
    const char* operation;
    std::function<Table(Table)> apply;
    Names names;
    std::vector<bool> numbers;
  } cases[] = {
      {"as it is", [](Table x) { return x; }, {"A", "2020", "12.5"}, {false, true, true}},
      {"filter",
       [](Table x) { return x.filter(Mask(1, 1)); },
       {"A", "2020", "12.5"},
       {false, true, true}},
      {"select",
       [](Table x) {
         return x.select({"12.5", "A"});
       },
       {"12.5", "A"},
       {true, false}},
      {"filter of some columns",
       [](Table x) {
         return x.filter_columns(Mask(1, 1), {"12.5", "A"});
       },
       {"A", "12.5"},
       {false, true}},
      {"set a new column",
       [](Table x) {
         x.set("B", Cell(0));
         return x;
       },
       {"A", "2020", "12.5", "B"},
       {false, true, true, false}},
      {"drop",
       [](Table x) {
         x.drop("2020");
         return x;
       },
       {"A", "12.5"},
       {false, true}},
      {"move to end",
       [](Table x) {
         x.move_to_end("2020");
         return x;
       },
       {"A", "12.5", "2020"},
       {false, true, true}},
      {"rename",
       [](Table x) {
         x.rename({{"2020", "Año"}});
         return x;
       },
       {"A", "Año", "12.5"},
       {false, false, true}},
      {"names as text",
       [](Table x) {
         x.names_as_text();
         return x;
       },
       {"A", "2020", "12.5"},
       {false, false, false}},
      {"append the text 2020",
       [](Table x) {
         x.append("2020", Column{Cell(9)}, false);
         return x;
       },
       {"A", "2020", "12.5", "2020"},
       {false, true, true, false}},
  };
  for (const auto& c : cases) {
    const Table result = c.apply(t);
    EXPECT_EQ(result.columns(), c.names) << c.operation;
    EXPECT_EQ(kinds(result), c.numbers) << c.operation;
  }
  Table both = t;
  both.append("2020", Column{Cell(9)}, false);
  EXPECT_EQ(both.position("2020", true), 1u);
  EXPECT_EQ(both.position("2020", false), 3u);
  EXPECT_EQ(both.position("A", true), Table::npos);
}

TEST(Table, ASetOnATableWithoutColumnsGivesItsRows) {
  Table t("hoja");
  // With no columns yet there is no length to match, so the first column decides the row count and
  // the labels start from 0.
  t.set("a", Column{Cell(1), Cell(2)});
  EXPECT_EQ(t.rows(), 2u);
  EXPECT_EQ(t.labels(), (Labels{0, 1}));
  t.add_row({Cell(3)});
  EXPECT_EQ(t.labels(), (Labels{0, 1, 2}));
  // A row needs exactly one cell per column; two cells for the single column "a" are refused.
  EXPECT_THROW(t.add_row({Cell(1), Cell(2)}), Error);
  Table with_columns("x", {"a", "b"});
  EXPECT_EQ(with_columns.rows(), 0u);
  with_columns.add_row({Cell(1), Cell("b")});
  EXPECT_EQ(shown_rows(with_columns), (Shown{"1 | \"b\""}));
}

TEST(Table, FromColumnsRefusesColumnsOfAnotherLength) {
  // The column has two cells against three labels; in the next call two names come with only one
  // column.
  EXPECT_THROW(Table::from_columns("t", {"a"}, {Column(2)}, {0, 1, 2}), Error);
  EXPECT_THROW(Table::from_columns("t", {"a", "b"}, {Column(2)}, {0, 1}), Error);
  // The given labels are kept as they are and need not start at 0 or be consecutive.
  Table t = Table::from_columns("t", {"a"}, {Column{Cell(1), Cell(2)}}, {5, 9});
  EXPECT_EQ(t.labels(), (Labels{5, 9}));
  EXPECT_THROW(t.set_labels({1}), Error);
}

// One failing call and the complete text its Error must carry. The action captures the test's
// tables by reference, so it has to run while they are alive.
struct ErrorCase {
  const char* name;
  std::function<void()> action;
  const char* message;
};

TEST_F(TableTest, ErrorsNameTheSheetColumnRowAndValue) {
  Table unnamed = make_table("", {{"a", Column{Cell(1)}}});
  // The empty cell is accepted and the first text, "12,5", is the one reported, not the later "x".
  // It is at position 2 but is named "fila 4", which fits counting from 1 with the header as the
  // first row.
  Table numbers = make_table("formato7_UC_lineas",
                             {{"Cantidad", Column{Cell(1), Cell(), Cell("12,5"), Cell("x")}}});
  const ErrorCase cases[] = {
      {"missing column", [&] { (void)table["CR"]; },
       "la hoja \"formato9_UC_equipos_SE\" no tiene la columna \"CR\""},
      {"missing column, no sheet", [&] { (void)unnamed["CR"]; },
       "la tabla no tiene la columna \"CR\""},
      {"require",
       [&] {
         // Both "Categoria" and "CR" are absent; the error names the first one in the order asked
         // for.
         table.require({"RPP", "Categoria", "CR"});
       },
       "la hoja \"formato9_UC_equipos_SE\" no tiene la columna \"Categoria\""},
      {"select",
       [&] {
         (void)table.select({"RPP", "X"});
       },
       "la hoja \"formato9_UC_equipos_SE\" no tiene la columna \"X\""},
      {"text among numbers", [&] { numbers.require_numbers("Cantidad"); },
       "en la hoja \"formato7_UC_lineas\", columna \"Cantidad\", fila 4, el valor \"12,5\" no es "
       "un número"},
      {"require_numbers, missing", [&] { numbers.require_numbers("RPP"); },
       "la hoja \"formato7_UC_lineas\" no tiene la columna \"RPP\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.action();
      // Reached only when the action returns normally; ADD_FAILURE() does not leave the test, so
      // the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // "RPP" has an empty cell between its numbers, which require_numbers() lets through.
  EXPECT_NO_THROW(table.require_numbers("RPP"));
}

}  // namespace
}  // namespace brae
