#pragma once
// The program run as a user runs it (zatrax-script) on a program folder: to its end,
// or in the background beside the test, as another workstation.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zatrax::test {

struct Transcript {
  int status = -1;
  std::vector<nlohmann::ordered_json> calls;
  std::string errors;
  std::vector<nlohmann::ordered_json> named(const std::string& call) const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& c : calls)
      if (c.value("call", "") == call) out.push_back(c);
    return out;
  }
  // The report as its viewer shows it (TXTVIEW, TEXTEDIT or EDITOR, as each report asks).
  std::string shownText() const {
    for (const auto& c : calls)
      if (c.value("call", "") == "TXTVIEW" || c.value("call", "") == "TEXTEDIT" || c.value("call", "") == "EDITOR")
        return c.value("text", "");
    return std::string();
  }
  // Every message box's texts, one after another.
  std::string boxes() const {
    std::string out;
    for (const auto& c : calls)
      if (c.value("call", "") == "ERRORBOX" || c.value("call", "") == "ALERTBOX") out += c.dump() + "\n";
    return out;
  }
};

inline std::string scriptOf(const nlohmann::ordered_json& steps) {
  return nlohmann::ordered_json({{"today", "2024-03-15 10:30:00"}, {"steps", steps}}).dump();
}

inline std::string scriptBinary() { return std::string(ZATRAX_BINARY_DIR) + "/src/zatrax-script"; }

inline Transcript runScript(const std::filesystem::path& folder, const nlohmann::ordered_json& steps,
                            const std::string& name = "script") {
  std::ofstream(folder / (name + ".json")) << scriptOf(steps);
  const std::string cmd = "cd '" + folder.string() + "' && PGPASSFILE=/nonexistent '" + scriptBinary() + "' " + name +
                          ".json 2>'" + (folder / (name + ".stderr")).string() + "'";
  Transcript t;
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int st = ::pclose(p);
  t.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  for (std::size_t pos = 0, end; pos < out.size(); pos = end + 1) {
    end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    if (end > pos) t.calls.push_back(nlohmann::ordered_json::parse(out.substr(pos, end - pos)));
  }
  std::ifstream err(folder / (name + ".stderr"));
  t.errors.assign(std::istreambuf_iterator<char>(err), {});
  return t;
}

/// A copy of the program running a script beside the test until it ends or is killed.
class Background {
 public:
  /// `user`: the server login it works as (PGUSER), when the folder's SERVER.CFG names none.
  Background(const std::filesystem::path& folder, const nlohmann::ordered_json& steps, const std::string& name,
             const std::string& user = {})
      : out_(folder / (name + ".out")), err_(folder / (name + ".err")) {
    std::ofstream(folder / (name + ".json")) << scriptOf(steps);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!user.empty()) ::setenv("PGUSER", user.c_str(), 1);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      std::FILE* o = std::freopen(out_.c_str(), "w", stdout);
      std::FILE* e = std::freopen(err_.c_str(), "w", stderr);
      if (!o || !e) ::_exit(126);
      ::execl(scriptBinary().c_str(), "zatrax-script", (name + ".json").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Background() { kill(); }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  /// Waits for it to end; its exit status, -1 when killed.
  int wait() {
    if (pid_ <= 0) return status_;
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = 0;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return status_;
  }
  void kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    wait();
  }
  /// Its error output (a script that does not fit the program says so there).
  std::string errors() const {
    std::ifstream in(err_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  /// What it recorded so far.
  std::string output() const {
    std::ifstream in(out_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path out_, err_;
  pid_t pid_ = 0;
  int status_ = -1;
};

}  // namespace zatrax::test
