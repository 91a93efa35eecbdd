#pragma once
// This release of the program: its version and its day, set once in the build
// (CMakeLists.txt: project() and ZATRAX_RELEASED) and read from here by the version
// record, the change news and `zatrax --version`.
#include <chrono>
#include <string>

namespace zatrax::release {

/// The version as the build and the package name it: "4.0.405".
std::string version();

/// The version as the version record writes it: major, two digits of the minor number
/// and three of the patch ("4.0.405" is "4.00405"). Numbers too wide for their digits
/// are written whole.
std::string recordNumber(int major, int minor, int patch);

/// The version record's lines of this release, CP866: "Версия    4.00405",
/// "Дата   24/07/2019", "Время    11:36:03".
std::string versionLine();
std::string dateLine();
std::string timeLine();

/// The release's day, as the change news date its records.
std::chrono::year_month_day date();

}  // namespace zatrax::release
