// What a setup checks of the two reference workbooks once they are read:
// files that are plainly of the wrong kind (the two swapped, or some other
// workbook) are refused before they replace the inputs loaded; anything else
// the modules will read and the files lack is told to the user as a warning,
// each item with the step that will fail for lack of it.
#pragma once

#include <string>
#include <vector>

#include "reference/inventory_schema.hpp"
#include "table/workbook.hpp"

namespace brae::shell {

//! Fails with an Error naming the file and what it lacks when the BRA0 has no
//! "formato" sheet at all, or the Listas none of its three sheets.
void refuse_wrong_kind(const Workbook& bra0, const Workbook& listas);

//! A sheet or column one of the two workbooks lacks, with the workbook's file name.
struct MissingInput {
  std::string file;
  reference::MissingItem item;
};

//! What the BRA0 and then the Listas lack of what some inventory would make
//! the modules read.
std::vector<MissingInput> missing_inputs(const Workbook& bra0, const Workbook& listas);

//! The missing items grouped: one text for the items of one file, sheet and
//! step, naming them and the step that will fail.
std::vector<std::string> missing_groups(const std::vector<MissingInput>& missing);
//! Those texts as one, "; " between them.
std::string describe_missing(const std::vector<MissingInput>& missing);

}  // namespace brae::shell
