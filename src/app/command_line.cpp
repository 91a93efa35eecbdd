/*
 * Turns the arguments into a CommandLine in one pass and supplies the help text. The first bad
 * argument ends the pass with an error, while help and version only set flags and let reading go
 * on.
 */
#include "app/command_line.h"

namespace zatrax::app {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  bool optionsEnd = false;
  for (const auto& a : args) {
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && (a == "-h" || a == "--help")) {
      cl.help = true;
    } else if (!optionsEnd && (a == "-v" || a == "--version")) {
      // After "--" every argument is taken as a folder, so one named "-old" can still be given. A
      // lone "-" fails the length test below and is a folder name too.
      cl.version = true;
    } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      cl.error = "Неизвестный параметр: " + a;
      return cl;
    } else if (!cl.folder.empty()) {
      cl.error = "Указано больше одной папки: " + a;
      return cl;
    } else if (a.empty()) {
      cl.error = "Указана пустая папка.";
      return cl;
    } else {
      cl.folder = a;
    }
  }
  return cl;
}

std::string usageText() {
  return "Использование: zatrax [ПАПКА]\n"
         "Фактические расходы: учет фактических расходов и плановых сумм бюджетного учреждения.\n"
         "\n"
         "  ПАПКА          папка программы (с папкой DB), в которой работать;\n"
         "                 без нее - текущая папка, если это папка программы,\n"
         "                 иначе папка, выбранная в прошлый раз, или вопрос \"Папка программы\".\n"
         "  -h, --help     эта справка\n"
         "  -v, --version  версия программы\n";
}

}  // namespace zatrax::app
