// `valorador valorar` reads its inputs at once, but with several of them at
// fault it reports the failure a run one step after another would meet first:
// the BRA0 and Listas workbooks, then the UC catalogues, then the inventory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "program_run.hpp"

namespace brae {
namespace {

namespace fs = std::filesystem;
using cli_testing::Outcome;
using cli_testing::shell_word;

class ValorarFailureOrder : public cli_testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    for (const char* name : {"bra0_roto.xlsx", "listas_roto.xlsx", "inventario_roto.xlsx"})
      std::ofstream(folder_ / name) << "esto no es un libro xlsx\n";
    fs::create_directory(folder_ / "sin_catalogos");
  }

  // The run with each input good unless named bad.
  Outcome run(bool bra0, bool listas, bool catalogues, bool inventory) {
    const fs::path examples = fs::path(BRAE_SOURCE_DIR) / "examples";
    auto file = [&](bool bad, const char* broken, const char* good) {
      return shell_word(bad ? folder_ / broken : examples / good);
    };
    std::string arguments = "valorar --bra0 " + file(bra0, "bra0_roto.xlsx", "BRA0.xlsx") +
                            " --listas " + file(listas, "listas_roto.xlsx", "Listas.xlsx") +
                            " --inventario " +
                            file(inventory, "inventario_roto.xlsx", "ORDEMO_inventario_BRAE.xlsx") +
                            " --salida " + shell_word(folder_ / "valorado.xlsx");
    if (catalogues) arguments += " --catalogos " + shell_word(folder_ / "sin_catalogos");
    return valorador(arguments);
  }
};

TEST_F(ValorarFailureOrder, TheFirstFailureInTheRunsOrderIsTheOneReported) {
  enum Input { kBra0, kListas, kCatalogues, kInventory };
  auto alone = [&](Input input) {
    return run(input == kBra0, input == kListas, input == kCatalogues, input == kInventory);
  };
  const Outcome inventory_alone = alone(kInventory);
  ASSERT_EQ(inventory_alone.status, 1);
  static const struct {
    const char* what;
    Input first;
    bool bra0, listas, catalogues, inventory;
  } cases[] = {
      {"BRA0 and inventory", kBra0, true, false, false, true},
      {"Listas and inventory", kListas, false, true, false, true},
      {"catalogues and inventory", kCatalogues, false, false, true, true},
      {"BRA0 and catalogues", kBra0, true, false, true, false},
      {"every input", kBra0, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome first_alone = alone(c.first);
    ASSERT_EQ(first_alone.status, 1);
    ASSERT_NE(first_alone.err, inventory_alone.err) << "the case would not tell the order";
    const Outcome outcome = run(c.bra0, c.listas, c.catalogues, c.inventory);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, first_alone.err);
    EXPECT_EQ(outcome.out, first_alone.out);
    EXPECT_FALSE(fs::exists(folder_ / "valorado.xlsx"));
  }
}

}  // namespace
}  // namespace brae
