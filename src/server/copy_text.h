#pragma once
// A record's fields between the DBF form (CP866 bytes, blank-padded, numbers as text of
// the field's width) and COPY's text form on the server (UTF-8, \N for a field without
// a value, texts without their padding).
#include <string>
#include <string_view>

#include "platform/dbf_table.h"

namespace zatrax::server {

/// Appends field `f` (`index` in the record) of `r` to a COPY line: a blank number or
/// date is no value, a text goes without its trailing blanks.
void appendCopyField(std::string& line, const platform::RecordView& r, int index, const platform::FieldDef& f);
/// Appends "\N", for a field the DBF table does not have.
void appendNoValue(std::string& line);

/// Splits a COPY text line into its fields, escapes undone; `nulls[i]` is true for \N.
void splitCopyLine(std::string_view line, std::vector<std::string>& fields, std::vector<bool>& nulls);

/// Writes a field's server value into its place in a DBF record (`record` points past
/// the deletion flag). False when the value does not fit the field or is not of its type.
bool putDbfField(char* record, const platform::FieldDef& f, const std::string& value, bool null);

}  // namespace zatrax::server
