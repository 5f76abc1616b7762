// The warning of infinite values; see infinite_values.hpp.
#include "valuation/infinite_values.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "reference/names.hpp"
#include "table/parallel.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

//! The rows named in the warning; the count says how many there are in all.
constexpr std::size_t kRowsNamed = 5;

// The type test comes first, so only float cells are read as a double. NaN does not count as
// infinite.
bool is_infinite(const Cell& cell) {
  return cell.is_float() && std::isinf(cell.as_double());
}

}  // namespace

void warn_of_infinite_values(const Table& valued, std::ostream& out) {
  // Column by column, as the cells lie in memory; long columns on several threads.
  std::vector<char> infinite(valued.rows(), 0);
  detail::parallel_for(valued.rows(), detail::kParallelGrain,
                       [&](std::size_t begin, std::size_t end) {
                         for (std::size_t c = 0; c < valued.width(); ++c) {
                           const Column& column = valued.column(c);
                           for (std::size_t row = begin; row < end; ++row)
                             infinite[row] |= static_cast<char>(is_infinite(column[row]));
                         }
                       });
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < valued.rows(); ++row) {
    if (infinite[row]) rows.push_back(row);
  }
  if (rows.empty()) return;
  std::string named;
  if (valued.has(kIUAAjustado)) {
    for (std::size_t i = 0; i < rows.size() && i < kRowsNamed; ++i)
      named += (i > 0 ? ", " : "") + plain_text(valued.at(rows[i], kIUAAjustado));
    if (rows.size() > kRowsNamed) named += "...";
    named = " (IUA ajustado: " + named + ")";
  }
  out << "Advertencia: " << rows.size() << (rows.size() == 1 ? " fila" : " filas")
      << " con valores infinitos en la hoja " << valued.name() << named
      << ", que el archivo guarda como el texto \"inf\" o \"-inf\"." << std::endl;
}

}  // namespace brae::valuation
