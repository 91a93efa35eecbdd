/*
 * Plays the user's side of the program from a queue of JSON steps and keeps a transcript of the
 * calls. add() fills the queue; a call that needs an answer builds its entry, gets the value
 * through answer(), checks it and passes the entry to record(). Windows that stay open, MBROW and
 * LONGLIST, take steps in a loop until one closes them, and whatever a step runs draws on the same
 * queue. Steps must therefore stand in the order in which the program asks. A step that does not
 * fit ends the run with a ScriptError.
 */
#include "ui/scripted_library.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/file_names.h"
#include "platform/path_text.h"
#include "platform/web_archive.h"
#include "sheet/xlsx_writer.h"
#include "ui/browse_rows.h"
#include "ui/browse_rules.h"
#include "ui/row_filter.h"
#include "ui/search_hint.h"

using json = nlohmann::ordered_json;
using namespace zatrax::platform;

namespace zatrax::ui {

// The program's texts are CP866, while nlohmann::json throws when it dumps a string that is not
// valid UTF-8, so a text is converted before it enters an entry.
json utf8(const Text& text) { return fromCp866(text); }

json utf8List(const Lines& lines) {
  json a = json::array();
  for (const auto& l : lines) a.push_back(fromCp866(l));
  return a;
}

namespace {

std::string describe(const json& step) { return step.dump(); }
// A list step records at most this many rows: enough to check, never the whole journal.
constexpr std::size_t kListRowsRecorded = 100;

// Lets a script write plain JSON values where the program wants text: 5 gives "5", true gives "T".
// A fraction is written as JSON prints it, so 12.50 arrives as "12.5"; a script that needs the
// last zero must give a string. Null, lists and objects throw.
Text textOf(const json& v) {
  if (v.is_string()) return toCp866(v.get<std::string>());
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) return v.dump();
  if (v.is_boolean()) return v.get<bool>() ? "T" : "F";
  throw ScriptError("ожидался текст, а в сценарии " + v.dump());
}

// A fraction is refused even when it is whole, such as 3.0, and so is "3" in quotes. The range is
// left to the caller, which knows what it offered.
int intOf(const json& v, const std::string& what) {
  if (v.is_number_integer()) return v.get<int>();
  throw ScriptError("ответ " + what + " должен быть целым числом, а в сценарии " + v.dump());
}

// The running browse as the scripted steps see it.
class ScriptedBrowse : public Browse {
 public:
  ScriptedBrowse(Table& t, const BrowseSpec& spec) : table_(t), rows_(t, spec) {}
  Table& table() override { return table_; }
  // Nothing is drawn here, so there is nothing to repaint; the rows are brought up to date by
  // change() and hasRecords().
  void refreshAll() override {}
  // Under a filter: a record of the filter left to show.
  bool hasRecords() override {
    // The routine that asks may be running inside change() and have altered the table already, so
    // the rows catch up before they are counted.
    rows_.afterChange();
    return rows_.rowCount() > 0;
  }
  BrowseRows& rows() { return rows_; }
  /// Runs a routine that may change the table; the rows shown follow it.
  template <class F>
  void change(F&& f) {
    rows_.beforeChange();
    try {
      f();
    } catch (...) {
      // A throw must not leave beforeChange() without its afterChange(). The exception then goes
      // on to the step, where set() turns a DbfError into a refusal.
      rows_.afterChange();
      throw;
    }
    rows_.afterChange();
    rows_.keepCurrentShown();
  }

 private:
  Table& table_;
  BrowseRows rows_;
};

// Past the end there is no current record, so the place after the last one is given: 11 in a table
// of ten. The find steps start from it.
std::uint32_t currentRecord(const Table& t) { return t.eof() ? t.recCount() + 1 : t.recNo(); }

// Reads the conditions of a filter step: {"field": "SUM", "from": 10, "to": 20} gives one line
// with the texts "10" and "20". Leaving out "value" sets no code, while "value": "" asks for the
// rows with a blank one.
std::vector<ConditionInput> conditionsOf(const json& list) {
  if (!list.is_array()) throw ScriptError("filter: ожидался список условий, а в сценарии " + list.dump());
  std::vector<ConditionInput> out;
  for (const auto& c : list) {
    if (!c.is_object() || !c.contains("field") || !c.at("field").is_string())
      throw ScriptError("filter: условие без поля \"field\": " + c.dump());
    ConditionInput in;
    in.field = c.at("field").get<std::string>();
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& key = it.key();
      const json& value = it.value();
      if (key == "field") continue;
      if (key == "value") {
        in.value = textOf(value);
        continue;
      }
      // The three plain texts share one way in; "value" was handled above because it is optional.
      // A misspelt key throws, as skipping it would quietly widen the filter.
      Text* slot = key == "contains" ? &in.contains : key == "from" ? &in.from : key == "to" ? &in.to : nullptr;
      if (!slot) throw ScriptError("filter: неизвестный ключ условия " + key);
      *slot = textOf(value);
    }
    out.push_back(std::move(in));
  }
  return out;
}

}  // namespace

// A list is queued step by step behind what is already there, and anything else as a single step,
// so a script can be handed over in portions.
void ScriptedLibrary::add(const json& steps) {
  if (steps.is_array())
    for (const auto& s : steps) steps_.push_back(s);
  else
    steps_.push_back(steps);
}

