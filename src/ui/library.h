#pragma once
// The user-interface library contract: every call through which the program shows
// something or asks the user. Two implementations exist: the Qt one (mossui) and the
// scripted one (ScriptedLibrary), which answers from a queue and records every call.
//
// All texts are CP866 (platform::Text). Calls that ask the user return what the user
// chose; cancelling is an ordinary answer (0, nullopt, an empty list).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp866.h"
#include "platform/dbf_error.h"
#include "platform/dbf_table.h"
#include "sheet/sheet.h"
#include "ui/chart.h"

namespace zatrax::ui {

using platform::Text;
using Lines = std::vector<Text>;

/// One field of an XGET form: label, value shown (and edited) and picture
/// ("9999", "99", "999999" digits only, "X" or empty for free text, "*..." for text
/// typed without being shown, a password).
struct FormField {
  Text label;
  Text value;
  Text picture;
  /// Values to pick from (the field still takes what is typed); none: a plain field.
  std::vector<Text> choices = {};
};

/// Why a form's values cannot be taken: the field to correct (0-based) and the message
/// that names it.
struct FormRefusal {
  int field = 0;
  Text message;
};
/// Checks a form's values when the user confirms; a refusal keeps the form open with
/// the values typed, shows the message and puts the cursor in the field.
using FormCheck = std::function<std::optional<FormRefusal>(const std::vector<Text>&)>;

/// A button of a BUTMENU; pressing it runs the action, the menu stays open.
struct Button {
  Text text;
  std::function<void()> action;
};

struct MenuItem {
  Text text;  ///< stored with its padding blanks
  std::function<void()> action;
  bool enabled = true;  ///< false: shown as unavailable (the user's role on a server does not allow it)
};

struct Menu {
  Text title;
  std::vector<MenuItem> items;
};

/// The library's own "Файл" menu commands, supplied by the program.
struct FileMenuHooks {
  std::function<void()> news;       ///< "Сведения об изменениях" (NEWSPROGRAMM)
  std::function<void()> help;       ///< SALHLP
  std::function<void()> backup;     ///< CREATEZIP
  std::function<void()> who;        ///< KTO, in "Утилиты"
  std::function<void()> server;     ///< D_NA_SERVER, the last item of "Утилиты"
  /// Whether the user may make and restore backup copies (on a server, the chief
  /// accountant's right): otherwise "Архивация данных" shows as unavailable.
  bool backupAllowed = true;
};

class Browse;

/// A column of MBROW: header, field, optional edit action (then the cell changes only
/// through it), direct-editing flag, display width in characters.
struct BrowseColumn {
  Text header;
  std::string field;
  std::function<void(Browse&)> edit;
  bool directEdit = true;
  int width = 10;
  /// Checks a typed value before it is written to the current record: the message
  /// refusing it, or nothing.
  std::function<std::optional<Text>(platform::Table&, const Text& typed)> check = {};
  /// The list the browse's filter form offers for this column (the one its action
  /// chooses from); every entry begins with the code as the field stores it.
  Lines choices = {};
  /// How many leading characters of a list entry are its code (0: the whole entry).
  int codeWidth = 0;
};

/// An additional command of the browse (text shown, routine run on the current row).
struct BrowseCommand {
  Text text;
  std::string name;  ///< the routine's name, e.g. "AaddEndRec"
  std::function<void(Browse&)> action;
};

/// Everything MBROW needs; the browse works on `table` (the current work area).
struct BrowseSpec {
  Text title;
  std::vector<BrowseColumn> columns;
  /// Information panel under the rows: its text for the current row (CR LF between
  /// lines), its height in lines and its font ("12.Courier").
  std::function<Text()> panel;
  int panelLines = 0;
  std::string panelFont;
  int frozenColumns = 0;
  std::vector<BrowseCommand> commands;
  /// The deletion routine; when absent the library deletes the row after asking and
  /// packs the table. Returns false when no record remains to show.
  std::function<bool(Browse&)> deleteRow;
  Text hint;              ///< a hint line shown under the title (may be empty)
  /// What the search line says it finds ("код, наименование, сумма"); empty: the
  /// column headers (ui::searchHint).
  Text search;
  bool readOnly = false;  ///< no editing, adding or deleting at all
  bool allowAppend = true;
  /// Before the user edits the current record (a value typed, a list opened, a
  /// deletion): the refusal to show, or nothing when it may be edited. Records held
  /// one by one on a server are taken here.
  std::function<std::optional<Text>(Browse&)> editing;
  /// The cursor left the record it stood on, or the browse closes.
  std::function<void(Browse&)> rowLeft;
};

/// The running browse window, as seen by column actions, commands and the deletion routine.
class Browse {
 public:
  virtual ~Browse() = default;
  virtual platform::Table& table() = 0;
  /// REFRESHALL: redraws every row (after a routine changed the table).
  virtual void refreshAll() = 0;
  /// NORECNOFORFILTR: false when the browse has no record left to show.
  virtual bool hasRecords() = 0;
};

/// A command of a long list: its text, its key as the user presses it ("Ctrl+Z"), its
/// name for the runner, and what it does with the current row (0-based). It gives the row
/// the cursor goes to afterwards when rows came in above it (the same entry stays under
/// the cursor); nullopt leaves the cursor on its row number.
struct ListCommand {
  Text text;
  std::string key;
  std::string name;
  std::function<std::optional<std::size_t>(std::size_t row)> action;
};

/// A list too long to read whole ("Журнал изменений"): its rows are asked for as they come
/// into view, and `count` and `status` again after every command.
struct LongListSpec {
  Text title;
  Text header;  ///< the columns' heading, in the list's font
  std::function<std::size_t()> count;
  std::function<Text(std::size_t row)> row;
  std::function<Text()> status;
  /// Enter on a row (none when the list is empty).
  std::function<void(std::size_t row)> open;
  std::vector<ListCommand> commands;
};

/// An entry of a ZIP archive as TESTANDSHOWARCHIVE shows it.
struct ArchiveEntry {
  std::string name;   ///< as stored (UTF-8 or ASCII)
  std::uint64_t size = 0;
  std::string modified;  ///< "DD.MM.YYYY HH:MM:SS"
};

/// The question "Папка программы" asked at start when the program was not started in a
/// program folder.
struct FolderQuestion {
  std::filesystem::path last;      ///< the folder used last; empty when none is remembered
  std::filesystem::path proposed;  ///< the place proposed for a new program folder
};

/// Which of the three offers the user took.
enum class FolderChoice { Last, Existing, New };

struct FolderAnswer {
  FolderChoice choice = FolderChoice::Last;
  std::filesystem::path folder;  ///< the folder named (for Last: the last folder)
};

/// The library's wait window (PROCESS) and viewer calls take CP866; the viewer reads
/// the file as CP866 and prints it with the print settings SPRINT.
class Library {
 public:
  virtual ~Library() = default;

