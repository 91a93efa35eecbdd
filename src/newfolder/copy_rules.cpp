#include "newfolder/copy_rules.h"

#include "platform/cp866.h"
#include "platform/file_names.h"

using namespace zatrax::platform;

namespace zatrax::newfolder {

std::string destinationName(const std::string& name) {
  // File names are UTF-8; Cyrillic is upper-cased through CP866 when the name has no
  // character outside it, otherwise only the Latin letters change.
  Text cp = toCp866(name);
  std::string upper = fromCp866(cp) == name ? fromCp866(MUPPER(cp)) : upperAscii(name);
  return trim(upper);
}

bool containsAny(const std::string& name, std::initializer_list<const char*> extensions) {
  const std::string up = destinationName(name);
  for (const char* e : extensions)
    if (up.find(e) != std::string::npos) return true;
  return false;
}

bool isProgramFile(const std::string& name) { return containsAny(name, {".DLL", ".LIB", ".EXE", ".CMD", ".JS"}); }

bool isDataFile(const std::string& name) { return containsAny(name, {".DB", ".HTM", ".MHT"}); }

bool isExpenseSortedCopy(const std::string& name) {
  const std::string up = destinationName(name);
  return up == "FACT.DBK" || up == "LIMIT.DBK";
}

}  // namespace zatrax::newfolder
