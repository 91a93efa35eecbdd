#pragma once
// What the browse allows, shared by the Qt browse and the scripted one so that both
// refuse the same things with the same messages.
#include <optional>
#include <string>

#include "ui/library.h"

namespace zatrax::ui {

/// Writes text typed into a cell of `field` on the current record. Returns the Russian
/// message to show when the browse refuses it (read-only browse, a column that changes
/// only through its action, a value that is not of the field's type or does not fit);
/// nothing is written then. A journal that cannot take the change throws its
/// platform::DbfError on, for Library::tellRefused.
std::optional<Text> typeIntoCell(platform::Table& table, const BrowseSpec& spec, const std::string& field,
                                 const Text& typed);

/// The library's own deletion when the browse has no deletion routine: asks, then
/// deletes the current row and packs. Returns false when no record remains.
bool libraryDeleteRow(Library& lib, Browse& browse);
/// The same deletion without the question (the caller has asked its own).
bool deleteCurrentRow(Browse& browse);

/// "-1234567.89" written as the browse shows numbers to the user: the digits in groups
/// of three, a comma before the decimals ("-1 234 567,89").
Text groupThousands(const std::string& plain);

/// The column of `field` (case-insensitive), or nullptr.
const BrowseColumn* findColumn(const BrowseSpec& spec, const std::string& field);

}  // namespace zatrax::ui
