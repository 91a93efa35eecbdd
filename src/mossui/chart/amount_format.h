#pragma once
// Amounts and per cents as the chart window writes them: Russian style, thousands
// grouped by a blank, a decimal comma ("1 234 567,89"), exact to the kopeck.
#include <QString>

#include "platform/money.h"

namespace zatrax::mossui {

/// "1 234 567,89"; "-12,50".
QString groupedAmount(platform::Money m);
/// Hundredths of a per cent (Money's kopecks) as "105,25 %".
QString percentText(platform::Money hundredths);
/// A whole number of roubles for an axis label: "1 250 000".
QString groupedRoubles(double roubles);

}  // namespace zatrax::mossui