// Carries out a wait step at the head of the queue and tells whether there was one, so that
// callers can loop until something else comes up.
bool ScriptedLibrary::waitIfAsked() {
  if (steps_.empty() || !steps_.front().is_object() || !steps_.front().contains("wait")) return false;
  const json& w = steps_.front().at("wait");
  if (!w.is_number() || w.get<double>() < 0 || w.get<double>() > 3600)
    throw ScriptError("шаг wait: нужно число секунд от 0 до 3600");
  // Copied out first, because w refers into the step that pop_front() destroys.
  const double seconds = w.get<double>();
  steps_.pop_front();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  record({{"call", "wait"}, {"seconds", seconds}});
  return true;
}

// Drops an ifAsked step at the head of the queue, whichever call it was meant for. answer()
// therefore compares the name before it comes here.
bool ScriptedLibrary::dropUnasked() {
  if (steps_.empty() || !steps_.front().is_object() || !steps_.front().contains("ifAsked")) return false;
  const json& inner = steps_.front().at("ifAsked");
  if (!inner.is_object() || inner.size() != 1) throw ScriptError("шаг ifAsked: нужен один вызов и его ответ");
  steps_.pop_front();
  return true;
}

json ScriptedLibrary::take() {
  // Each turn removes one step, so a run of waits and unasked answers is used up and the loop ends
  // at the first step of another kind, or at an empty queue.
  while (waitIfAsked() || dropUnasked()) {
  }
  if (steps_.empty()) throw ScriptError("сценарий закончился");
  json s = std::move(steps_.front());
  steps_.pop_front();
  return s;
}

// Finds entries by the name they were recorded under, which is not always the method's:
// ERRORCHOICE is under ALERTBOX, PROCESS_OFF under PROCESS, and the steps inside a browse under
// "browse".
std::vector<json> ScriptedLibrary::calls(const std::string& name) const {
  std::vector<json> out;
  for (const auto& c : transcript_)
    if (c.value("call", "") == name) out.push_back(c);
  return out;
}

void ScriptedLibrary::record(json call) {
  // The listener is called before the entry is moved into the transcript; afterwards call would be
  // empty.
  if (onRecord) onRecord(call);
  transcript_.push_back(std::move(call));
}

// Finds the script's answer to one call. Waits are carried out, and ifAsked steps for other calls
// are dropped on the way: with {"ifAsked": {"KEY": 1}} and {"SMENU": 2} queued, a call of SMENU
// skips the first and gets 2. The first ordinary step must carry the name of the call and nothing
// else.
json ScriptedLibrary::answer(const std::string& name, const json& call) {
  for (;;) {
    if (waitIfAsked()) continue;
    if (steps_.empty() || !steps_.front().is_object() || !steps_.front().contains("ifAsked")) break;
    const json& inner = steps_.front().at("ifAsked");
    if (inner.is_object() && inner.size() == 1 && inner.contains(name)) {
      // Copied before the pop, as inner is part of the step being removed.
      json value = inner.at(name);
      steps_.pop_front();
      return value;
    }
    dropUnasked();
  }
  if (steps_.empty())
    throw ScriptError("программа вызывает " + name + " " + call.dump() + ", а сценарий закончился");
  const json& step = steps_.front();
  // The step stays in the queue when it does not fit; the message shows it together with the call
  // that met it.
  if (!step.is_object() || step.size() != 1 || !step.contains(name))
    throw ScriptError("шаг " + describe(step) + " не подходит к вызову " + name + " " + call.dump());
  json value = step.at(name);
  steps_.pop_front();
  return value;
}

void ScriptedLibrary::STARTLOGO() { record({{"call", "STARTLOGO"}}); }

void ScriptedLibrary::MADEMAINWIN(const Text& title, std::uint32_t background) {
  record({{"call", "MADEMAINWIN"}, {"title", utf8(title)}, {"background", background}});
}

void ScriptedLibrary::MAKEMENU(const std::vector<Menu>& menus, const FileMenuHooks&) {
  json m = json::array();
  for (const auto& menu : menus) {
    json items = json::array();
    // An enabled item is recorded as its bare text and a disabled one as an object with "enabled":
    // false, so the two can be told apart in the transcript.
    for (const auto& i : menu.items)
      items.push_back(i.enabled ? json(fromCp866(i.text)) : json{{"text", fromCp866(i.text)}, {"enabled", false}});
    m.push_back({{"title", utf8(menu.title)}, {"items", items}});
  }
  record({{"call", "MAKEMENU"}, {"menus", m}});
}

// Answered from the screen member, without using up a step.
std::pair<int, int> ScriptedLibrary::desktopSize() {
  record({{"call", "desktopSize"}, {"answer", {screen.first, screen.second}}});
  return screen;
}

void ScriptedLibrary::TONE(int hz, int eighteenths) {
  record({{"call", "TONE"}, {"hz", hz}, {"duration", eighteenths}});
}

void ScriptedLibrary::ERRORBOX(const Lines& lines) { record({{"call", "ERRORBOX"}, {"lines", utf8List(lines)}}); }
void ScriptedLibrary::WIND_(const Text& text) { record({{"call", "WIND_"}, {"text", utf8(text)}}); }
void ScriptedLibrary::WIND_T(const Lines& lines) { record({{"call", "WIND_T"}, {"lines", utf8List(lines)}}); }
void ScriptedLibrary::MADEINFORM(const Lines& lines) {
  record({{"call", "MADEINFORM"}, {"lines", utf8List(lines)}});
}
void ScriptedLibrary::WARNING() { record({{"call", "WARNING"}}); }

