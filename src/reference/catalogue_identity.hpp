// Which UC catalogues a run uses: the folder, the digest of each file and
// whether they are the sample catalogues shipped with the program, which serve
// to try the tool and never for a filing.
#pragma once

#include <string>

namespace brae::reference {

//! One catalogue file as loaded: its path and the SHA-256 of its bytes (lower-case hex, 64 digits).
struct CatalogueFileIdentity {
  std::string path;
  std::string sha256_hex;
};

//! The catalogues in use: their folder, both files, and whether both are the shipped sample files
//! (known by their digests, computed from app/aux_files at build time and compiled in: a copy of
//! the sample files elsewhere is still the sample).
struct CatalogueIdentity {
  std::string folder;
  CatalogueFileIdentity chapter14, chapter15;
  bool sample = false;
};

//! What the user is told wherever the sample catalogues are in use.
inline constexpr const char* kSampleCatalogueNotice =
    "catálogos de muestra: no sirven para una declaración";

//! The identity of the two files as read; `sample` when both digests are the
//! shipped ones.
CatalogueIdentity identify_catalogues(std::string folder, CatalogueFileIdentity chapter14,
                                      CatalogueFileIdentity chapter15);

//! One line for a workbook's record of its inputs: whether the catalogues are
//! the sample ones, then each file's name and the first digits of its digest.
std::string describe(const CatalogueIdentity& catalogues);

}  // namespace brae::reference
