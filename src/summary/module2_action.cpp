// Placeholder until the module-2 action is built.
#include "summary/summary.hpp"
#include "table/error.hpp"

namespace brae::summary {

std::string summarize_upload(std::string_view, const std::string&, std::ostream&) {
  throw Error("El módulo 2 aún no está disponible en esta versión.");
}

}  // namespace brae::summary
