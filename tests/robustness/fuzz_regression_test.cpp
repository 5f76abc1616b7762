// Every input kept under tests/fuzz/<target>/ (the seeds, and each input that
// once made a target fail) run through the same checks as under the fuzzer, in
// the ordinary suite: a fault fixed once stays fixed in every build. The xlsx
// checks also run over the workbooks the project writes itself (the test
// fixtures and the example operator), and the sheet check over their
// worksheets, as the fuzz run seeds them. A check that ends in a fault names
// its input before it aborts.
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
#include "xlsx/zip_package.hpp"

namespace {

namespace fs = std::filesystem;

//! One input by its name, and its bytes.
struct Input {
  std::string name;
  std::string bytes;
};

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

std::vector<Input> kept_inputs(const std::string& target) {
  const fs::path folder = fs::path(BRAE_SOURCE_DIR) / "tests/fuzz" / target;
  std::vector<fs::path> files;
  std::error_code missing;  // a target may keep no input (yet)
  for (const auto& entry : fs::directory_iterator(folder, missing)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Input> inputs;
  for (const fs::path& file : files)
    inputs.push_back({file.string(), contents(file)});
  return inputs;
}

//! The workbooks in the repository, all written by the project.
std::vector<fs::path> project_workbooks() {
  std::vector<fs::path> books;
  for (const char* folder : {"tests/data", "examples"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(BRAE_SOURCE_DIR) / folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".xlsx") {
        books.push_back(entry.path());
      }
    }
  }
  std::sort(books.begin(), books.end());
  return books;
}

std::vector<Input> with_project_workbooks(std::vector<Input> inputs) {
  for (const fs::path& book : project_workbooks())
    inputs.push_back({book.string(), contents(book)});
  return inputs;
}

std::vector<Input> with_project_worksheets(std::vector<Input> inputs) {
  for (const fs::path& book : project_workbooks()) {
    brae::xlsx::ZipPackage package = brae::xlsx::ZipPackage::open_file(book, book.string());
    for (int sheet = 1;; ++sheet) {
      const std::string part = "xl/worksheets/sheet" + std::to_string(sheet) + ".xml";
      if (!package.has(part)) break;
      std::string xml;
      package.read(part, [&](std::string_view chunk) { xml.append(chunk); });
      inputs.push_back({book.string() + ":" + part, std::move(xml)});
    }
  }
  return inputs;
}

void run_inputs(const std::vector<Input>& inputs,
                const std::function<void(std::string_view)>& check) {
  ASSERT_FALSE(inputs.empty());
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    brae::fuzz::input_in_check() = input.name;
    EXPECT_NO_THROW(check(input.bytes));
  }
  brae::fuzz::input_in_check().clear();
}

TEST(FuzzRegression, XlsxReaderInputs) {
  run_inputs(with_project_workbooks(kept_inputs("xlsx_reader")), brae::fuzz::read_upload);
}

TEST(FuzzRegression, SheetXmlInputs) {
  run_inputs(with_project_worksheets(kept_inputs("xlsx_sheet")), brae::fuzz::read_sheet_xml);
}

TEST(FuzzRegression, CatalogueInputs) {
  run_inputs(kept_inputs("catalogue"), brae::fuzz::read_catalogue_bytes);
}

TEST(FuzzRegression, MultipartBodyInputs) {
  run_inputs(kept_inputs("multipart"), brae::fuzz::parse_body);
}

TEST(FuzzRegression, SessionCookieAndTokenInputs) {
  run_inputs(kept_inputs("session"), brae::fuzz::check_session_input);
}

TEST(FuzzRegression, AFaultNamesItsInputBeforeItAborts) {
  const std::vector<Input> inputs = {{"tests/fuzz/xlsx_reader/regression-ejemplo", "PK"}};
  EXPECT_DEATH(run_inputs(inputs, [](std::string_view) { brae::fuzz::fault("prueba", "detalle"); }),
               "fallo de robustez con la entrada tests/fuzz/xlsx_reader/regression-ejemplo\n"
               "fallo de robustez: prueba: detalle");
}

}  // namespace
