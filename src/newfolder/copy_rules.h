#pragma once
// Which files a new program folder receives, and under which names.
#include <initializer_list>
#include <string>

namespace zatrax::newfolder {

/// A name "contains an extension" when its upper-cased, trimmed form holds the text
/// anywhere, so ".DB" also takes "FACT.DBK" and ".EXE" takes "A.EXE.BAK".
bool containsAny(const std::string& name, std::initializer_list<const char*> extensions);

/// Program files of the program folder: ".DLL", ".LIB", ".EXE", ".CMD", ".JS".
bool isProgramFile(const std::string& name);
/// Data files of the data folder: ".DB", ".HTM", ".MHT".
bool isDataFile(const std::string& name);

/// The sorted copies of the expense tables, "FACT.DBK" and "LIMIT.DBK": the whole of last
/// year's records, which a new folder starting with empty tables must not carry along.
bool isExpenseSortedCopy(const std::string& name);

/// The name a copied file gets: upper-cased (Latin and the Cyrillic letters) and trimmed.
std::string destinationName(const std::string& name);

}  // namespace zatrax::newfolder
