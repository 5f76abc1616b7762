// The mustache context of the page: the three forms as numbered steps with
// their fields and errors, the state of the reference inputs, the flashed
// messages and the anti-forgery token.
#include "shell/page_view.hpp"

#include <fstream>
#include <mstch/mstch.hpp>
#include <sstream>

#include "shell/config.hpp"
#include "table/error.hpp"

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

// The content is finished HTML, so layout.html has to insert it unescaped; mustache's plain double
// braces would turn its tags into visible text.
std::string in_layout(const fs::path& folder, const std::string& title,
                      const std::map<std::string, std::string>& all_partials,
                      const std::string& content) {
  return mstch::render(read_text(folder / "layout.html"),
                       mstch::map{{"title", title}, {"content", content}}, all_partials);
}

}  // namespace

std::string render_index(const fs::path& template_folder, const IndexView& view) {
  mstch::array flashes;
  for (const Flash& flash : view.flashes) {
    flashes.push_back(mstch::map{{"category", flash.category}, {"message", flash.message}});
  }
  // Numbers go into the context as strings, so they print exactly as formatted here.
  const std::string max_mib = std::to_string(kMaxContentMiB);
  const mstch::map context{
      {"setup_done", view.setup_done},
      {"flashes", flashes},
      {"has_flashes", !flashes.empty()},
      {"setup_form", form_context(view.setup_form, 1, view.csrf_token)},
      {"module1_form", form_context(view.module1_form, 2, view.csrf_token)},
      {"module2_form", form_context(view.module2_form, 3, view.csrf_token)},
      {"max_mib", max_mib},
      {"max_bytes", std::to_string(kMaxContentLength)},
  };
  const auto all_partials = partials(template_folder);
  const std::string content =
      mstch::render(read_text(template_folder / "index.html"), context, all_partials);
  return in_layout(template_folder, "Valorador BRAE", all_partials, content);
}

// The body shows the bare title, while the layout gets it with the program's name added. Text put
// in double braces is escaped by mustache, so callers pass plain text, not HTML.
std::string render_message(const fs::path& template_folder, const std::string& title,
                           const std::string& message) {
  const auto all_partials = partials(template_folder);
  const std::string content =
      mstch::render(read_text(template_folder / "message.html"),
                    mstch::map{{"title", title}, {"message", message}}, all_partials);
  return in_layout(template_folder, title + " · Valorador BRAE", all_partials, content);
}

}  // namespace brae::shell