  // --- life
  virtual void STARTLOGO() = 0;
  /// Creates and shows the main window (title, background colour as 0xRRGGBB).
  virtual void MADEMAINWIN(const Text& title, std::uint32_t background) = 0;
  /// Runs the menu bar (with the library's own "Файл" menu) until the user quits.
  virtual void MAKEMENU(const std::vector<Menu>& menus, const FileMenuHooks& hooks) = 0;
  /// Desktop size in pixels.
  virtual std::pair<int, int> desktopSize() = 0;
  /// A tone of `hz` for `eighteenths` eighteenths of a second (or the platform's beep).
  virtual void TONE(int hz, int eighteenths) = 0;

  // --- messages
  virtual void ERRORBOX(const Lines& lines) = 0;
  virtual void WIND_(const Text& text) = 0;
  virtual void WIND_T(const Lines& lines) = 0;
  virtual void MADEINFORM(const Lines& lines) = 0;
  virtual void WARNING() = 0;
  /// Waits for one key press (after a message window).
  virtual void KEY() = 0;
  /// Returns the number of the pressed button (1-based), 0 when closed.
  virtual int ALERTBOX(const Text& title, const Lines& lines, const std::vector<Text>& buttons) = 0;
  /// An error that offers a way on (its buttons): the error box's title and icon, the
  /// number of the pressed button as ALERTBOX gives it.
  virtual int ERRORCHOICE(const Lines& lines, const std::vector<Text>& buttons) {
    return ALERTBOX(platform::ru("Ошибка"), lines, buttons);
  }

