// Rendering the page and the server's own short answers from the mustache
// templates of app/templates: "layout.html" frames "index.html" and
// "message.html"; every other .html file there is a partial. Templates are read
// on each request, so an edited template shows on the next reload.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/forms.hpp"
#include "shell/session.hpp"

namespace brae::shell {

struct IndexView {
  const UploadForm& setup_form;
  const UploadForm& module1_form;
  const UploadForm& module2_form;
  bool setup_done = false;
  std::vector<Flash> flashes;
  std::string csrf_token;
};

std::string render_index(const std::filesystem::path& template_folder, const IndexView& view);

//! A short page with a title, a message and a link back to "/".
std::string render_message(const std::filesystem::path& template_folder, const std::string& title,
                           const std::string& message);

}  // namespace brae::shell
