#pragma once
// A file made aside and then given its real name only if none is there: two copies of
// the program doing the same at once (two workstations starting, two setting a journal
// aside) never replace what the other has already put under that name.
#include <filesystem>
#include <system_error>

namespace zatrax::platform {

enum class LinkResult {
  Linked,     ///< the file is now under both names
  NameTaken,  ///< something is already under the name; nothing changed
  Failed,     ///< the system refused (the error says why); nothing changed
};

/// Makes the existing `file` appear under `name` as well (same folder or same file
/// system), only if nothing is there: the check and the naming are one step for every
/// process and workstation. The file keeps its first name; remove that one to move it.
LinkResult linkIfAbsent(const std::filesystem::path& file, const std::filesystem::path& name,
                        std::error_code& error);

}  // namespace zatrax::platform
