// The document-property parts of a package: docProps/core.xml (title and
// description) and docProps/app.xml (the application that wrote the file:
// the program's name and version). Neither carries a time stamp, so the same
// workbook gives the same bytes at any time.
#pragma once

#include <string>

#include "xlsx/workbook_look.hpp"

namespace brae::xlsx {

//! The program as a written file names it: "Valorador BRAE <version>".
std::string application_name();

std::string core_properties_xml(const DocumentProperties& properties);
std::string app_properties_xml();

//! Appends the text as XML element content: markup characters escaped,
//! malformed UTF-8 and characters XML cannot carry replaced by U+FFFD, so
//! that any file name given by a user keeps the part well formed.
void append_property_text(std::string& out, std::string_view text);

}  // namespace brae::xlsx
