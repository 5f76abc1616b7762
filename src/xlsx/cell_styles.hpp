// Which cell styles show a date or a time: the number format of each entry of
// cellXfs in styles.xml (a built-in id or a custom code). A missing styles part
// means no date styles. Elapsed-time formats ("[h]:mm:ss") count as date
// formats too: their cells read as date or time texts like any other.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "xlsx/zip_package.hpp"

namespace brae::xlsx {

//! One flag per cell style index: 1 where the style shows a date or time.
using DateStyles = std::vector<std::uint8_t>;

DateStyles read_date_styles(ZipPackage& package, std::string_view part);

}  // namespace brae::xlsx
