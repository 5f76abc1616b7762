// Every input kept under tests/fuzz/<target>/ (the seeds, and each input that
// once made a target fail) run through the same checks as under the fuzzer, in
// the ordinary suite: a fault fixed once stays fixed in every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/catalogue_input.hpp"
#include "fuzz/multipart_input.hpp"
#include "fuzz/session_input.hpp"
#include "fuzz/xlsx_reader_input.hpp"
#include "fuzz/xlsx_sheet_input.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> kept_inputs(const std::string& target) {
  std::vector<fs::path> files;
  for (const auto& entry :
       fs::directory_iterator(fs::path(BRAE_SOURCE_DIR) / "tests/fuzz" / target)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

void run_kept_inputs(const std::string& target,
                     const std::function<void(std::string_view)>& check) {
  const auto files = kept_inputs(target);
  ASSERT_FALSE(files.empty()) << "no hay entradas en tests/fuzz/" << target;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_NO_THROW(check(contents(file)));
  }
}

TEST(FuzzRegression, XlsxReaderInputs) {
  run_kept_inputs("xlsx_reader", brae::fuzz::read_upload);
}

TEST(FuzzRegression, SheetXmlInputs) {
  run_kept_inputs("xlsx_sheet", brae::fuzz::read_sheet_xml);
}

TEST(FuzzRegression, CatalogueInputs) {
  run_kept_inputs("catalogue", brae::fuzz::read_catalogue_bytes);
}

TEST(FuzzRegression, MultipartBodyInputs) {
  run_kept_inputs("multipart", brae::fuzz::parse_body);
}

TEST(FuzzRegression, SessionCookieAndTokenInputs) {
  run_kept_inputs("session", brae::fuzz::check_session_input);
}

}  // namespace
