/*
 * Finds the guide in the data folder and opens it in the library's viewer at ctx.helpSection, with
 * an error box when the file or its page is absent.
 */
#include "app/help.h"

#include "platform/file_names.h"

using zatrax::platform::ru;

namespace zatrax::app {

std::optional<std::filesystem::path> helpFile(const std::filesystem::path& pathDb) {
  // The order is the preference: with both ZATRAX.mht and ZATRAX.htm present, the first is shown.
  for (const char* name : {"ZATRAX.mht", "ZATRAX.htm", "ZATRAX.html"})
    if (platform::fileExists(pathDb / name)) return platform::resolveFile(pathDb / name);
  return std::nullopt;
}

void SALHLP(ui::Context& ctx) {
  auto file = helpFile(ctx.folderDb());
  if (!file) {
    ctx.ui.ERRORBOX({ru("Нет файла справки ..\\DB\\ZATRAX.MHT!")});
    return;
  }
  if (!ctx.ui.HELPVIEW(*file, ctx.helpSection))
    ctx.ui.ERRORBOX({ru("Не удалось показать файл справки ..\\DB\\") + platform::toCp866(file->filename().string()) +
                         ":",
                     ru("в нем нет страницы справки. Перепишите файл из новой папки программы.")});
}

}  // namespace zatrax::app
