// Spanish texts for the error numbers that the program's file, folder and
// socket operations can meet; any other number is named by its value, so the
// user still has something to search for.
#include "table/system_reason.hpp"

#include <cerrno>

namespace brae {

// Maps an error number to a Spanish phrase through one switch, so adding a case here changes the
// text for both overloads. The std::error_code overload checks the category first and passes on
// only numbers that are errno values. A number without a case still gives a text, which carries
// the number itself.
std::string system_reason(int error) {
  switch (error) {
    case ENOENT:
      return "no existe";
    case EACCES:
    case EPERM:
      return "no hay permiso";
    case ENOTDIR:
      return "una parte de la ruta existe y no es una carpeta";
    case EISDIR:
      return "es una carpeta";
    case EROFS:
      return "el disco es de solo lectura";
    case ENOSPC:
      return "no queda espacio en el disco";
    case EDQUOT:
      return "se ha agotado la cuota de disco del usuario";
    case EEXIST:
      return "ya existe un archivo con ese nombre";
    case ENOTEMPTY:
      return "la carpeta no está vacía";
    case ENAMETOOLONG:
      return "el nombre es demasiado largo";
    case ELOOP:
      return "la ruta tiene demasiados enlaces simbólicos encadenados";
    case EXDEV:
      return "el origen y el destino están en discos distintos";
    case EBUSY:
    case ETXTBSY:
      return "el archivo está en uso";
    case EFBIG:
      return "el archivo es demasiado grande";
    case EMFILE:
    case ENFILE:
      return "hay demasiados archivos abiertos";
    case ENOMEM:
      return "memoria insuficiente";
    case EIO:
      return "error de lectura o escritura en el disco";
    case ENXIO:
    case ENODEV:
      return "el dispositivo no está disponible";
    case EINVAL:
      return "la operación no es válida para este archivo";
    case EAGAIN:
      // On Linux EWOULDBLOCK has this same value, so a case of its own would be a duplicate label
      // and not compile.
      return "el recurso no está disponible por ahora";
    case EADDRINUSE:
      return "la dirección ya está en uso";
    case EADDRNOTAVAIL:
      return "la dirección no está disponible en esta máquina";
    // Zero is no error at all; without this case the default would report "error del sistema
    // número 0".
    case 0:
      return "causa desconocida";
    default:
      return "error del sistema número " + std::to_string(error);
  }
}

std::string system_reason(const std::error_code& error) {
  // A number means something only within its category: value 1 of the iostream category would
  // otherwise be read as EPERM, "no hay permiso".
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    return system_reason(error.value());
  }
  return "error número " + std::to_string(error.value());
}

}  // namespace brae
