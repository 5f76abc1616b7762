// `valorador --version`: the program's version and the UC catalogues it would
// use if started now (folder, digests, sample or not), read as a start reads
// them, so a broken installation shows here too.
#include <iostream>

#include "reference/catalogues.hpp"
#include "shell/catalogues_in_use.hpp"
#include "shell/commands.hpp"
#include "shell/program_folders.hpp"

namespace brae::shell {

int run_version(const std::string& version) {
  std::cout << "valorador " << version << std::endl;
  try {
    const reference::Catalogues catalogues =
        reference::load_catalogues(program_folders().catalogues);
    print_catalogue_identity(std::cout, catalogues.identity);
    return 0;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << "Catálogos UC: " << error.what() << std::endl;
    return 1;
  }
}

}  // namespace brae::shell
