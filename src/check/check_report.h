#pragma once
// The data check's result as a report: the heading with the date and the tables
// checked, one line per record with a problem, then the count of each kind.
//
//      ПРОВЕРКА ДАННЫХ
//      ДАТА ПРОВЕРКИ: 15.03.2024  10:30:00
//      ПРОВЕРЕНЫ ТАБЛИЦЫ: FACT.DB (ЗАПИСЕЙ: 12), LIMIT.DB (ЗАПИСЕЙ: 5)
//
//  ------------------------------------------------------------------------- ...
//  Таблица   Запись Период  Ис Учр Журнал     КБК               Ст. Пст Расх  Ошибки
//  ------------------------------------------------------------------------- ...
//  FACT.DB       3 03.2024   1   7 МО-1       07024219900001225 210 211    1  Нет учреждения в справочнике
//  ...
#include <vector>

#include "check/check_result.h"
#include "platform/line_writer.h"
#include "sheet/sheet.h"
#include "ui/clock.h"

namespace zatrax::check {

/// Width of the report's dash lines.
constexpr int kReportWidth = 132;

/// The line of one record: table name, record number, period (MM.YYYY), source,
/// institution, journal, КБК, article, sub-article, expense item, then its problems
/// joined by "; ". The report and the list of records show the same line.
platform::Text recordLine(const FoundRecord& r);
/// The column titles over record lines ("Таблица   Запись Период ..."), as the report
/// and the list of records head them.
platform::Text recordHeader();

/// The whole report (CP866 lines) into `w`.
void writeCheckReport(platform::LineWriter& w, const CheckResult& result, const ui::DateTime& now);

/// The same report as a spreadsheet: each part of a record line in a cell of its own
/// (record number, source, institution and expense item as numbers), the counts as
/// numbers. Named by the date of the check.
sheet::Sheet checkSheet(const CheckResult& result, const ui::DateTime& now);

}  // namespace zatrax::check