// The answer is recorded but not looked at, so {"KEY": null} will do; a step must be there all the
// same.
void ScriptedLibrary::KEY() {
  json call = {{"call", "KEY"}};
  call["answer"] = answer("KEY", call);
  record(call);
}

int ScriptedLibrary::ERRORCHOICE(const Lines& lines, const std::vector<Text>& buttons) {
  return alert(ru("Ошибка"), lines, buttons, true);
}

int ScriptedLibrary::ALERTBOX(const Text& title, const Lines& lines, const std::vector<Text>& buttons) {
  return alert(title, lines, buttons, false);
}

// Serves both ALERTBOX and ERRORCHOICE, so a script answers either with {"ALERTBOX": n}; only the
// icon in the entry tells them apart.
int ScriptedLibrary::alert(const Text& title, const Lines& lines, const std::vector<Text>& buttons, bool error) {
  json call = {{"call", "ALERTBOX"}, {"title", utf8(title)}, {"lines", utf8List(lines)}, {"buttons", utf8List(buttons)}};
  if (error) call["icon"] = "error";
  int n = intOf(answer("ALERTBOX", call), "ALERTBOX");
  // Buttons count from 1, and 0 is accepted too: with two buttons 0, 1 and 2 pass and 3 throws.
  if (n < 0 || n > static_cast<int>(buttons.size()))
    throw ScriptError("ALERTBOX: нет кнопки " + std::to_string(n) + " в " + call.dump());
  call["answer"] = n;
  record(call);
  return n;
}

std::optional<std::vector<Text>> ScriptedLibrary::XGET(const Text& title, const Text& subtitle,
                                                       const std::vector<FormField>& fields, const FormCheck& check) {
  // A copy, because a refused form is shown again with the values changed. Each round takes an
  // XGET step of its own and leaves an entry of its own.
  std::vector<FormField> shown = fields;
  for (;;) {
    json f = json::array();
    for (const auto& x : shown) {
      json field = {{"label", utf8(x.label)}, {"value", utf8(x.value)}, {"picture", utf8(x.picture)}};
      for (const auto& c : x.choices) field["choices"].push_back(utf8(c));
      f.push_back(std::move(field));
    }
    json call = {{"call", "XGET"}, {"title", utf8(title)}, {"subtitle", utf8(subtitle)}, {"fields", f}};
    json a = answer("XGET", call);
    call["answer"] = a;
    // What is typed into a hidden field (a password) never reaches the transcript.
    for (std::size_t i = 0; a.is_array() && i < a.size() && i < fields.size(); ++i)
      if (!fields[i].picture.empty() && fields[i].picture.front() == '*' && !a[i].is_null()) call["answer"][i] = "***";
    // Null leaves the form without the check being run.
    if (a.is_null()) {
      record(call);
      return std::nullopt;
    }
    if (!a.is_array() || a.size() > fields.size())
      throw ScriptError("XGET: ожидался список не длиннее " + std::to_string(fields.size()) +
                        " значений, а в сценарии " + a.dump());
    std::vector<Text> values;
    // A value left out or null keeps what the field shows: over "A", "B", "C" the answer ["X",
    // null] gives "X", "B", "C".
    for (std::size_t i = 0; i < shown.size(); ++i)
      values.push_back(i < a.size() && !a[i].is_null() ? textOf(a[i]) : shown[i].value);
    std::optional<FormRefusal> no = check ? check(values) : std::nullopt;
    // The refusal goes into the same entry as the answer that caused it, before the next round
    // begins.
    if (no) call["refused"] = {{"field", no->field}, {"message", utf8(no->message)}};
    record(call);
    // In the next round a field whose picture starts with '*' goes back to its first value, since
    // the typed one would otherwise be recorded as the value shown.
    if (!no) return values;
    // The form stays open with what was typed.
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (shown[i].picture.empty() || shown[i].picture.front() != '*') shown[i].value = values[i];
  }
}

// The picture is only recorded: the answer is not fitted to it, so a script can return text of a
// form the picture would not suggest.
std::optional<Text> ScriptedLibrary::MGET(const Text& prompt, const Text& value, const Text& picture) {
  json call = {{"call", "MGET"}, {"prompt", utf8(prompt)}, {"value", utf8(value)}, {"picture", utf8(picture)}};
  json a = answer("MGET", call);
  call["answer"] = a;
  record(call);
  if (a.is_null()) return std::nullopt;
  return textOf(a);
}

// Rows count from 1 and 0 is accepted as well; for a list of three, 4 throws. The header is
// recorded only when there is one.
int ScriptedLibrary::SMENU(const Lines& list, const Text& title, int start, const Text& header) {
  json call = {{"call", "SMENU"}, {"list", utf8List(list)}, {"title", utf8(title)}, {"start", start}};
  if (!header.empty()) call["header"] = utf8(header);
  int n = intOf(answer("SMENU", call), "SMENU");
  if (n < 0 || n > static_cast<int>(list.size()))
    throw ScriptError("SMENU: нет строки " + std::to_string(n) + " в " + call.dump());
  call["answer"] = n;
  record(call);
  return n;
}

