// zatrax-sample FOLDER [--seed N] [--records N]: lays out a sample program folder.
#include <iostream>

#include "platform/dbf_error.h"
#include "sample_folder.h"

int main(int argc, char** argv) {
  using namespace zatrax;
  // Drops the program name, as parseCommandLine expects only the arguments.
  std::vector<std::string> args(argv + 1, argv + argc);
  sample::CommandLine cl = sample::parseCommandLine(args);
  if (!cl.error.empty()) {
    std::cerr << "zatrax-sample: " << cl.error << "\n" << sample::usage() << "\n";
    // Status 2 means bad arguments, with the usage line shown; status 1 means that writing the
    // folder failed.
    return 2;
  }
  try {
    sample::writeProgramFolder(cl.folder, cl.options);
  } catch (const platform::DbfError& e) {
    // Table errors carry CP866 text and need converting, unlike the messages printed by the
    // handler below.
    std::cerr << "zatrax-sample: " << platform::fromCp866(e.what()) << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "zatrax-sample: " << e.what() << "\n";
    return 1;
  }
  std::cout << "Папка программы создана: " << cl.folder.string() << "\n";
  return 0;
}
