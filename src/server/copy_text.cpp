/*
 * Converts DBF fields to COPY's text form and back. On the way out appendCopyField adds one
 * escaped value or \N, and the caller supplies the tabs and the newline. On the way in
 * splitCopyLine takes a line apart and putDbfField writes each value into its record. Numbers are
 * written in both directions from integers scaled by the field's decimals.
 */
#include "server/copy_text.h"

#include <cstdio>
#include <cstring>

#include "platform/cp866.h"
#include "platform/money.h"

using namespace zatrax::platform;

namespace zatrax::server {
namespace {

// Working byte by byte is enough: in UTF-8 no byte of a longer character equals a tab, a newline
// or a backslash.
void appendEscaped(std::string& line, std::string_view utf8) {
  for (char ch : utf8) {
    switch (ch) {
      case '\\': line += "\\\\"; break;
      case '\t': line += "\\t"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      default: line += ch;
    }
  }
}

// "-1234.50" for a value scaled by 10^decimals.
std::string decimalText(std::int64_t v, int decimals) {
  const bool negative = v < 0;
  // Negated as unsigned, because the smallest int64 has no positive counterpart and negating it
  // signed would overflow.
  const auto magnitude = static_cast<unsigned long long>(v);
  std::string digits = std::to_string(negative ? 0ULL - magnitude : magnitude);
  if (decimals > 0) {
    // Zeros are added until one digit stands before the point: 5 with two decimals becomes "005",
    // then "0.05".
    if (digits.size() <= static_cast<std::size_t>(decimals))
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  return negative ? "-" + digits : digits;
}

char unescaped(char ch) {
  switch (ch) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return ch;
  }
}

}  // namespace

// Appended directly, since appendEscaped would double the backslash and turn it into text.
void appendNoValue(std::string& line) { line += "\\N"; }

void appendCopyField(std::string& line, const RecordView& r, int index, const FieldDef& f) {
  const std::string_view raw = r.raw(index);
  switch (f.type) {
    case 'N':
    case 'F':
      if (isBlank(raw)) return appendNoValue(line);
      // The scale comes from `f`, which may belong to another layout than the record's own.
      line += decimalText(r.scaled(index, f.decimals), f.decimals);
      return;
    case 'D': {
      const auto d = r.date(index);
      if (!d) return appendNoValue(line);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d->year()), static_cast<unsigned>(d->month()),
                    static_cast<unsigned>(d->day()));
      line += buf;
      return;
    }
    case 'L': {
      // Blank or '?': not yet given.
      if (raw.empty() || raw[0] == ' ' || raw[0] == '?' || raw[0] == '\0') return appendNoValue(line);
      line += r.logical(index) ? "t" : "f";
      return;
    }
    // The set's length is given because a plain literal would end at the zero byte. A text of
    // blanks becomes an empty string, not \N.
    default: appendEscaped(line, fromCp866(trimRight(raw, std::string_view(" \0", 2))));
  }
}

void splitCopyLine(std::string_view line, std::vector<std::string>& fields, std::vector<bool>& nulls) {
  fields.clear();
  nulls.clear();
  std::string cur;
  bool escapedAny = false;
  // The loop runs one step past the end to close the last field, so an empty line gives one empty
  // field.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\t') {
      // A text that really reads \N arrives with its backslash doubled and sets escapedAny, which
      // keeps it apart from the null mark.
      nulls.push_back(!escapedAny && cur == "\\N");
      fields.push_back(nulls.back() ? std::string() : cur);
      cur.clear();
      escapedAny = false;
      continue;
    }
    if (line[i] == '\\' && i + 1 < line.size()) {
      if (line[i + 1] == 'N') {
        cur += "\\N";
        ++i;
        continue;
      }
      escapedAny = true;
      cur += unescaped(line[++i]);
      continue;
    }
    cur += line[i];
  }
}

bool putDbfField(char* record, const FieldDef& f, const std::string& value, bool null) {
  char* at = record + f.offset;
  const auto width = static_cast<std::size_t>(f.length);
  // Blanking first gives shorter texts their padding and makes a null a blank field. When false is
  // returned, the field has already been blanked.
  std::memset(at, ' ', width);
  if (null) return true;
  switch (f.type) {
    case 'N':
    case 'F': {
      const auto v = parseDecimal(value, f.decimals);
      if (!v) return false;
      // Written anew so that it has exactly the field's decimals, then set to the right: 1250 with
      // two decimals in a width of 8 is three blanks and "12.50".
      const std::string text = decimalText(*v, f.decimals);
      if (text.size() > width) return false;
      std::memcpy(at + width - text.size(), text.data(), text.size());
      return true;
    }
    case 'D': {
      // Only the length and the dashes are tested. "2024-03-05" becomes "20240305", and the field
      // must be 8 bytes wide.
      if (value.size() != 10 || value[4] != '-' || value[7] != '-') return false;
      const std::string ymd = value.substr(0, 4) + value.substr(5, 2) + value.substr(8, 2);
      std::memcpy(at, ymd.data(), 8);
      return true;
    }
    case 'L':
      at[0] = value == "t" ? 'T' : 'F';
      return true;
    default: {
      const Text text = toCp866(value);
      // Measured after conversion: a Cyrillic letter takes two bytes in UTF-8 but one in CP866.
      if (text.size() > width) return false;
      std::memcpy(at, text.data(), text.size());
      return true;
    }
  }
}

}  // namespace zatrax::server
