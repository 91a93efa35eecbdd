#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when
// the fixture that owns it ends.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace zatrax::test {

struct TempFolder {
  explicit TempFolder(const std::string& prefix) {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path path;
};

}  // namespace zatrax::test
