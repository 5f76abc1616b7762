// Placeholder until the module-1 action is built.
#include "table/error.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {

std::string value_upload(std::string_view, const std::string&, const ReferenceInputs&,
                         const reference::Catalogues&, std::ostream&) {
  throw Error("El módulo 1 aún no está disponible en esta versión.");
}

}  // namespace brae::valuation
