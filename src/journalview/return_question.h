#pragma once
// The words of "Вернуть": the question before a return (the record as it is and as it
// will be) and what the record is after it.
#include "journal/journal_table.h"
#include "platform/dbf_field.h"
#include "ui/library.h"

namespace zatrax::journalview {

/// The question's lines: the entry returned, the record now in the table, the record it
/// will be, and for a change each field that goes back.
ui::Lines returnQuestion(const journal::Entry& e, const platform::Layout& layout);
/// The message after the return: the table and the record as it now is (or that it is
/// gone, for an addition returned).
ui::Lines returnedLines(const journal::Entry& e, const platform::Layout& layout);

}  // namespace zatrax::journalview
