// The mustache context of the page: the three forms as numbered steps with
// their fields and errors, the state of the reference inputs, the flashed
// messages and the anti-forgery token.
#include "shell/page_view.hpp"

#include <ctime>
#include <fstream>
#include <mstch/mstch.hpp>
#include <sstream>

#include "shell/config.hpp"
#include "shell/setup_check.hpp"
#include "shell/spanish_number.hpp"
#include "table/error.hpp"
#include "valuation/residual_value.hpp"

namespace brae::shell {
namespace fs = std::filesystem;
namespace {

// Renders HTML in two passes: a body template is filled first, and its result becomes the content
// of layout.html. render_index turns the view into nested mustache maps, one per form, while
// render_message needs only a title and a text. Both load the folder's .html files as partials on
// each call and use that one set for both passes. A template that cannot be opened raises an
// Error.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("No se puede leer la plantilla " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Keys are file names without extension, so "x.html" is included as "x". A folder that cannot be
// opened gives an empty map here; the error then comes from reading the main template.
std::map<std::string, std::string> partials(const fs::path& folder) {
  std::map<std::string, std::string> found;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".html") {
      found.emplace(entry.path().stem().string(), read_text(entry.path()));
    }
  }
  return found;
}

// Each form carries its own copy of the token, as each is posted separately. The input id joins
// form id and field name, so fields of the same name in two forms stay distinct.
mstch::map form_context(const UploadForm& form, int step, const std::string& token) {
  mstch::array fields;
  for (const FileField& field : form.fields()) {
    // Mustache repeats a section for each list item, so has_errors is passed beside the list for
    // markup that must appear once per field.
    mstch::array errors;
    for (const std::string& error : field.errors)
      errors.push_back(mstch::map{{"message", error}});
    fields.push_back(mstch::map{{"name", field.name},
                                {"input_id", form.id() + "-" + field.name},
                                {"label", field.label},
                                {"has_errors", !errors.empty()},
                                {"errors", errors}});
  }
  return mstch::map{{"id", form.id()},
                    {"step", std::to_string(step)},
                    {"fields", fields},
                    {"submit_label", form.submit_label()},
                    {"csrf_token", token}};
}

std::string in_layout(const fs::path& folder, const std::string& title,
                      const std::map<std::string, std::string>& all_partials,
                      const std::string& content, bool title_is_heading = false) {
  return mstch::render(
      read_text(folder / "layout.html"),
      mstch::map{{"title", title}, {"content", content}, {"title_is_heading", title_is_heading}},
      all_partials);
}

mstch::map workbook_context(const Workbook& workbook) {
  mstch::array sheets;
  for (const std::string& name : workbook.sheet_names()) {
    sheets.push_back(
        mstch::map{{"name", name}, {"rows", spanish_count(workbook.sheet(name).rows())}});
  }
  return mstch::map{{"file", workbook.file_name()},
                    {"sheet_count", std::to_string(sheets.size())},
                    {"sheets", sheets}};
}

mstch::node inputs_context(const StoredDataframes& inputs) {
  if (!setup_done(inputs)) return false;
  mstch::array missing;
  for (const std::string& group : missing_groups(missing_inputs(*inputs.bra0, *inputs.listas))) {
    missing.push_back(mstch::map{{"text", group}});
  }
  return mstch::map{{"bra0", workbook_context(*inputs.bra0)},
                    {"listas", workbook_context(*inputs.listas)},
                    {"bra0_name", inputs.bra0_file.name},
                    {"listas_name", inputs.listas_file.name},
                    {"loaded_at", local_time_text(inputs.loaded_at)},
                    {"base_year", std::to_string(valuation::base_year_of(*inputs.bra0))},
                    {"has_missing", !missing.empty()},
                    {"missing_count", std::to_string(missing.size())},
                    {"missing", missing}};
}

mstch::node catalogues_context(const reference::Catalogues* catalogues) {
  if (catalogues == nullptr) return false;
  return mstch::map{{"folder", catalogues->identity.folder},
                    {"chapter14_units", spanish_count(catalogues->UC_cap14_df.rows())},
                    {"chapter15_units", spanish_count(catalogues->UC_cap15_df.rows())},
                    {"sample", catalogues->identity.sample},
                    {"sample_notice", std::string(reference::kSampleCatalogueNotice)}};
}

}  // namespace

std::string render_index(const fs::path& template_folder, const IndexView& view) {
  mstch::array flashes;
  for (const Flash& flash : view.flashes) {
    flashes.push_back(mstch::map{
        {"category", flash.category}, {"message", flash.message}, {"source", flash.source}});
  }
  const std::string max_mib = std::to_string(kMaxContentMiB);
  const mstch::map context{
      {"setup_done", view.setup_done},
      {"flashes", flashes},
      {"has_flashes", !flashes.empty()},
      {"setup_form", form_context(view.setup_form, 1, view.csrf_token)},
      {"module1_form", form_context(view.module1_form, 2, view.csrf_token)},
      {"module2_form", form_context(view.module2_form, 3, view.csrf_token)},
      {"max_mib", max_mib},
      {"inputs", inputs_context(view.inputs)},
      {"catalogues", catalogues_context(view.catalogues)},
      {"max_bytes", std::to_string(kMaxContentLength)},
  };
  const auto all_partials = partials(template_folder);
  const std::string content =
      mstch::render(read_text(template_folder / "index.html"), context, all_partials);
  return in_layout(template_folder, "Valorador BRAE", all_partials, content, true);
}

std::string local_time_text(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
  return text;
}

std::string render_fragment(const fs::path& template_folder, const std::string& template_name,
                            const mstch::map& context) {
  return mstch::render(read_text(template_folder / template_name), context,
                       partials(template_folder));
}

std::string render_page(const fs::path& template_folder, const std::string& title,
                        const std::string& template_name, const mstch::map& context) {
  const auto all_partials = partials(template_folder);
  const std::string content =
      mstch::render(read_text(template_folder / template_name), context, all_partials);
  return in_layout(template_folder, title + " · Valorador BRAE", all_partials, content);
}

std::string render_message(const fs::path& template_folder, const std::string& title,
                           const std::string& message) {
  return render_page(template_folder, title, "message.html",
                     mstch::map{{"title", title}, {"message", message}});
}

}  // namespace brae::shell
