// `valorador ejemplo`: the synthetic operator, run as a user runs it and read
// back with the tool's own reader. The files must carry every sheet and column
// the four workbooks need, the same seed must give the same content, and the
// cases the valuation rules tell apart must be in the data; bad arguments are
// refused with exit status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "reference/catalogues.hpp"
#include "reference/inventory_schema.hpp"
#include "reference/parameters.hpp"
#include "xlsx/reader.hpp"

namespace brae {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInventory = "ORDEMO_inventario_BRAE.xlsx";
constexpr int kRows = 30;

int run(const std::string& arguments, const fs::path& log) {
  const std::string command =
      std::string("'") + BRAE_BINARY + "' " + arguments + " >'" + log.string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Operator {
  Workbook bra0;
  Workbook listas;
  Workbook inventory;
};

// Identifier text: a whole-valued number gives its digits, anything else its
// plain text (the form in which the cross-reference matches identifiers).
std::string identifier_text(const Cell& cell) {
  if (cell.is_number() && std::trunc(cell.as_double()) == cell.as_double()) {
    return std::to_string(static_cast<long long>(cell.as_double()));
  }
  return plain_text(cell);
}

bool is(const Cell& cell, std::string_view text) {
  return cell.is_text() && cell.as_text() == text;
}

bool is_number(const Cell& cell, double value) {
  return cell.is_number() && cell.as_double() == value;
}

// Same sheets, columns and cells (of the same kind) in the same order.
bool same_content(const Workbook& a, const Workbook& b) {
  if (a.sheet_names() != b.sheet_names()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Table& x = a.at(i);
    const Table& y = b.at(i);
    if (x.columns() != y.columns() || x.rows() != y.rows()) return false;
    for (std::size_t c = 0; c < x.width(); ++c) {
      for (std::size_t r = 0; r < x.rows(); ++r) {
        const Cell& p = x.column(c)[r];
        const Cell& q = y.column(c)[r];
        if (!(p == q) || p.kind() != q.kind()) return false;
      }
    }
  }
  return true;
}

class EjemploCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ =
        new fs::path(fs::temp_directory_path() / ("brae_ejemplo_" + std::to_string(::getpid())));
    fs::create_directories(*folder_);
    catalogues_ = new reference::Catalogues(
        reference::load_catalogues(fs::path(BRAE_SOURCE_DIR) / "app" / "aux_files"));
    first_ = new Operator(make("first", 7));
    again_ = new Operator(make("again", 7));
    other_ = new Operator(make("other", 8));
  }
  void SetUp() override { ASSERT_TRUE(setup_error_.empty()) << setup_error_; }
  static void TearDownTestSuite() {
    delete first_;
    delete again_;
    delete other_;
    delete catalogues_;
    fs::remove_all(*folder_);
    delete folder_;
  }

  static Operator make(const std::string& name, int seed) {
    const fs::path out = *folder_ / name;
    const int status = run("ejemplo --salida '" + out.string() + "' --filas " +
                               std::to_string(kRows) + " --semilla " + std::to_string(seed),
                           *folder_ / (name + ".log"));
    // A failure here must fail every test of the suite: gtest reports failures of
    // SetUpTestSuite as skipped tests, which the test runner counts as passed.
    if (status != 0) {
      setup_error_ += "ejemplo " + name + " exited " + std::to_string(status) + ": " +
                      contents(*folder_ / (name + ".log"));
      return {};
    }
    return {xlsx::read_workbook_file(out / "BRA0.xlsx"),
            xlsx::read_workbook_file(out / "Listas.xlsx"),
            xlsx::read_workbook_file(out / kInventory)};
  }

