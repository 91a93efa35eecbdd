#pragma once
// Copying the files of a new program folder, each under the wait message and checked.
#include <filesystem>
#include <functional>
#include <string>

#include "ui/context.h"

namespace zatrax::newfolder {

/// Copies `from` to `to` under the wait message "Копирование <name> в <to>" and checks
/// that the copy is there. When it is not: the message goes, the error box
/// "ОШИБКА СОЗДАНИЯ <to>" is shown and the result is false.
bool copyChecked(ui::Context& ctx, const std::filesystem::path& from, const std::filesystem::path& to);

/// Copies every file of `folder` (sub-folders and hidden files not) that `take` accepts into `into`,
/// under its destination name, in name order; stops at the first failure (false).
bool copyFolderFiles(ui::Context& ctx, const std::filesystem::path& folder, const std::filesystem::path& into,
                     const std::function<bool(const std::filesystem::path&)>& take);

}  // namespace zatrax::newfolder
