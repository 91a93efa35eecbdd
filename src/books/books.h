#pragma once
// The reference books: each opens its table exclusively, lets the user edit it in
// the browse and cleans it up on closing.
#include "ui/context.h"

namespace zatrax::books {

void S__UCH(ui::Context& ctx);
void S__ISTFIN(ui::Context& ctx);
void S__MO(ui::Context& ctx);
void S__RAZDEL(ui::Context& ctx);
void S__KOD(ui::Context& ctx);
void S__PODKOD(ui::Context& ctx);
void S__STAT(ui::Context& ctx);
void S__GRUP(ui::Context& ctx);
void S__VEDOM(ui::Context& ctx);

// --- the books' choosers and status texts, on the current record of the browsed table

/// The nine activity types of the sources, in code order ("1 - бюджетная деятельность" ...).
ui::Lines activityTypes();
/// Chooses the source's activity type from a menu; stores its position in KODVID.
void ISTFIN1(ui::Library& lib, ui::Browse& browse, const ui::Lines& types);
/// "ВИД ДЕЯТЕЛЬНОСТИ: " and the rightmost 64 characters of the type, upper case.
platform::Text WHATVIDD(const platform::Table& t, const ui::Lines& types);

/// Chooses the sub-article's article from a menu; stores its 3-character code in KOD.
void PODKOD1(ui::Library& lib, ui::Browse& browse, const ui::Lines& articles);
/// "СТАТЬЯ: " and the article's name in upper case (nothing when the code is unknown).
platform::Text WHATKOD(const platform::Table& t, const ui::Lines& articles);

/// Chooses the expense's sub-article from a menu; stores its code in PODKOD.
void STAT1(ui::Library& lib, ui::Browse& browse, const ui::Lines& subArticles);
/// Chooses the expense's group from a menu (only when a group besides the no-group
/// line exists); stores the group number in GRUP.
void STAT2(ui::Library& lib, ui::Browse& browse, const ui::Lines& groups);
/// "ПОДСТАТЬЯ: " name, CR LF, and "ГРУППА РАСХОДОВ: " name when GRUP > 0.
platform::Text WHATPODKOD(const platform::Table& t, const ui::Lines& subArticles, const ui::Lines& groups);

}  // namespace zatrax::books
