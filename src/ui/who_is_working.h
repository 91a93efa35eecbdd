#pragma once
// "Кто работает" (KTO): the running copies of the program on this data folder, who works
// at each, since when, in which routine, and the tables each holds exclusively.
#include "ui/context.h"

namespace zatrax::ui {

/// The list's heading line, in the list's font.
Text whoIsWorkingHeader();
/// A line per running copy, oldest start first; this copy's own begins with "* ", the
/// others with two blanks, so that a user tells himself from a namesake elsewhere.
Lines whoIsWorkingRows(Context& ctx);
/// The beginning of a line: "* " for this copy, two blanks for another.
Text whoIsWorkingMark(bool own);
/// The window with the list, refreshed every few seconds and by F5.
void KTO(Context& ctx);
/// The refusal of a routine that needs everyone out: `lines`, and the offer to show who
/// is working ("Показать, кто работает").
void tellOfferingTheList(Context& ctx, const Lines& lines);
/// USEEXCLUS for a routine that needs everyone out: a table held elsewhere is refused
/// naming its holders, with the offer to show who is working.
bool useExclusiveOrOffer(Context& ctx, const std::filesystem::path& path);

}  // namespace zatrax::ui