  // The catalogue row of a row's code in the catalogue of its chapter: the
  // chapter-15 one for "*S*" and level digit 4 to 6; none when it lacks it.
  static std::optional<std::size_t> catalogue_row(const Table& sheet, std::size_t row,
                                                  const Table** catalogue) {
    const std::string code = plain_text(sheet.at(row, "Unidad Constructiva"));
    const char level = code.size() > 1 ? code[1] : ' ';
    const bool str = is(sheet.at(row, "STR construcción"), "*S*") && level >= '4' && level <= '6';
    *catalogue = str ? &catalogues_->UC_cap15_df : &catalogues_->UC_cap14_df;
    const Column& codes = (**catalogue)["Unidad Constructiva"];
    for (std::size_t r = 0; r < codes.size(); ++r) {
      if (is(codes[r], code)) return r;
    }
    return std::nullopt;
  }
  static bool catalogue_says(const Table& sheet, std::size_t row, std::string_view field,
                             std::string_view value) {
    const Table* catalogue = nullptr;
    const std::optional<std::size_t> found = catalogue_row(sheet, row, &catalogue);
    return found && is(catalogue->at(*found, field), value);
  }

  static fs::path* folder_;
  static std::string setup_error_;
  static reference::Catalogues* catalogues_;
  static Operator* first_;
  static Operator* again_;
  static Operator* other_;
};

fs::path* EjemploCommand::folder_ = nullptr;
std::string EjemploCommand::setup_error_;
reference::Catalogues* EjemploCommand::catalogues_ = nullptr;
Operator* EjemploCommand::first_ = nullptr;
Operator* EjemploCommand::again_ = nullptr;
Operator* EjemploCommand::other_ = nullptr;

TEST_F(EjemploCommand, WritesEverySheetAndColumnTheToolReads) {
  const Operator& op = *first_;
  EXPECT_EQ(op.inventory.sheet_names(), reference::data().formatos_inv);
  // The checks of an upload pass, whatever their conditions...
  EXPECT_NO_THROW(reference::check_workbook(op.inventory, reference::inventory_schema()));
  EXPECT_NO_THROW(reference::check_workbook(op.bra0, reference::bra0_schema(), op.inventory));
  EXPECT_NO_THROW(reference::check_workbook(op.listas, reference::listas_schema(), op.inventory));

  // ...and every column each schema lists for a sheet is there, also those
  // needed only when a sheet has rows of some kind.
  const std::pair<const Workbook*, const reference::WorkbookSchema*> workbooks[] = {
      {&op.inventory, &reference::inventory_schema()},
      {&op.bra0, &reference::bra0_schema()},
      {&op.listas, &reference::listas_schema()}};
  for (const auto& [workbook, schema] : workbooks) {
    for (const reference::ExpectedSheet& expected : schema->sheets) {
      SCOPED_TRACE(schema->description + " / " + expected.sheet);
      ASSERT_TRUE(workbook->has(expected.sheet));
      const Table& table = workbook->sheet(expected.sheet);
      EXPECT_GT(table.rows(), 0u);
      for (const std::string& column : reference::columns_of_sheet(*schema, expected.sheet)) {
        EXPECT_TRUE(table.has(column)) << column;
      }
    }
  }
  // No UC sheet carries a column that a join of the valuation adds.
  for (const reference::ExpectedColumn& joined : reference::inventory_join_columns()) {
    for (const std::string& name : joined.sheets) {
      EXPECT_FALSE(op.inventory.sheet(name).has(joined.column)) << name << " / " << joined.column;
    }
  }
}

TEST_F(EjemploCommand, TheSameSeedGivesTheSameContent) {
  EXPECT_TRUE(same_content(first_->bra0, again_->bra0));
  EXPECT_TRUE(same_content(first_->listas, again_->listas));
  EXPECT_TRUE(same_content(first_->inventory, again_->inventory));
  EXPECT_FALSE(same_content(first_->inventory, other_->inventory));
}

// The committed examples are what the command writes by default, so they do
// not go stale when the generator changes.
TEST_F(EjemploCommand, TheExamplesFolderHoldsTheDefaultOperator) {
  const fs::path out = *folder_ / "default";
  ASSERT_EQ(run("ejemplo --salida '" + out.string() + "'", *folder_ / "default.log"), 0);
  const fs::path examples = fs::path(BRAE_SOURCE_DIR) / "examples";
  for (const char* file : {"BRA0.xlsx", "Listas.xlsx", kInventory}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(same_content(xlsx::read_workbook_file(examples / file),
                             xlsx::read_workbook_file(out / file)))
        << "rewrite examples/ with: build/valorador ejemplo --salida examples";
  }
}

