/*
 * Maps a routine and its argument to a section of the guide, and keeps the context's current
 * section in step with the running routine. RoutineHelp looks the section up through helpSection
 * when it is constructed and puts the previous one back when destroyed, so nested routines must
 * end in reverse order of their start.
 */
#include "ui/help_places.h"

#include "platform/file_names.h"

namespace zatrax::ui {

const std::vector<HelpPlace>& helpPlaces() {
  static const std::vector<HelpPlace> places = {
      {"VVOD", 1, "vvod-fact"},
      {"VVOD", 2, "vvod-plan"},
      {"PROVERKA", -1, "proverka"},
      {"PRINT_FACTR", -1, "otchet-factr"},
      {"PRINT_FACTRI", -1, "otchet-factri"},
      {"PRINT_FACTRMO", -1, "otchet-factrmo"},
      {"PRINT_FACTRER", -1, "otchet-factrer"},
      {"PRINT_FACTG", -1, "otchet-factg"},
      {"PRINT_VEDAN", 1, "otchet-vedan"},
      {"PRINT_VEDAN", 2, "otchet-vedan2"},
      {"PRINT_ISPOLN", -1, "ispoln"},
      {"S__UCH", -1, "spr-uch"},
      {"S__ISTFIN", -1, "spr-istfin"},
      {"S__MO", -1, "spr-mo"},
      {"S__RAZDEL", -1, "spr-razdel"},
      {"S__KOD", -1, "spr-kod"},
      {"S__PODKOD", -1, "spr-podkod"},
      {"S__STAT", -1, "spr-stat"},
      {"S__GRUP", -1, "spr-grup"},
      {"S__VEDOM", -1, "spr-vedom"},
      {"D_IN_ARCHIV", -1, "arhiv-perenos"},
      {"D_FROM_ARCHIV", -1, "arhiv-izvlech"},
      {"VIEW_ARCHIV", -1, "arhiv-prosmotr"},
      {"NEW_DIR", -1, "novaya-papka"},
      {"CREATEZIP", -1, "kopii"},
      {"MADEZIPHDD", -1, "kopii-sozdanie"},
      {"REZIP", -1, "kopii-vosstanovlenie"},
      {"NEWSPROGRAMM", -1, "izmeneniya"},
      {"KTO", -1, "kto"},
      {"JURNAL", -1, "jurnal"},
      {"D_NA_SERVER", -1, "server-perenos"},
  };
  return places;
}

std::string helpSection(const std::string& routine, int arg) {
  // The table's names are in capitals, so the lookup ignores the case of ASCII letters.
  std::string name = platform::upperAscii(routine);
  for (const auto& p : helpPlaces())
    if (name == p.routine && (p.arg < 0 || p.arg == arg)) return p.section;
  return {};
}

RoutineHelp::RoutineHelp(Context& ctx, const std::string& routine, int arg) : ctx_(ctx), saved_(ctx.helpSection) {
  if (std::string section = helpSection(routine, arg); !section.empty()) ctx_.helpSection = std::move(section);
}

}  // namespace zatrax::ui
