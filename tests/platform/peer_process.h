#pragma once
// Runs the engine's peer program as a separate process, talking to it through its
// standard input and output.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace zatrax::test {

class PeerProcess {
 public:
  explicit PeerProcess(const std::vector<std::string>& args) {
    int in[2], out[2];
    // Close-on-exec, so that no other child keeps a peer's input open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<std::string> all{ZATRAX_DBF_PEER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    toPeer_ = in[1];
    fromPeer_ = out[0];
    if (rc != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start " + all[0]);
    }
  }
  ~PeerProcess() {
    if (pid_ > 0) kill();
    closeInput();
    if (fromPeer_ >= 0) ::close(fromPeer_);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  /// One line of the peer's output without its newline; "" at the end of output.
  std::string readLine() {
    std::string line;
    char c;
    while (::read(fromPeer_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void closeInput() {
    if (toPeer_ >= 0) ::close(toPeer_);
    toPeer_ = -1;
  }
  /// Waits for the peer to end; its exit status (-1 when killed by a signal).
  int wait() {
    closeInput();
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  /// True while the peer has not ended.
  bool running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int toPeer_ = -1;
  int fromPeer_ = -1;
};

/// Runs the peer to its end; its exit status.
inline int runPeer(const std::vector<std::string>& args) {
  PeerProcess p(args);
  return p.wait();
}

}  // namespace zatrax::test
