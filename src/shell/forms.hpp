// The three upload forms of the page. Each holds its file fields, filled from
// the request when it is a POST, and the validation errors that validate()
// finds: a form is valid when every file field carries a file with a non-empty
// name (the anti-forgery token is checked for the whole request before the
// page handler runs). All three submit buttons are the field "submit".
#pragma once

#include <string>
#include <vector>

#include "shell/multipart.hpp"

namespace brae::shell {

//! Shown beside a required file field that was left empty.
inline constexpr const char* kRequiredFieldMessage = "Este campo es obligatorio.";

struct FileField {
  std::string name;
  std::string label;
  const UploadedFile* file = nullptr;  //!< the posted file, if any
  std::vector<std::string> errors;

  bool has_file() const { return file != nullptr && !file->filename.empty(); }
};

class UploadForm {
 public:
  //! The form's fields filled from `posted` (nullptr for a GET).
  UploadForm(std::string id, std::vector<FileField> fields, std::string submit_label,
             const FormData* posted);

  //! True when every file field carries a named file; records the errors.
  bool validate();

  const std::string& id() const { return id_; }
  const std::vector<FileField>& fields() const { return fields_; }
  const FileField& field(const std::string& name) const;
  const std::string& submit_label() const { return submit_label_; }

 private:
  std::string id_;
  std::vector<FileField> fields_;
  std::string submit_label_;
};

struct SetupInputsForm : UploadForm {
  explicit SetupInputsForm(const FormData* posted);
};

struct Module1Form : UploadForm {
  explicit Module1Form(const FormData* posted);
};

struct Module2Form : UploadForm {
  explicit Module2Form(const FormData* posted);
};

}  // namespace brae::shell
