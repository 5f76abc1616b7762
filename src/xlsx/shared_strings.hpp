// The shared-string table, read once into cells: each text is made a Cell
// once, and every cell that uses it copies that Cell (a long text is then
// shared, not copied). The count the part declares is never trusted: the
// table holds exactly the strings read, each counted in the read's budget
// before it is kept, as is the buffer that gathers an item's text.
#pragma once

#include <string_view>
#include <vector>

#include "table/cell.hpp"
#include "xlsx/read_budget.hpp"
#include "xlsx/zip_package.hpp"

namespace brae::xlsx {

//! The strings of the part, in order: the text of each item (its plain text or
//! its runs, phonetic runs left out), _xHHHH_ escapes decoded.
std::vector<Cell> read_shared_strings(ZipPackage& package, std::string_view part,
                                      ReadBudget& budget);

}  // namespace brae::xlsx
