/*
 * Declares the object through which the program's calls become windows on the screen. The main
 * window, the start logo and the wait window outlast a single call and are owned here, while a
 * dialog lives only inside the method that shows it. A dialog call blocks and returns once the
 * user is done, so the program can be written as a plain sequence of questions and answers.
 * setSettings should come before the calls that show the version or print, since they read the
 * settings at that moment.
 */
#pragma once
// The library contract in Qt widgets: what the real program shows. Keyboard-first and
// Russian throughout; every dialog is modal and belongs to the window in front.
#include <memory>

#include "mossui/focus/focus_return.h"
#include "ui/library.h"
#include "ui/settings.h"

namespace zatrax::mossui {

class HelpKey;
class MainWindow;
class StartLogo;
class WaitWindow;

class QtLibrary : public ui::Library {
 public:
  using Text = platform::Text;

  QtLibrary();
  // Defined in the source file, where the classes held by the unique_ptr members are complete;
  // here they are only declared.
  ~QtLibrary() override;

  /// The settings the library reads (SPRINT for printing, the version for the logo).
  void setSettings(const ui::Settings* settings) { settings_ = settings; }
  /// The main window once MADEMAINWIN made it (nullptr before).
  MainWindow* mainWindow() const { return main_.get(); }

  void STARTLOGO() override;
  void MADEMAINWIN(const Text& title, std::uint32_t background) override;
  // Blocks until the main window is closed.
  void MAKEMENU(const std::vector<ui::Menu>& menus, const ui::FileMenuHooks& hooks) override;
  std::pair<int, int> desktopSize() override;
  void TONE(int hz, int eighteenths) override;

  void ERRORBOX(const ui::Lines& lines) override;
  void WIND_(const Text& text) override;
  void WIND_T(const ui::Lines& lines) override;
  void MADEINFORM(const ui::Lines& lines) override;
  void WARNING() override;
  void KEY() override;
  int ALERTBOX(const Text& title, const ui::Lines& lines, const std::vector<Text>& buttons) override;
  int ERRORCHOICE(const ui::Lines& lines, const std::vector<Text>& buttons) override;

  std::optional<std::vector<Text>> XGET(const Text& title, const Text& subtitle,
                                        const std::vector<ui::FormField>& fields,
                                        const ui::FormCheck& check = {}) override;
  // Asks for one value; nullopt when the form gives none.
  std::optional<Text> MGET(const Text& prompt, const Text& value, const Text& picture) override;
  int SMENU(const ui::Lines& list, const Text& title, int start, const Text& header = {}) override;
  std::vector<int> XMENU(const ui::Lines& list, const Text& title, const Text& subject = {}) override;
  int GOD() override;
  int MES() override;
  void PROCESS(const Text& text) override;
  void PROCESS_OFF() override;
  void BUTMENU(const std::vector<ui::Button>& buttons, const Text& title) override;

  void MBROW(platform::Table& table, const ui::BrowseSpec& spec) override;

  void TXTVIEW(const std::filesystem::path& file) override;
  void TEXTEDIT(const std::filesystem::path& file, const Text& title) override;
  void EDITOR(const std::filesystem::path& file) override;
  void CHARTVIEW(const ui::Chart& chart) override;

  std::optional<ui::FolderAnswer> CHOOSEFOLDER(const ui::FolderQuestion& question) override;
  bool TESTANDSHOWARCHIVE(const std::filesystem::path& zip, const std::vector<ui::ArchiveEntry>& entries) override;
  std::optional<std::filesystem::path> GETFILENAME(const std::filesystem::path& path, const Text& title,
                                                   FileDialog mode = FileDialog::Save) override;
  bool WINAPIOPEN(const std::filesystem::path& path) override;
  bool HELPVIEW(const std::filesystem::path& file, const std::string& section) override;
  void WHOLIST(const Text& title, const Text& header, const std::function<ui::Lines()>& rows) override;
  void LONGLIST(const ui::LongListSpec& spec) override;

 private:
  // The common path of TXTVIEW, TEXTEDIT and EDITOR; `editable` chooses the viewer's mode.
  void view(const std::filesystem::path& file, const Text& title, bool editable);
  void closeLogo();
  // The result must be kept in a variable for as long as the dialog runs; dropped at once, it
  // would end before the dialog opens.
  [[nodiscard]] FocusReturn beforeDialog();

  // Not owned and possibly null, so it has to outlive its use here, and code that reads it
  // directly checks it first.
  const ui::Settings* settings_ = nullptr;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<StartLogo> logo_;
  // Made by the first PROCESS, afterwards only hidden and shown.
  std::unique_ptr<WaitWindow> wait_;
  // Set only while MAKEMENU waits for the main window to close.
  std::unique_ptr<HelpKey> helpKey_;
};

}  // namespace zatrax::mossui