// Takes "all" or a list of row numbers counted from 1. The entry holds the numbers that came out
// of it, so "all" over three rows is recorded as [1, 2, 3].
std::vector<int> ScriptedLibrary::XMENU(const Lines& list, const Text& title, const Text& subject) {
  json call = {{"call", "XMENU"}, {"list", utf8List(list)}, {"title", utf8(title)}};
  if (!subject.empty()) call["subject"] = utf8(subject);
  json a = answer("XMENU", call);
  std::vector<int> chosen;
  if (a.is_string() && a.get<std::string>() == "all") {
    for (int i = 1; i <= static_cast<int>(list.size()); ++i) chosen.push_back(i);
  } else if (a.is_array()) {
    for (const auto& v : a) {
      int n = intOf(v, "XMENU");
      if (n < 1 || n > static_cast<int>(list.size()))
        throw ScriptError("XMENU: нет строки " + std::to_string(n) + " в " + call.dump());
      chosen.push_back(n);
    }
    // The rows come back in list order and once each, however the script names them: [3, 1, 3]
    // gives [1, 3]. An empty list chooses nothing and is accepted.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  } else {
    throw ScriptError("XMENU: ожидался список номеров или \"all\", а в сценарии " + a.dump());
  }
  call["answer"] = chosen;
  record(call);
  return chosen;
}

// Any whole number is passed on; no range is checked here, unlike in MES.
int ScriptedLibrary::GOD() {
  json call = {{"call", "GOD"}};
  int n = intOf(answer("GOD", call), "GOD");
  call["answer"] = n;
  record(call);
  return n;
}

int ScriptedLibrary::MES() {
  json call = {{"call", "MES"}};
  int n = intOf(answer("MES", call), "MES");
  if (n < 0 || n > 12) throw ScriptError("MES: месяц " + std::to_string(n) + " вне 0..12");
  call["answer"] = n;
  record(call);
  return n;
}

void ScriptedLibrary::PROCESS(const Text& text) { record({{"call", "PROCESS"}, {"text", utf8(text)}}); }
// Recorded under PROCESS with false in place of a text, so that calls("PROCESS") gives both kinds
// in their order.
void ScriptedLibrary::PROCESS_OFF() { record({{"call", "PROCESS"}, {"text", false}}); }

// One step holds all the presses of the menu, as numbers from 1 or as button texts, and their
// actions run in that order. The entry is recorded before the first action, so the calls the
// actions make follow it.
void ScriptedLibrary::BUTMENU(const std::vector<Button>& buttons, const Text& title) {
  std::vector<Text> texts;
  for (const auto& b : buttons) texts.push_back(b.text);
  json call = {{"call", "BUTMENU"}, {"title", utf8(title)}, {"buttons", utf8List(texts)}};
  json a = answer("BUTMENU", call);
  if (!a.is_array()) throw ScriptError("BUTMENU: ожидался список кнопок, а в сценарии " + a.dump());
  call["answer"] = a;
  record(call);
  for (const auto& press : a) {
    // One past the last button stands for "not found"; a press that is neither a number nor a text
    // keeps it and throws below.
    std::size_t index = buttons.size();
    if (press.is_number_integer()) {
      // A press of 1 gives index 0. A press of 0 gives -1, which as a size_t is larger than any
      // index and is caught by the same test.
      index = static_cast<std::size_t>(press.get<int>() - 1);
    } else if (press.is_string()) {
      Text wanted = toCp866(press.get<std::string>());
      // Blanks around a button's text do not count. When two buttons have the same text the later
      // one is taken.
      for (std::size_t i = 0; i < buttons.size(); ++i)
        if (trim(buttons[i].text) == trim(wanted)) index = i;
    }
    if (index >= buttons.size()) throw ScriptError("BUTMENU: нет кнопки " + press.dump() + " в " + call.dump());
    if (buttons[index].action) buttons[index].action();
  }
}

// One browse window of a script, a function per kind of step. Each step fills in the
// transcript entry `rec` (the call and its action already there) and records it.
class ScriptedLibrary::BrowseSteps {
 public:
  BrowseSteps(ScriptedLibrary& lib, Table& table, const BrowseSpec& spec)
      : lib_(lib), table_(table), spec_(spec), browse_(table, spec) {}

  /// Runs one step; false when it closed the window.
  bool run(const std::string& action, const json& s, json& rec) {
    if (action == "close") {
      // Recorded ahead of the handlers, so that whatever they record comes after the closing.
      lib_.record(rec);
      // Closing counts as leaving the row, which lets a hold on it go. The rows are tidied only
      // after that.
      if (spec_.rowLeft) spec_.rowLeft(browse_);
      browse_.rows().dropUntouchedFills();
      return false;
    }
    if (action == "goto") goTo(s, rec);
    else if (action == "set") set(s, rec);
    else if (action == "edit") edit(s, rec);
    else if (action == "command") command(s, rec);
    else if (action == "delete") remove(rec);
    else if (action == "append") append(rec);
    else if (action == "panel") panel(rec);
    else if (action == "find" || action == "findnext" || action == "findprev") find(action, s, rec);
    else if (action == "filter") filter(s, rec);
    else if (action == "unfilter") unfilter(rec);
    else if (action == "status") status(rec);
    else throw ScriptError("MBROW: неизвестное действие " + action);
    return true;
  }