// Every BRAFO case of the cross-reference, on every sheet that has one.
TEST_F(EjemploCommand, BrafoRowsOfEveryCrossReferenceCase) {
  const Operator& op = *first_;
  for (int number = 4; number <= 10; ++number) {
    const std::string name = reference::data().formatos_inv[static_cast<std::size_t>(number - 1)];
    SCOPED_TRACE(name);
    const Table& bra0 = op.bra0.sheet(name);
    std::set<std::string> in_bra0, crifo_only;
    for (std::size_t r = 0; r < bra0.rows(); ++r) {
      const std::string id = identifier_text(bra0.at(r, "IUA"));
      (is(bra0.at(r, "Tipo Inventario"), "CRIFO") ? crifo_only : in_bra0).insert(id);
    }
    for (const std::string& id : in_bra0)
      crifo_only.erase(id);
    ASSERT_FALSE(crifo_only.empty());

    const Table& sheet = op.inventory.sheet(name);
    std::set<std::string> inventory;
    for (std::size_t r = 0; r < sheet.rows(); ++r) {
      const Cell& tipo = sheet.at(r, "Tipo Inventario");
      if (is(tipo, "INVA") || is(tipo, "INVTR")) {
        inventory.insert(identifier_text(sheet.at(r, "IUA ajustado")));
      }
    }
    std::map<std::string, int> cases;
    for (std::size_t r = 0; r < sheet.rows(); ++r) {
      if (!is(sheet.at(r, "Tipo Inventario"), "BRAFO")) continue;
      const Cell& exit = sheet.at(r, "Año salida operación");
      EXPECT_TRUE(exit.is_number() && exit.as_double() >= 2018 && exit.as_double() <= 2025);
      const std::string id = identifier_text(sheet.at(r, "IUA ajustado"));
      if (in_bra0.count(id)) {
        ++cases[sheet.at(r, "IUA ajustado").is_text() ? "BRA0, identifier as text" : "BRA0"];
      } else if (crifo_only.count(id)) {
        ++cases["only a CRIFO row"];
      } else if (inventory.count(id)) {
        ++cases["own INVA/INVTR rows"];
      } else {
        ++cases["nowhere"];
      }
    }
    for (const char* wanted : {"BRA0", "BRA0, identifier as text", "only a CRIFO row",
                               "own INVA/INVTR rows", "nowhere"}) {
      EXPECT_GT(cases[wanted], 0) << wanted;
    }
  }
}

TEST_F(EjemploCommand, RowsMatchTheShippedCataloguesExceptThePlantedCodes) {
  std::set<std::string> other_types, years, unlisted;
  std::size_t listed = 0;
  for (int number = 4; number <= 12; ++number) {
    const Table& sheet = first_->inventory.sheet(
        reference::data().formatos_inv[static_cast<std::size_t>(number - 1)]);
    for (std::size_t r = 0; r < sheet.rows(); ++r) {
      const Table* catalogue = nullptr;
      if (catalogue_row(sheet, r, &catalogue)) {
        ++listed;
      } else {
        unlisted.insert(plain_text(sheet.at(r, "Unidad Constructiva")));
      }
      const Cell& tipo = sheet.at(r, "Tipo Inventario");
      if (!is(tipo, "INVA") && !is(tipo, "INVTR") && !is(tipo, "BRAFO")) {
        other_types.insert(plain_text(tipo));
      }
      years.insert(plain_text(sheet.at(r, "Año entrada operación")));
    }
  }
  EXPECT_GT(listed, 0u);
  // The codes no catalogue of their chapter lists are the planted ones: one per
  // sheet, a code without level digit and a chapter-15 code outside "*S*".
  EXPECT_GE(unlisted.size(), 9u);
  for (const std::string& code : unlisted) {
    const bool planted = code.find("99") != std::string::npos || code == "NXE1" ||
                         (code.size() > 1 && code[1] == '6');
    EXPECT_TRUE(planted) << code;
  }
  EXPECT_GE(other_types.size(), 3u);
  EXPECT_TRUE(years.count("2018"));
  for (const std::string& year : years) {
    EXPECT_TRUE(year >= "2005" && year <= "2025" && year.size() == 4) << year;
  }
}

