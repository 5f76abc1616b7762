// The sample catalogues are known by the digests of app/aux_files, which the
// build computes and passes in as BRAE_SAMPLE_CATALOGUE14_SHA256 and
// BRAE_SAMPLE_CATALOGUE15_SHA256.
#include "reference/catalogue_identity.hpp"

#include <filesystem>

#include "reference/input_file.hpp"

#ifndef BRAE_SAMPLE_CATALOGUE14_SHA256
#error "the build passes the digests of the sample catalogues"
#endif

namespace brae::reference {
namespace {

// Compares the digests of a loaded pair of catalogue files with two compiled-in digests, and words
// the result as one line of Spanish text. identify_catalogues stores the verdict in `sample`, and
// describe reads it back without comparing again.
constexpr const char* kSampleChapter14 = BRAE_SAMPLE_CATALOGUE14_SHA256;
constexpr const char* kSampleChapter15 = BRAE_SAMPLE_CATALOGUE15_SHA256;

std::string describe(const CatalogueFileIdentity& file) {
  // Drops the folder and borrows InputFile's describe for the short digest. An empty path gives an
  // empty name, which reads "sin cargar".
  return describe(InputFile{std::filesystem::path(file.path).filename().string(), file.sha256_hex});
}

}  // namespace

CatalogueIdentity identify_catalogues(std::string folder, CatalogueFileIdentity chapter14,
                                      CatalogueFileIdentity chapter15) {
  // Compared before the return below moves the strings out. Each digest is held against its own
  // chapter, so the two sample files swapped do not count as the sample.
  const bool sample =
      chapter14.sha256_hex == kSampleChapter14 && chapter15.sha256_hex == kSampleChapter15;
  return {std::move(folder), std::move(chapter14), std::move(chapter15), sample};
}

std::string describe(const CatalogueIdentity& catalogues) {
  if (catalogues.chapter14.path.empty() && catalogues.chapter15.path.empty()) return "sin cargar";
  const std::string files = describe(catalogues.chapter14) + ", " + describe(catalogues.chapter15);
  if (catalogues.sample) return std::string(kSampleCatalogueNotice) + "; " + files;
  return "del operador; " + files;
}

}  // namespace brae::reference