 private:
  // Before the current record is edited: a refusal is shown and recorded, and the step
  // does nothing more.
  bool refusedEditing(json& rec) {
    // True means that the entry is already recorded and the step must return at once, or it would
    // be recorded twice. A read-only window does not ask spec_.editing, so no row is held for a
    // change that cannot come.
    if (!spec_.editing || spec_.readOnly) return false;
    std::optional<Text> refusal = spec_.editing(browse_);
    if (!refusal) return false;
    rec["result"] = "refused";
    rec["refused"] = utf8(*refusal);
    lib_.record(rec);
    lib_.ERRORBOX({*refusal});
    return true;
  }

  void leaveRow() {
    if (spec_.rowLeft) spec_.rowLeft(browse_);
  }

  // The row is a record number of the table, not a place among the rows a filter shows.
  void goTo(const json& s, json& rec) {
    int row = intOf(s.at("row"), "goto");
    // The old row is let go before the table moves, while it is still the current one. Going to
    // the record already current leaves its hold alone.
    if (static_cast<std::uint32_t>(row) != table_.recNo()) leaveRow();
    table_.goTo(static_cast<std::uint32_t>(row));
    rec["row"] = row;
    lib_.record(rec);
  }

  void set(const json& s, json& rec) {
    std::string field = s.at("field").get<std::string>();
    Text typed = textOf(s.at("value"));
    rec["field"] = field;
    rec["value"] = utf8(typed);
    if (refusedEditing(rec)) return;
    std::optional<Text> refused;
    std::optional<DbfError> journalRefused;
    try {
      // A refused value comes back as a text, while a write that fails throws. Both end as
      // "refused" in the entry, but they are told to the user in different ways below.
      browse_.change([&] { refused = typeIntoCell(table_, spec_, field, typed); });
    } catch (const DbfError& e) {
      journalRefused = e;
    }
    rec["result"] = refused || journalRefused ? "refused" : "ok";
    // Recorded before the message, so the transcript shows the step and then the box it brought
    // up.
    lib_.record(rec);
    if (refused) lib_.ERRORBOX({*refused});
    if (journalRefused) lib_.tellRefused(*journalRefused);
  }

  void edit(const json& s, json& rec) {
    std::string field = s.at("field").get<std::string>();
    rec["field"] = field;
    if (refusedEditing(rec)) return;
    // Recorded before the column's action runs, because the action may open lists or forms whose
    // entries belong after this one.
    lib_.record(rec);
    const BrowseColumn* col = findColumn(spec_, field);
    if (!col) throw ScriptError("MBROW: нет колонки " + field);
    if (spec_.readOnly) lib_.ERRORBOX({ru("Изменение данных в режиме просмотра невозможно!")});
    else if (col->edit) browse_.change([&] { col->edit(browse_); });
  }

  void command(const json& s, json& rec) {
    std::string name = s.at("name").get<std::string>();
    rec["name"] = name;
    lib_.record(rec);
    const BrowseCommand* found = nullptr;
    // A command is found by its name in any letter case, or by its menu text exactly: "refresh"
    // finds "Refresh". If several match, the last one is taken.
    for (const auto& c : spec_.commands)
      if (upperAscii(c.name) == upperAscii(name) || fromCp866(c.text) == name) found = &c;
    if (!found) throw ScriptError("MBROW: нет команды " + name);
    browse_.change([&] { found->action(browse_); });
  }

  // The row must be free to edit before it can go. A routine's own deleteRow replaces the
  // library's deletion and does not add to it.
  void remove(json& rec) {
    if (refusedEditing(rec)) return;
    lib_.record(rec);
    if (spec_.readOnly) lib_.ERRORBOX({ru("Изменение данных в режиме просмотра невозможно!")});
    else if (spec_.deleteRow) browse_.change([&] { spec_.deleteRow(browse_); });
    else browse_.change([&] { libraryDeleteRow(lib_, browse_); });
  }

  void append(json& rec) {
    // The row is left even if adding is then refused, so a hold on it does not outlast the
    // attempt.
    leaveRow();
    lib_.record(rec);
    if (spec_.readOnly || !spec_.allowAppend) {
      lib_.ERRORBOX({ru("Добавление записей в режиме просмотра невозможно!")});
      return;
    }
    browse_.change([&] {
      // The blank record has to exist before fillNewRow() has a row to fill; both belong to one
      // change, so the rows shown catch up once.
      table_.appendBlank();
      browse_.rows().fillNewRow();
    });
  }

  void panel(json& rec) {
    // A window without a panel gives an empty text, so the entry has the same key either way.
    rec["text"] = spec_.panel ? utf8(spec_.panel()) : json("");
    lib_.record(rec);
  }

  // "find" looks for a new text; "findnext" and "findprev" for the last one again.
  void find(const std::string& action, const json& s, json& rec) {
    if (action == "find") {
      // Kept beyond this step, as findnext and findprev carry no text of their own.
      findText_ = textOf(s.at("text"));
      rec["text"] = utf8(findText_);
    }
    const auto direction = action == "findprev" ? FindDirection::Backward : FindDirection::Forward;
    FindResult found;
    // With nothing to look for, found stays as it was created and the table does not move. The
    // third argument is true only for a new text.
    if (!findText_.empty())
      found = browse_.rows().find(findText_, currentRecord(table_), action == "find", direction);
    // Record 0 means that nothing was found, and the current record stays where it was; the recno
    // below then shows the old place.
    if (found.record != 0) table_.goTo(found.record);
    rec["recno"] = table_.recNo();
    rec["note"] = findText_.empty() ? json("") : utf8(findNote(found, direction));
    lib_.record(rec);
  }