TEST_F(EjemploCommand, PlantsTheCasesOfTheTransformerSubstationLineAndControlCentreRules) {
  const Operator& op = *first_;
  // Transformers: two windings, three windings, fed from level 5 or 6.
  const Table& transformers = op.inventory.sheet("formato4_UC_transformadores");
  int two = 0, three = 0, stn = 0;
  std::set<std::string> inventory_transformers;
  for (std::size_t r = 0; r < transformers.rows(); ++r) {
    const Cell& low2 = transformers.at(r, "Nivel baja 2");
    low2.is_number() && low2.as_double() >= 2 && low2.as_double() <= 4 ? ++three : ++two;
    if (transformers.at(r, "Nivel alta").is_number() &&
        transformers.at(r, "Nivel alta").as_double() >= 5) {
      ++stn;
    }
    const Cell& tipo = transformers.at(r, "Tipo Inventario");
    if (is(tipo, "INVA") || is(tipo, "INVTR")) {
      inventory_transformers.insert(identifier_text(transformers.at(r, "IUA ajustado")));
    }
  }
  EXPECT_GT(two, 0);
  EXPECT_GT(three, 0);
  EXPECT_GT(stn, 0);

  // Substation units: bays and cells of inventory and Listas transformers;
  // control houses of two years at one substation; common modules of every
  // investment type.
  std::set<std::string> listas_transformers;
  for (const Cell& id : op.listas.sheet("f4_UC_trafos")["IUA"]) {
    listas_transformers.insert(identifier_text(id));
  }
  const Table& units = op.inventory.sheet("formato6_UC_SE");
  int of_inventory = 0, of_listas = 0;
  std::map<std::string, std::set<std::string>> house_years;
  std::set<std::string> module_types;
  for (std::size_t r = 0; r < units.rows(); ++r) {
    const std::string uia = identifier_text(units.at(r, "UIA Transformador"));
    of_inventory += inventory_transformers.count(uia) > 0;
    of_listas += listas_transformers.count(uia) > 0;
    if (catalogue_says(units, r, "TipoUC", "CasaControl")) {
      house_years[plain_text(units.at(r, "IUS"))].insert(
          plain_text(units.at(r, "Año entrada operación")));
    }
    if (catalogue_says(units, r, "TipoUC", "Modulo_Comun")) {
      module_types.insert(plain_text(units.at(r, "Tipo inversión")));
    }
  }
  EXPECT_GT(of_inventory, 0);
  EXPECT_GT(of_listas, 0);
  EXPECT_TRUE(std::any_of(house_years.begin(), house_years.end(),
                          [](const auto& ius) { return ius.second.size() >= 2; }));
  EXPECT_EQ(module_types, (std::set<std::string>{"I", "II", "III", "IV"}));
  EXPECT_GT(op.listas.sheet("CasasControl").rows(), 0u);

  // Lines: one listed twice, first without voltage; "N4L93"; an underground
  // unit on the 44 kV line.
  const Table& basic = op.inventory.sheet("formato3_basicaLineas");
  std::map<std::string, std::vector<bool>> voltages;
  std::set<std::string> lines_at_44;
  for (std::size_t r = 0; r < basic.rows(); ++r) {
    const std::string iul =
        std::to_string(static_cast<long long>(numeric(basic.at(r, "IUL")).as_double()));
    voltages[iul].push_back(!basic.at(r, "Tensión de operación").empty());
    if (is_number(basic.at(r, "Tensión de operación"), 44)) lines_at_44.insert(iul);
  }
  EXPECT_TRUE(std::any_of(voltages.begin(), voltages.end(), [](const auto& line) {
    return line.second.size() == 2 && !line.second[0] && line.second[1];
  }));
  const Table& line_units = op.inventory.sheet("formato7_UC_lineas");
  int n4l93 = 0, underground_44 = 0;
  for (std::size_t r = 0; r < line_units.rows(); ++r) {
    const std::string code = plain_text(line_units.at(r, "Unidad Constructiva"));
    n4l93 += code == "N4L93";
    const std::string iul =
        std::to_string(static_cast<long long>(numeric(line_units.at(r, "IUL")).as_double()));
    underground_44 +=
        lines_at_44.count(iul) && catalogue_says(line_units, r, "TipoLinea", "Subterranea");
  }
  EXPECT_GT(n4l93, 0);
  EXPECT_GT(underground_44, 0);

  // Master-station control houses: one recognised among the INVA rows, two
  // among the INVTR rows.
  const Table& centre = op.inventory.sheet("formato10_CC");
  std::map<std::string, int> houses;
  for (std::size_t r = 0; r < centre.rows(); ++r) {
    if (is(centre.at(r, "Unidad Constructiva"), "N0P13") &&
        is_number(centre.at(r, "ActivoReconocidoVerificador"), 1)) {
      ++houses[plain_text(centre.at(r, "Tipo Inventario"))];
    }
  }
  EXPECT_EQ(houses["INVA"], 1);
  EXPECT_EQ(houses["INVTR"], 2);
}

