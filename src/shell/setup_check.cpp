// The kind of a reference workbook is told by its sheets: every BRA0 holds the
// operator's "formato" sheets, every Listas at least one of its three lists.
#include "shell/setup_check.hpp"

#include <algorithm>

#include "table/error.hpp"

namespace brae::shell {
namespace {

constexpr std::string_view kFormatPrefix = "formato";

bool has_format_sheet(const Workbook& workbook) {
  const std::vector<std::string> names = workbook.sheet_names();
  return std::any_of(names.begin(), names.end(),
                     [](const std::string& name) { return name.starts_with(kFormatPrefix); });
}

bool has_a_list(const Workbook& workbook) {
  const auto& sheets = reference::listas_schema().sheets;
  return std::any_of(sheets.begin(), sheets.end(), [&](const reference::ExpectedSheet& expected) {
    return workbook.has(expected.sheet);
  });
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string list_sheets_text() {
  std::vector<std::string> names;
  for (const reference::ExpectedSheet& expected : reference::listas_schema().sheets) {
    names.push_back(expected.sheet);
  }
  return reference::quoted_list(names);
}

}  // namespace

void refuse_wrong_kind(const Workbook& bra0, const Workbook& listas) {
  std::vector<std::string> reasons;
  if (!has_format_sheet(bra0)) {
    std::string reason = "el archivo " + quoted(bra0.file_name()) +
                         " cargado como BRA0 no tiene ninguna hoja \"formato…\" (como "
                         "\"formato4_UC_transformadores\")";
    if (has_a_list(bra0)) reason += ": tiene las hojas de un libro de Listas";
    reasons.push_back(std::move(reason));
  }
  if (!has_a_list(listas)) {
    std::string reason = "el archivo " + quoted(listas.file_name()) +
                         " cargado como Listas no tiene ninguna de las hojas " + list_sheets_text();
    if (has_format_sheet(listas)) reason += ": tiene hojas \"formato…\" de un BRA0";
    reasons.push_back(std::move(reason));
  }
  if (reasons.empty()) return;
  std::string message = reasons.size() == 2 && has_a_list(bra0) && has_format_sheet(listas)
                            ? "los archivos parecen intercambiados: "
                            : "";
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    message += (i > 0 ? "; " : "") + reasons[i];
  }
  message += ".";
  message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
  throw Error(message);
}

std::vector<MissingInput> missing_inputs(const Workbook& bra0, const Workbook& listas) {
  std::vector<MissingInput> missing;
  for (const auto& [workbook, schema] :
       {std::pair{&bra0, &reference::bra0_schema()}, {&listas, &reference::listas_schema()}}) {
    for (reference::MissingItem& item : reference::missing_items(*workbook, *schema)) {
      missing.push_back({workbook->file_name(), std::move(item)});
    }
  }
  return missing;
}

std::vector<std::string> missing_groups(const std::vector<MissingInput>& missing) {
  std::vector<std::string> groups;
  for (std::size_t i = 0; i < missing.size();) {
    const MissingInput& first = missing[i];
    std::vector<std::string> columns;
    std::size_t j = i;
    for (; j < missing.size() && missing[j].file == first.file &&
           missing[j].item.sheet == first.item.sheet &&
           missing[j].item.needed_by == first.item.needed_by;
         ++j) {
      if (!missing[j].item.column.empty()) columns.push_back(missing[j].item.column);
    }
    std::string text = quoted(first.file) + ", hoja " + quoted(first.item.sheet);
    if (columns.empty()) {
      text += " (falta la hoja)";
    } else {
      text += (columns.size() == 1 ? " sin la columna " : " sin las columnas ") +
              reference::quoted_list(columns);
    }
    groups.push_back(text + ": fallará " + first.item.needed_by);
    i = j;
  }
  return groups;
}

std::string describe_missing(const std::vector<MissingInput>& missing) {
  std::string text;
  for (const std::string& group : missing_groups(missing)) {
    text += (text.empty() ? "" : "; ") + group;
  }
  return text;
}

}  // namespace brae::shell
