// The warning of infinite values: every row holding one counted once, in row
// order, whatever column and however long the sheet (a long one is looked
// through on several threads), and the first rows named by their asset.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "valuation/infinite_values.hpp"

namespace brae::valuation {
namespace {

std::string warning(const Table& valued) {
  std::ostringstream out;
  warn_of_infinite_values(valued, out);
  return out.str();
}

TEST(InfiniteValues, EveryRowWithOneIsCountedOnceAndTheFirstAreNamed) {
  constexpr std::size_t kRows = 300'000;  // beyond a slice of rows per thread
  Column assets, value(kRows, Cell(1.5)), share(kRows, Cell(2));
  for (std::size_t r = 0; r < kRows; ++r)
    assets.push_back(Cell("A" + std::to_string(r)));
  // Rows at the ends of the slices the threads take, one with two infinities.
  for (std::size_t r : {0ul, 131'071ul, 131'072ul, 262'143ul, 299'999ul})
    value[r] = Cell(HUGE_VAL);
  share[131'072] = Cell(-HUGE_VAL);
  share[200'000] = Cell(-HUGE_VAL);
  Table valued("formato7_UC_lineas");
  valued.set("IUA ajustado", std::move(assets));
  valued.set("ValorReconocido", std::move(value));
  valued.set("Parte", std::move(share));
  EXPECT_EQ(warning(valued),
            "Advertencia: 6 filas con valores infinitos en la hoja formato7_UC_lineas (IUA "
            "ajustado: A0, A131071, A131072, A200000, A262143...), que el archivo guarda como el "
            "texto \"inf\" o \"-inf\".\n");

  Table one("hoja");
  one.set("v", Column{Cell(1), Cell(-HUGE_VAL), Cell()});
  EXPECT_EQ(warning(one),
            "Advertencia: 1 fila con valores infinitos en la hoja hoja, que el archivo guarda "
            "como el texto \"inf\" o \"-inf\".\n");
  one.set("v", Column{Cell(1), Cell(2.5), Cell()});
  EXPECT_EQ(warning(one), "");
}

}  // namespace
}  // namespace brae::valuation