// Nothing in the files makes a run fail: module 1 values the sample (and
// reports the two recognised INVTR master-station control houses), module 2
// sums the valued file.
TEST_F(EjemploCommand, IsValuedAndSummarisedWithoutFailing) {
  const fs::path in = *folder_ / "first";
  const fs::path valued = *folder_ / "ORDEMO_BRAE_activos_valorados.xlsx";
  const fs::path summary = *folder_ / "ORDEMO_resumen_valoraciones.xlsx";
  const fs::path log = *folder_ / "modules.log";
  ASSERT_EQ(run("valorar --bra0 '" + (in / "BRA0.xlsx").string() + "' --listas '" +
                    (in / "Listas.xlsx").string() + "' --inventario '" +
                    (in / kInventory).string() + "' --salida '" + valued.string() + "'",
                log),
            0)
      << contents(log);
  EXPECT_NE(contents(log).find("hay 2 casas de control de estación maestra"), std::string::npos);
  const Workbook result = xlsx::read_workbook_file(valued);
  EXPECT_EQ(result.size(), 11u);  // every UC sheet has rows to value
  // The valued file is the fourth workbook the tool reads: module 2's input.
  EXPECT_NO_THROW(reference::check_workbook(result, reference::reviewed_schema()));
  ASSERT_EQ(
      run("resumir --inventario '" + valued.string() + "' --salida '" + summary.string() + "'",
          log),
      0)
      << contents(log);
  EXPECT_EQ(xlsx::read_workbook_file(summary).size(), 12u);
}

TEST_F(EjemploCommand, RefusesBadArguments) {
  static const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"ejemplo", "Falta --salida"},
      {"ejemplo --salida", "Falta el valor de --salida"},
      {"ejemplo --salida x --filas diez", "Valor no válido para --filas"},
      {"ejemplo --salida x --filas 500001", "Valor no válido para --filas"},
      {"ejemplo --salida x --semilla -1", "Valor no válido para --semilla"},
      {"ejemplo --salida x --columnas 3", "Opción desconocida: --columnas"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const fs::path log = *folder_ / "refused.log";
    EXPECT_EQ(run(c.arguments, log), 2);
    EXPECT_NE(contents(log).find(c.message), std::string::npos) << contents(log);
  }
  EXPECT_FALSE(fs::exists("x"));
}

}  // namespace
}  // namespace brae
