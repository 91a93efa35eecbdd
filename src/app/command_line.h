#pragma once
// The command line of zatrax: `zatrax [FOLDER]`, `--help`, `--version`.
#include <filesystem>
#include <string>
#include <vector>

namespace zatrax::app {

struct CommandLine {
  std::filesystem::path folder;  ///< empty when none was given
  bool help = false;
  bool version = false;
  std::string error;  ///< Russian, UTF-8; empty when the arguments are good
};

/// Reads the arguments after the program's name (the toolkit's own already taken out).
CommandLine parseCommandLine(const std::vector<std::string>& args);

/// What `zatrax --help` prints (UTF-8).
std::string usageText();

}  // namespace zatrax::app