  void filter(const json& s, json& rec) {
    // The conditions are recorded as the script wrote them, before they are read into form lines.
    rec["conditions"] = s.at("conditions");
    auto made = RowFilter::make(table_, spec_, conditionsOf(s.at("conditions")));
    if (auto* refusal = std::get_if<Text>(&made)) {
      rec["refused"] = utf8(*refusal);
    } else {
      // Only here is there a filter. On a refusal the rows shown stay as they were, and the
      // message is kept in the entry without a box being shown.
      RowFilter& filter = std::get<RowFilter>(made);
      // A form with no condition filled in shows every row, as in the window.
      if (filter.empty())
        browse_.rows().showAll();
      else if (auto selection = browse_.rows().select(filter))
        browse_.rows().show(std::move(filter), std::move(*selection));
      // Read after the rows have been changed. If select() gave no selection, the earlier rows are
      // still shown and the status is theirs.
      rec["status"] = utf8(browse_.rows().status());
    }
    rec["recno"] = table_.recNo();
    lib_.record(rec);
  }

  void unfilter(json& rec) {
    browse_.rows().showAll();
    rec["recno"] = table_.recNo();
    lib_.record(rec);
  }

  void status(json& rec) {
    rec["text"] = utf8(browse_.rows().status());
    rec["recno"] = table_.recNo();
    lib_.record(rec);
  }

  // The references are to arguments of MBROW and to the library itself, and the object lives only
  // inside that call.
  ScriptedLibrary& lib_;
  Table& table_;
  const BrowseSpec& spec_;
  ScriptedBrowse browse_;
  Text findText_;  // what the last find step looked for
};

// Records the window as it opens, then runs one step after another until a close. A command run by
// a step may open a second window, which takes steps from the same queue until its own close; only
// then does this loop go on.
void ScriptedLibrary::MBROW(Table& table, const BrowseSpec& spec) {
  json cols = json::array();
  for (const auto& c : spec.columns)
    cols.push_back({{"header", utf8(c.header)}, {"field", c.field}, {"width", c.width},
                    {"action", static_cast<bool>(c.edit)}});
  json commands = json::array();
  for (const auto& c : spec.commands) commands.push_back({{"text", utf8(c.text)}, {"name", c.name}});
  record({{"call", "MBROW"}, {"title", utf8(spec.title)}, {"columns", cols}, {"commands", commands},
          {"hint", utf8(spec.hint)}, {"search", utf8(searchHint(spec))}, {"panelLines", spec.panelLines},
          {"frozen", spec.frozenColumns}, {"readOnly", spec.readOnly}, {"recno", table.recNo()}});
  BrowseSteps steps(*this, table, spec);
  for (;;) {
    // An answer to a call the window did not make (a list that a refusal kept shut) is dropped.
    if (waitIfAsked() || dropUnasked()) continue;
    // Every window a script opens must be closed by it, so running out of steps here is an error
    // and not a silent close.
    if (steps_.empty()) throw ScriptError("сценарий закончился, а окно MBROW не закрыто");
    // Checked while still in the queue, so that the message can show the step; take() removes it
    // only after that.
    const json& step = steps_.front();
    if (!step.is_object() || !step.contains("browse"))
      throw ScriptError("шаг " + describe(step) + " не подходит к окну MBROW \"" + fromCp866(spec.title) + "\"");
    json s = take();
    std::string action = s.at("browse").get<std::string>();
    json rec = {{"call", "browse"}, {"action", action}};
    if (!steps.run(action, s, rec)) return;
  }
}

