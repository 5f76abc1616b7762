// The message of a workbook refused for the memory its read would take.
#include "xlsx/read_budget.hpp"

namespace brae::xlsx {

std::string ReadBudget::refusal(std::string_view where) const {
  return "es demasiado grande para leerlo: " + std::string(where) +
         ", sus celdas y textos ocuparían más de " + std::to_string(limit_ >> 20) +
         " MiB en memoria (el máximo de un libro).";
}

}  // namespace brae::xlsx
