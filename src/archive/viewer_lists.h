#pragma once
// The reference lists behind the archive viewer's information panel.
#include "ui/context.h"

namespace zatrax::archive {

/// The six lists in the order the panel takes them. Institutions are bare names (the
/// panel takes entry number ORG); no missing-code entries are added.
struct ViewerLists {
  ui::Lines akod;     ///< "KOD NAME" of KOD.DB
  ui::Lines abill;    ///< "NUMBER NAME" of SCET.DB, the number in 2 places
  ui::Lines aorg;     ///< UCH of UCH.DB
  ui::Lines apodkod;  ///< "PODKOD NAME" of PODKOD.DB
  ui::Lines astat;    ///< "STATN NAME" of STAT.DB, the number in 4 places
  ui::Lines arazdel;  ///< "KOD NAME" of RAZDEL.DB
};

/// Reads the six lists from PATHDB as the reference tables stand now.
ViewerLists loadViewerLists(ui::Context& ctx);

}  // namespace zatrax::archive
