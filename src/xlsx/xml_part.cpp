// Expat-driven parsing of the small parts, DTDs refused.
#include "xlsx/xml_part.hpp"

#include <expat.h>

#include <cstring>
#include <exception>
#include <memory>

#include "xlsx/limits.hpp"

namespace brae::xlsx {
namespace {

// Streams a zip part through expat and passes its events to an XmlHandler. The C callbacks share
// one ParseState, given to expat as user data. A callback that has to refuse something records the
// reason there and stops the parser instead of throwing. After each XML_Parse call, `check` in
// parse_xml_part turns the recorded reason, or expat's own error, into an exception.
struct ParseState {
  XML_Parser parser;
  XmlHandler* handler;
  bool doctype = false;
  std::exception_ptr failure;
  std::size_t depth = 0;
  bool too_deep = false;
};

// Expat is C: an exception must not cross it, so it is kept and the parse stopped.
template <typename F>
void guarded(ParseState* state, F&& f) {
  // Expat may still deliver an event after being stopped, such as the end of an empty element; the
  // first exception is kept and the handler is not called again.
  if (state->failure) return;
  try {
    f();
  } catch (...) {
    state->failure = std::current_exception();
    // XML_FALSE makes the stop final, so XML_Parse returns an error and `check` runs into the
    // stored exception.
    XML_StopParser(state->parser, XML_FALSE);
  }
}

void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* state = static_cast<ParseState*>(data);
  // The root counts as depth 1; an element at exactly kMaxXmlDepth is accepted, and the one below
  // it stops the parse before the handler sees it.
  if (++state->depth > kMaxXmlDepth) {
    state->too_deep = true;
    XML_StopParser(state->parser, XML_FALSE);
    return;
  }
  // The name and attributes point into expat's memory and last only for this call, so a handler
  // must copy what it keeps.
  guarded(state, [&] { state->handler->start(local_name(name), XmlAttributes(attributes)); });
}

void on_end(void* data, const XML_Char* name) {
  auto* state = static_cast<ParseState*>(data);
  --state->depth;
  guarded(state, [&] { state->handler->end(local_name(name)); });
}

// Expat may split one run of text over several calls, so handlers have to join the pieces; `chars`
// has no terminating zero.
void on_text(void* data, const XML_Char* chars, int length) {
  auto* state = static_cast<ParseState*>(data);
  guarded(state,
          [&] { state->handler->text(std::string_view(chars, static_cast<std::size_t>(length))); });
}

void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto* state = static_cast<ParseState*>(data);
  state->doctype = true;
  XML_StopParser(state->parser, XML_FALSE);
}

// Sets the same flag as on_doctype, so both cases end in the same message.
void on_entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
               const XML_Char*, const XML_Char*, const XML_Char*) {
  auto* state = static_cast<ParseState*>(data);
  state->doctype = true;
  XML_StopParser(state->parser, XML_FALSE);
}

}  // namespace

std::string_view local_name(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const char* XmlAttributes::get(std::string_view local) const {
  // Names and values alternate, hence the step of two. If two attributes differ only in prefix,
  // the first in the array wins.
  for (const char** a = raw_; a[0] != nullptr; a += 2) {
    if (local_name(a[0]) == local) return a[1];
  }
  return nullptr;
}

void parse_xml_part(ZipPackage& package, std::string_view part, XmlHandler& handler) {
  // Naming UTF-8 here overrides any encoding the part itself declares.
  std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"),
                                                                 XML_ParserFree);
  if (!parser) package.fail("no se pudo leer: memoria insuficiente.");
  ParseState state{parser.get(), &handler, false, nullptr, 0, false};
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetCharacterDataHandler(parser.get(), on_text);
  XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
  XML_SetEntityDeclHandler(parser.get(), on_entity);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  const std::string where = in_quotes(std::string(part));
  // The callbacks' own reasons are tested first, because a stopped parser also returns a failing
  // status and would be reported as invalid XML.
  auto check = [&](XML_Status status) {
    if (state.failure) std::rethrow_exception(state.failure);
    if (state.doctype) {
      package.fail("contiene una declaración DTD o de entidades XML en la parte " + where +
                   ", que no se admite por seguridad.");
    }
    if (state.too_deep) {
      package.fail("anida elementos XML a más de " + std::to_string(kMaxXmlDepth) +
                   " niveles en la parte " + where + ".");
    }
    if (status != XML_STATUS_OK) {
      package.fail("está dañado: la parte " + where + " no es XML válido (línea " +
                   std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                   XML_ErrorString(XML_GetErrorCode(parser.get())) + ").");
    }
  };
  package.read(part, [&](std::string_view chunk) {
    // Chunks come from ZipPackage::read and hold at most 256 KiB, so the size fits an int.
    check(XML_Parse(parser.get(), chunk.data(), static_cast<int>(chunk.size()), XML_FALSE));
  });
  // The closing call tells expat that the input has ended; an empty part or one cut off inside an
  // element fails here.
  check(XML_Parse(parser.get(), nullptr, 0, XML_TRUE));
}

}  // namespace brae::xlsx