// Shared by the text windows: puts the whole text of the file into the entry, and saves the
// report's spreadsheet if the next step asks for it. Keys the caller has put into call, such as a
// title, stay in front.
void ScriptedLibrary::viewer(const std::string& name, const std::filesystem::path& file, json call) {
  std::ifstream in(resolveFile(file), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  call["call"] = name;
  // Only the file's name is recorded, so the transcript does not depend on the folder the program
  // works in.
  call["file"] = file.filename().string();
  call["text"] = fromCp866(ss.str());
  // The spreadsheet travels with this call only; {"XLSX": path} saves it as "В Excel" would.
  std::shared_ptr<const sheet::Sheet> sheet = takeSheet();
  if (sheet) sheets_.push_back(sheet);
  std::optional<Text> failure;
  // Waits are carried out first, since one may stand before the optional XLSX step. An ifAsked
  // step is left for the calls that follow.
  while (waitIfAsked()) {
  }
  // The step is optional: any other step at the head of the queue belongs to a later call and is
  // not touched.
  if (!steps_.empty() && steps_.front().is_object() && steps_.front().size() == 1 &&
      steps_.front().contains("XLSX")) {
    json target = take().at("XLSX");
    if (!target.is_string()) throw ScriptError("XLSX: ожидался путь к файлу, а в сценарии " + target.dump());
    if (!sheet) throw ScriptError("шаг {\"XLSX\"}: у отчета " + name + " нет таблицы");
    call["xlsx"] = target;
    // A failed saving comes back as a text. It is held until the viewer's entry is recorded, so
    // the error box follows the call it belongs to.
    failure = sheet::saveXlsx(*sheet, pathFromUtf8(target.get<std::string>()));
  }
  record(call);
  if (failure) ERRORBOX({*failure});
}

void ScriptedLibrary::TXTVIEW(const std::filesystem::path& file) { viewer("TXTVIEW", file, json::object()); }
void ScriptedLibrary::TEXTEDIT(const std::filesystem::path& file, const Text& title) {
  viewer("TEXTEDIT", file, {{"title", utf8(title)}});
}
void ScriptedLibrary::EDITOR(const std::filesystem::path& file) { viewer("EDITOR", file, json::object()); }

namespace {

// Amounts as exact decimal text ("1234.50"), blanks as null.
json cellJson(const std::optional<Money>& m) { return m ? json(formatMoney(*m)) : json(nullptr); }

json rowJson(const ChartRow& r) {
  json cells = json::array();
  for (const auto& c : r.cells) cells.push_back(cellJson(c));
  return {{"label", utf8(r.label)}, {"cells", cells}, {"marked", r.marked}};
}

}  // namespace

// Records the chart with its table, the amounts as decimal text so that no digit is lost in a
// floating-point number. A step {"CHARTVIEW": {"spreadsheet": "path"}} may follow and has the
// spreadsheet written to that path.
void ScriptedLibrary::CHARTVIEW(const Chart& chart) {
  json months = json::array();
  for (const auto& m : chart.months) months.push_back(utf8(m));
  json series = json::array();
  for (const auto& s : chart.series) {
    json values = json::array();
    for (Money v : s.values) values.push_back(formatMoney(v));
    series.push_back({{"name", utf8(s.name)}, {"values", values}});
  }
  json columns = json::array();
  for (const auto& c : chart.table.columns) columns.push_back({{"header", utf8(c.header)}, {"percent", c.percent}});
  json rows = json::array();
  for (const auto& r : chart.table.rows) rows.push_back(rowJson(r));
  json table = {{"labelHeader", utf8(chart.table.labelHeader)}, {"columns", columns}, {"rows", rows},
                {"total", chart.table.total ? rowJson(*chart.table.total) : json(nullptr)}};
  json call = {{"call", "CHARTVIEW"}, {"title", utf8(chart.title)}, {"heading", utf8List(chart.heading)},
               {"months", months}, {"series", series}, {"table", table},
               {"spreadsheet", static_cast<bool>(chart.writeSpreadsheet)}};
  if (!chart.next.empty()) call["next"] = utf8(chart.next);
  // The window needs no answer; an optional step presses its spreadsheet button.
  json press;
  while (waitIfAsked()) {
  }
  // Looked at without being taken, because a window nobody answers is fine and the step may be for
  // the next call.
  if (hasSteps() && peek().is_object() && peek().contains("CHARTVIEW")) {
    press = take().at("CHARTVIEW");
    call["answer"] = press;
  }
  record(call);
  // Without a step press is null and the method ends here. The writing comes after the record, so
  // calls made by writeSpreadsheet follow the window's entry.
  if (press.is_object() && press.contains("spreadsheet")) {
    if (!chart.writeSpreadsheet) throw ScriptError("CHARTVIEW: у окна нет кнопки таблицы");
    chart.writeSpreadsheet(pathFromUtf8(press.at("spreadsheet").get<std::string>()));
  }
}

bool ScriptedLibrary::TESTANDSHOWARCHIVE(const std::filesystem::path& zip, const std::vector<ArchiveEntry>& entries) {
  json e = json::array();
  for (const auto& x : entries) e.push_back({{"name", x.name}, {"size", x.size}, {"modified", x.modified}});
  json call = {{"call", "TESTANDSHOWARCHIVE"}, {"zip", zip.filename().string()}, {"entries", e}};
  json a = answer("TESTANDSHOWARCHIVE", call);
  // Only true or false will do; a number such as 1 is refused and not read as a yes.
  if (!a.is_boolean()) throw ScriptError("TESTANDSHOWARCHIVE: ожидалось true или false");
  call["answer"] = a;
  record(call);
  return a.get<bool>();
}

std::optional<std::filesystem::path> ScriptedLibrary::GETFILENAME(const std::filesystem::path& path,
                                                                  const Text& title, FileDialog mode) {
  json call = {{"call", "GETFILENAME"}, {"path", pathAsUtf8(path)}, {"title", utf8(title)}};
  // The key is written for the open dialog only, so its absence in an entry means another mode.
  if (mode == FileDialog::Open) call["mode"] = "open";
  json a = answer("GETFILENAME", call);
  call["answer"] = a;
  record(call);
  if (a.is_null()) return std::nullopt;
  return pathFromUtf8(a.get<std::string>());
}

// {"CHOOSEFOLDER": {"last": true}}, {"existing": "path"} or {"new": "path"}; null leaves.
std::optional<FolderAnswer> ScriptedLibrary::CHOOSEFOLDER(const FolderQuestion& question) {
  // Both folders offered are recorded in full, unlike the files of the viewers, since the choice
  // between them is what the question is about.
  json call = {{"call", "CHOOSEFOLDER"}, {"last", pathAsUtf8(question.last)}, {"proposed", pathAsUtf8(question.proposed)}};
  json a = answer("CHOOSEFOLDER", call);
  call["answer"] = a;
  record(call);
  if (a.is_null()) return std::nullopt;
  // Exactly one key may be given. For "last" the path comes from the question, and for the other
  // two from the script.
  if (a.is_object() && a.size() == 1) {
    if (a.contains("last")) return FolderAnswer{FolderChoice::Last, question.last};
    if (a.contains("existing") && a["existing"].is_string())
      return FolderAnswer{FolderChoice::Existing, pathFromUtf8(a["existing"].get<std::string>())};
    if (a.contains("new") && a["new"].is_string()) return FolderAnswer{FolderChoice::New, pathFromUtf8(a["new"].get<std::string>())};
  }
  throw ScriptError("CHOOSEFOLDER: ожидалось {\"last\": true}, {\"existing\": \"папка\"} или {\"new\": \"папка\"}, а в сценарии " +
                    a.dump());
}

// Nothing is opened; the request is recorded and reported as done.
bool ScriptedLibrary::WINAPIOPEN(const std::filesystem::path& path) {
  record({{"call", "WINAPIOPEN"}, {"path", path.filename().string()}});
  return true;
}

// The help window is not drawn here; what it would show is decided the same way: the
// file's page, found by the same reader the Qt window uses.
bool ScriptedLibrary::HELPVIEW(const std::filesystem::path& file, const std::string& section) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // A file that cannot be opened leaves the stream failed, neither good nor at its end, so shown
  // is false without the reader being called.
  bool shown = in.good() || in.eof() ? platform::readWebArchive(bytes.str()).page() != nullptr : false;
  record({{"call", "HELPVIEW"}, {"file", file.filename().string()}, {"section", section}, {"shown", shown}});
  return shown;
}

