// Fields, labels and buttons of the three forms.
#include "shell/forms.hpp"

#include <cassert>

namespace brae::shell {

namespace {

// `file` stays null and `errors` empty here; the UploadForm constructor looks up the file, and
// validate() writes the errors.
FileField file_field(std::string name, std::string label) {
  FileField field;
  field.name = std::move(name);
  field.label = std::move(label);
  return field;
}

}  // namespace

UploadForm::UploadForm(std::string id, std::vector<FileField> fields, std::string submit_label,
                       const FormData* posted)
    : id_(std::move(id)), fields_(std::move(fields)), submit_label_(std::move(submit_label)) {
  if (posted == nullptr) return;
  // The fields point into `posted` instead of copying the uploads, so the FormData must outlive
  // the form. A name that was not posted gives null.
  for (FileField& field : fields_)
    field.file = posted->file(field.name);
}

// Old errors are cleared first, so a second call does not double them. The loop goes on after a
// failure so that each empty field gets its message. A browser sends a file part with an empty
// name when nothing was chosen, and has_file() counts that as missing.
bool UploadForm::validate() {
  bool valid = true;
  for (FileField& field : fields_) {
    field.errors.clear();
    if (!field.has_file()) {
      field.errors.emplace_back(kRequiredFieldMessage);
      valid = false;
    }
  }
  return valid;
}

const FileField& UploadForm::field(const std::string& name) const {
  for (const FileField& field : fields_) {
    if (field.name == name) return field;
  }
  // With asserts compiled out, an unknown name yields the first field, which requires a form with
  // at least one.
  assert(false && "the forms' field names are fixed");
  return fields_.front();
}

// The field names are the keys looked up in the posted form, so they must match the names of the
// page's inputs.
SetupInputsForm::SetupInputsForm(const FormData* posted)
    : UploadForm(
          "setup",
          {file_field("bra0_file", "Cargue el archivo Excel con el BRA0 del OR"),
           file_field(
               "listas_file",
               "Cargue el archivo Excel de Listas del BRA0 (trafos, casas de control, bahías y "
               "celdas)")},
          "Guardar insumos requeridos", posted) {}

Module1Form::Module1Form(const FormData* posted)
    : UploadForm("module1",
                 {file_field("brae_file", "Cargue el archivo Excel del inventario BRAE ajustado")},
                 "Calcular valoración", posted) {}

Module2Form::Module2Form(const FormData* posted)
    : UploadForm("module2",
                 {file_field("brae_rev_file",
                             "Cargue el archivo Excel del inventario BRAE ajustado y revisado")},
                 "Generar resumen", posted) {}

}  // namespace brae::shell