  // --- input
  /// The edited values in field order, or nullopt when cancelled. With `check`, only
  /// values it accepts come back.
  virtual std::optional<std::vector<Text>> XGET(const Text& title, const Text& subtitle,
                                                const std::vector<FormField>& fields,
                                                const FormCheck& check = {}) = 0;
  virtual std::optional<Text> MGET(const Text& prompt, const Text& value, const Text& picture) = 0;
  /// A position 1..n, 0 when cancelled; `start` preselects (0: the library's default).
  /// `header`, when given, heads the list's columns, in the list's font.
  virtual int SMENU(const Lines& list, const Text& title, int start, const Text& header = {}) = 0;
  /// The chosen positions (1-based, ascending), empty when cancelled. `subject`, when
  /// given, says under the title what the list lists ("Выбор учреждений").
  virtual std::vector<int> XMENU(const Lines& list, const Text& title, const Text& subject = {}) = 0;
  virtual int GOD() = 0;
  virtual int MES() = 0;
  /// Shows the wait window with `text`; PROCESS_OFF hides it.
  virtual void PROCESS(const Text& text) = 0;
  virtual void PROCESS_OFF() = 0;
  /// A menu of buttons; returns when the user closes it.
  virtual void BUTMENU(const std::vector<Button>& buttons, const Text& title) = 0;

  // --- browse
  virtual void MBROW(platform::Table& table, const BrowseSpec& spec) = 0;

  // --- text viewers (the file is CP866 text; "<<EJECT>>" breaks a page)
  virtual void TXTVIEW(const std::filesystem::path& file) = 0;
  virtual void TEXTEDIT(const std::filesystem::path& file, const Text& title) = 0;
  virtual void EDITOR(const std::filesystem::path& file) = 0;

  /// Hands the spreadsheet of the report about to be shown to the NEXT viewer call
  /// (TXTVIEW, TEXTEDIT or EDITOR), which offers it as "В Excel" (the scripted library:
  /// the step {"XLSX": path}). That call takes it, so a later viewer offers none;
  /// nullptr withdraws a sheet not yet taken.
  void attachSheet(std::shared_ptr<const sheet::Sheet> s) { sheet_ = std::move(s); }

  /// What the program adds to a change a browse could not make: the journal's way out
  /// (set it aside and start a new one) where a routine's refusal would offer it. The
  /// program sets it while it keeps a journal; `tell` returns false for a refusal it
  /// leaves to the plain message.
  void setRefusalTeller(std::function<bool(const platform::DbfError&)> tell) { refusalTeller_ = std::move(tell); }
  /// Tells a browse's refused change: the program's way, else the message alone.
  void tellRefused(const platform::DbfError& e) {
    if (!refusalTeller_ || !refusalTeller_(e)) ERRORBOX({Text(e.what())});
  }

  // --- chart window
  /// Shows the chart with the table under it until the user closes the window.
  virtual void CHARTVIEW(const Chart& chart) = 0;

  // --- files
  /// "Папка программы": the last folder, another existing program folder or a new one;
  /// nullopt when the user leaves (the program then ends).
  virtual std::optional<FolderAnswer> CHOOSEFOLDER(const FolderQuestion& question) = 0;
  /// Shows the entries of an archive; true when the user goes on.
  virtual bool TESTANDSHOWARCHIVE(const std::filesystem::path& zip,
                                  const std::vector<ArchiveEntry>& entries) = 0;
  /// A file dialog starting at `path`, for saving or (Open) choosing an existing file;
  /// nullopt when cancelled.
  enum class FileDialog { Save, Open };
  virtual std::optional<std::filesystem::path> GETFILENAME(const std::filesystem::path& path, const Text& title,
                                                           FileDialog mode = FileDialog::Save) = 0;
  /// Opens the file with the desktop's associated application; false when that failed.
  virtual bool WINAPIOPEN(const std::filesystem::path& path) = 0;

  // --- running copies
  /// "Кто работает": the lines `rows` gives, under `header`, in the list's font; asked
  /// again every few seconds and on F5, until the user closes the window.
  virtual void WHOLIST(const Text& title, const Text& header, const std::function<Lines()>& rows) = 0;

  /// A long list (LongListSpec) until the user closes it with Esc.
  virtual void LONGLIST(const LongListSpec& spec) = 0;

  // --- help
  /// Shows a help file (a single-file web archive, or an HTML file) in the library's
  /// help window and returns when the user closes it. `section` names the anchor of
  /// the part to open at ("vvod-fact"); empty, or an anchor the file lacks, opens at
  /// its beginning. False when the file holds no page to show; nothing is shown then.
  virtual bool HELPVIEW(const std::filesystem::path& file, const std::string& section) = 0;

 protected:
  /// The viewer calls take the attached sheet (nullptr when none).
  std::shared_ptr<const sheet::Sheet> takeSheet() { return std::exchange(sheet_, nullptr); }

 private:
  std::shared_ptr<const sheet::Sheet> sheet_;
  std::function<bool(const platform::DbfError&)> refusalTeller_;
};

}  // namespace zatrax::ui
