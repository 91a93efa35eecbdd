#pragma once
// The new file of a whole-table rewrite (pack, zap, a sorted copy, a sorted table), written
// beside the table and renamed over it. Its name is hidden and matches no data mask of the
// program ("*.DB*", "*.LOG*", the new folder's ".DB"), so that a file left by a process
// killed mid-rewrite never passes for data: ".~FACT_DB~XXXXXX" for FACT.DB.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zatrax::platform {

/// Creates the rewrite file of `target` beside it, held while its writer has it open (a
/// start clearing leftovers leaves it alone). Returns the descriptor (read and write,
/// close-on-exec) and sets `temp`. Throws DbfError(Io) naming the target.
int createRewriteTemp(const std::filesystem::path& target, std::filesystem::path& temp);

/// True for a name beginning with a dot (hidden; never data of the program).
bool isHiddenName(std::string_view name);

/// True for a rewrite file's name: the present naming, or the earlier one that matched the
/// data masks (".FACT.DB.XXXXXX").
bool isRewriteLeftover(std::string_view name);

/// Removes the rewrite files in `folder` that no running writer holds (left by a process
/// that ended mid-rewrite); the names removed.
std::vector<std::string> removeRewriteLeftovers(const std::filesystem::path& folder);

}  // namespace zatrax::platform
