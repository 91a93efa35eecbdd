#pragma once
// Dropping the last name of a large file frees its blocks and cached pages there and
// then, and ext4 makes the caller wait for it: some 50 ms for a table of 60 MB, on
// every rewrite of the table. Holding the old file open over the rename and letting go
// of it on a thread of its own takes that wait off the accountant's.
#include <filesystem>

namespace zatrax::platform {

/// The file now at `path`, held open so that renaming over it or removing it does not
/// free it on the spot; -1 when there is none.
int holdFile(const std::filesystem::path& path);

/// Lets go of a descriptor: of its locks at once, and of the file itself on a thread of
/// its own when that is large and no longer named (at once otherwise, or when no thread
/// can start). Does nothing for -1.
void releaseLater(int fd);

}  // namespace zatrax::platform
