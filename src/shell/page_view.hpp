// Rendering the page and the server's own short answers from the mustache
// templates of app/templates: "layout.html" frames "index.html" and
// "message.html"; every other .html file there is a partial. Templates are read
// on each request, so an edited template shows on the next reload.
#pragma once

#include <filesystem>
#include <mstch/mstch.hpp>
#include <string>
#include <vector>

#include "reference/catalogues.hpp"
#include "shell/forms.hpp"
#include "shell/runtime_store.hpp"
#include "shell/session.hpp"

namespace brae::shell {

struct IndexView {
  const UploadForm& setup_form;
  const UploadForm& module1_form;
  const UploadForm& module2_form;
  bool setup_done = false;
  std::vector<Flash> flashes;
  std::string csrf_token;
  //! The reference inputs loaded (both empty before a setup).
  StoredDataframes inputs;
  const reference::Catalogues* catalogues = nullptr;
};

std::string render_index(const std::filesystem::path& template_folder, const IndexView& view);

//! A date and time of this machine's clock as "04/01/2027 13:05:07".
std::string local_time_text(std::chrono::system_clock::time_point time);

//! A template of the folder rendered with the context, every other template
//! of the folder as a partial.
std::string render_fragment(const std::filesystem::path& template_folder,
                            const std::string& template_name, const mstch::map& context);
//! The same framed by "layout.html" under the title.
std::string render_page(const std::filesystem::path& template_folder, const std::string& title,
                        const std::string& template_name, const mstch::map& context);

//! A short page with a title, a message and a link back to "/".
std::string render_message(const std::filesystem::path& template_folder, const std::string& title,
                           const std::string& message);

}  // namespace brae::shell
