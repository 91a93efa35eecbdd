/*
 * Talks to the controlling terminal itself, so that a prompt works even with standard input or
 * output redirected.
 */
#include "platform/terminal_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace zatrax::platform {

std::optional<std::string> readHiddenLine(const std::string& prompt) {
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (!tty) return std::nullopt;
  const int fd = fileno(tty);
  termios was{};
  const bool canHide = tcgetattr(fd, &was) == 0;
  if (canHide) {
    termios hidden = was;
    hidden.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // TCSAFLUSH also drops input typed but not yet read, so the line starts after the prompt.
    tcsetattr(fd, TCSAFLUSH, &hidden);
  }
  std::fputs(prompt.c_str(), tty);
  std::fflush(tty);
  std::string line;
  // End of input ends the line as Enter does, so the result may be an empty string.
  for (int ch; (ch = std::fgetc(tty)) != EOF && ch != '\n';) line += static_cast<char>(ch);
  if (canHide) tcsetattr(fd, TCSAFLUSH, &was);
  std::fputs("\n", tty);
  std::fclose(tty);
  return line;
}

}  // namespace zatrax::platform