void ScriptedLibrary::WHOLIST(const Text& title, const Text& header, const std::function<Lines()>& rows) {
  // The rows are asked for once, as the list opens, and no step is used up.
  record({{"call", "WHOLIST"}, {"title", utf8(title)}, {"header", utf8(header)}, {"rows", utf8List(rows())}});
}

// Works like MBROW for a list that exists only as functions: the opening is recorded, then "goto",
// "rows", "open" and "command" steps run until "close". The list may change under a command, so
// its count is asked for again each time and not kept.
void ScriptedLibrary::LONGLIST(const LongListSpec& spec) {
  // Gives at most kListRowsRecorded rows from the given place: of 250 rows the first 100 are
  // recorded, while "count" still says 250.
  auto rows = [&spec](std::size_t from) {
    json out = json::array();
    const std::size_t n = spec.count();
    for (std::size_t i = from; i < n && i < from + kListRowsRecorded; ++i) out.push_back(utf8(spec.row(i)));
    return out;
  };
  json commands = json::array();
  for (const auto& c : spec.commands) commands.push_back({{"text", utf8(c.text)}, {"key", c.key}, {"name", c.name}});
  // Counted from 0, whereas scripts count rows from 1: "goto" with row 3 sets 2.
  std::size_t current = 0;
  record({{"call", "LONGLIST"}, {"title", utf8(spec.title)}, {"header", utf8(spec.header)}, {"commands", commands},
          {"count", spec.count()}, {"status", utf8(spec.status())}, {"rows", rows(0)}});
  for (;;) {
    if (waitIfAsked()) continue;
    if (steps_.empty()) throw ScriptError("сценарий закончился, а окно \"" + fromCp866(spec.title) + "\" не закрыто");
    const json& step = steps_.front();
    if (!step.is_object() || !step.contains("list"))
      throw ScriptError("шаг " + describe(step) + " не подходит к окну \"" + fromCp866(spec.title) + "\"");
    json s = take();
    const std::string action = s.at("list").get<std::string>();
    json rec = {{"call", "list"}, {"action", action}};
    if (action == "close") {
      record(rec);
      return;
    }
    if (action == "goto") {
      const int row = intOf(s.at("row"), "goto");
      // Tested before the subtraction and against the present count, so in an empty list every row
      // is refused.
      if (row < 1 || static_cast<std::size_t>(row) > spec.count())
        throw ScriptError("в списке нет строки " + std::to_string(row));
      current = static_cast<std::size_t>(row - 1);
      rec["row"] = row;
      rec["text"] = utf8(spec.row(current));
      record(rec);
    } else if (action == "rows") {
      rec["count"] = spec.count();
      rec["status"] = utf8(spec.status());
      rec["rows"] = rows(0);
      record(rec);
    } else if (action == "open") {
      record(rec);
      // In an empty list current is 0 and so is the count; the step is then recorded and nothing
      // is opened.
      if (spec.open && current < spec.count()) spec.open(current);
    } else if (action == "command") {
      const std::string name = s.at("name").get<std::string>();
      rec["name"] = name;
      record(rec);
      const ListCommand* found = nullptr;
      // Besides its name and menu text a command answers to its key, written exactly as in the
      // list of commands.
      for (const auto& c : spec.commands)
        if (upperAscii(c.name) == upperAscii(name) || fromCp866(c.text) == name || c.key == name) found = &c;
      if (!found) throw ScriptError("в окне \"" + fromCp866(spec.title) + "\" нет команды " + name);
      // The action may name the row to stand on next; otherwise the place is kept.
      if (const auto to = found->action(current)) current = *to;
      const std::size_t n = spec.count();
      // The command may have shortened the list: from place 9 with five rows left the last one, 4,
      // becomes current, and an empty list gives 0.
      if (current >= n) current = n == 0 ? 0 : n - 1;
    } else {
      throw ScriptError("неизвестный шаг списка: " + action);
    }
  }
}

}  // namespace zatrax::ui
