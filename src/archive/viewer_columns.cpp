/*
 * Describes the viewer's grid for either archive table: captions, fields and widths, with direct
 * editing turned off in each column. The columns and the title are picked separately by the same
 * number, so both must be asked with one value or the heading would name the other table.
 */
#include "archive/viewer_columns.h"

namespace zatrax::archive {

using platform::ru;

namespace {

ui::BrowseColumn column(const char* header, const char* field, int width) {
  ui::BrowseColumn c;
  c.header = ru(header);
  c.field = field;
  c.directEdit = false;
  c.width = width;
  return c;
}

}  // namespace

std::vector<ui::BrowseColumn> viewerColumns(int vibor) {
  // Year and month lead because the viewer freezes two columns; a column put before them would
  // push the month out of the frozen part.
  if (vibor == 1)
    return {column("Год", "YEAR", 4),
            column("Месяц", "MONTH", 4),
            column("Источник финансирования", "BILL", 10),
            column("Учреждение", "ORG", 10),
            column("Журнал операций", "MO", 10),
            column("КБК", "RAZDEL", 17),
            column("Статья", "KOD", 10),
            column("Подстатья", "PODKOD", 10),
            column("Расход учреждения по подстатье", "STATN", 10),
            column("Сумма", "SUMMA", 12)};
  // Any other vibor lands here. The amounts run SUMMA2, SUMMA, SUMMA1, the order in which
  // moveMonth totals them, and SUMMA means appropriations here but the actual expenditure above.
  return {column("Год", "YEAR", 4),
          column("Месяц; ", "MONTH", 5),
          column("Источник финансирования", "BILL", 10),
          column("Учреждение", "ORG", 10),
          column("Журнал операций", "MO", 10),
          column("КБК", "RAZDEL", 10),
          column("Статья", "KOD", 10),
          column("Подстатья", "PODKOD", 10),
          column("Расход учреждения по подстатье", "STATN", 10),
          column("Утверждено по смете", "SUMMA2", 10),
          column("Ассигнования (ЛБО); ", "SUMMA", 10),
          column("Кассовые расходы", "SUMMA1", 10)};
}

ui::Text viewerTitle(int vibor) {
  return vibor == 1 ? ru("Просмотр архива (База фактических расходов)")
                    : ru("Просмотр архива (База данных по смете, ассигнованиям (ЛБО), кассовым расходам)");
}

}  // namespace zatrax::archive
