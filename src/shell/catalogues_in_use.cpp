/*
 * Turns the identity of the UC catalogues into text, with the single line also serving as the
 * heading of the longer listing.
 */
#include "shell/catalogues_in_use.hpp"

namespace brae::shell {

std::string catalogues_in_use_line(const reference::CatalogueIdentity& identity) {
  std::string line = "Catálogos UC: " + identity.folder;
  if (identity.sample) line += std::string(" (") + reference::kSampleCatalogueNotice + ")";
  return line;
}

void print_catalogue_identity(std::ostream& out, const reference::CatalogueIdentity& identity) {
  out << catalogues_in_use_line(identity) << "\n";
  // The list holds pointers, so neither identity is copied.
  for (const reference::CatalogueFileIdentity* file : {&identity.chapter14, &identity.chapter15}) {
    out << "  " << file->path << "  SHA-256 " << file->sha256_hex << "\n";
  }
}

}  // namespace brae::shell
