#pragma once
// The scripted library: answers every call that asks the user from a queue of
// prepared steps (JSON, the format of docs/scripting.md) and records every call.
// The test suite and zatrax-script use it.
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "ui/library.h"

namespace zatrax::ui {

/// A step that does not fit the call the program makes (message in UTF-8).
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptedLibrary : public Library {
 public:
  ScriptedLibrary() = default;
  explicit ScriptedLibrary(const nlohmann::ordered_json& steps) { add(steps); }

  /// Adds one step, or every step of an array, to the end of the queue.
  void add(const nlohmann::ordered_json& steps);
  bool hasSteps() const { return !steps_.empty(); }
  const nlohmann::ordered_json& peek() const { return steps_.front(); }
  nlohmann::ordered_json take();
  /// A step {"wait": seconds} at the front: waits that long (keeping whatever routine is
  /// open, with its tables), records it and drops the step; false when the front is
  /// another step. take() runs the waits before the step it returns.
  bool waitIfAsked();
  /// A step {"ifAsked": {"CALL": answer}} at the front answers CALL when the program asks
  /// it next, and is dropped unused when anything else comes (a script that runs among
  /// other workstations cannot tell whether it will be refused). Drops such a step;
  /// false when the front is another step.
  bool dropUnasked();
  std::size_t stepsLeft() const { return steps_.size(); }

  /// Every call so far, in order (one JSON object each).
  const nlohmann::ordered_json& transcript() const { return transcript_; }
  /// The recorded calls with this name.
  std::vector<nlohmann::ordered_json> calls(const std::string& name) const;
  void clearTranscript() { transcript_ = nlohmann::ordered_json::array(); }
  /// The spreadsheets the viewer calls took, in order (a viewer without one adds none).
  const std::vector<std::shared_ptr<const sheet::Sheet>>& sheets() const { return sheets_; }
  /// Called with every record as it is made (the runner prints it).
  std::function<void(const nlohmann::ordered_json&)> onRecord;

  std::pair<int, int> screen{1920, 1080};

  void STARTLOGO() override;
  void MADEMAINWIN(const Text& title, std::uint32_t background) override;
  void MAKEMENU(const std::vector<Menu>& menus, const FileMenuHooks& hooks) override;
  std::pair<int, int> desktopSize() override;
  void TONE(int hz, int eighteenths) override;
  void ERRORBOX(const Lines& lines) override;
  void WIND_(const Text& text) override;
  void WIND_T(const Lines& lines) override;
  void MADEINFORM(const Lines& lines) override;
  void WARNING() override;
  void KEY() override;
  int ALERTBOX(const Text& title, const Lines& lines, const std::vector<Text>& buttons) override;
  /// Recorded and answered as an ALERTBOX titled "Ошибка", with "icon": "error".
  int ERRORCHOICE(const Lines& lines, const std::vector<Text>& buttons) override;
  /// With a check, a refused answer is recorded with "refused" (field and message) and
  /// the next XGET answer of the queue is the user's correction.
  std::optional<std::vector<Text>> XGET(const Text& title, const Text& subtitle,
                                        const std::vector<FormField>& fields,
                                        const FormCheck& check = {}) override;
  std::optional<Text> MGET(const Text& prompt, const Text& value, const Text& picture) override;
  int SMENU(const Lines& list, const Text& title, int start, const Text& header = {}) override;
  std::vector<int> XMENU(const Lines& list, const Text& title, const Text& subject = {}) override;
  int GOD() override;
  int MES() override;
  void PROCESS(const Text& text) override;
  void PROCESS_OFF() override;
  void BUTMENU(const std::vector<Button>& buttons, const Text& title) override;
  void MBROW(platform::Table& table, const BrowseSpec& spec) override;
  void TXTVIEW(const std::filesystem::path& file) override;
  void TEXTEDIT(const std::filesystem::path& file, const Text& title) override;
  void EDITOR(const std::filesystem::path& file) override;
  void CHARTVIEW(const Chart& chart) override;
  std::optional<FolderAnswer> CHOOSEFOLDER(const FolderQuestion& question) override;
  bool TESTANDSHOWARCHIVE(const std::filesystem::path& zip, const std::vector<ArchiveEntry>& entries) override;
  /// An Open dialog is recorded with "mode": "open".
  std::optional<std::filesystem::path> GETFILENAME(const std::filesystem::path& path, const Text& title,
                                                   FileDialog mode = FileDialog::Save) override;
  bool WINAPIOPEN(const std::filesystem::path& path) override;
  bool HELPVIEW(const std::filesystem::path& file, const std::string& section) override;
  void WHOLIST(const Text& title, const Text& header, const std::function<Lines()>& rows) override;
  void LONGLIST(const LongListSpec& spec) override;

 private:
  int alert(const Text& title, const Lines& lines, const std::vector<Text>& buttons, bool error);
  class BrowseSteps;
  void record(nlohmann::ordered_json call);
  /// Takes the next step, which must be an object whose one key is `name`; returns its value.
  nlohmann::ordered_json answer(const std::string& name, const nlohmann::ordered_json& call);
  void viewer(const std::string& name, const std::filesystem::path& file, nlohmann::ordered_json call);

  std::deque<nlohmann::ordered_json> steps_;
  std::vector<std::shared_ptr<const sheet::Sheet>> sheets_;
  nlohmann::ordered_json transcript_ = nlohmann::ordered_json::array();
};

/// CP866 texts as a JSON array of UTF-8 strings.
nlohmann::ordered_json utf8List(const Lines& lines);
/// CP866 to a UTF-8 JSON string.
nlohmann::ordered_json utf8(const Text& text);

}  // namespace zatrax::ui
