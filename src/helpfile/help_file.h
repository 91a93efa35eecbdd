#pragma once
// The help file of this version (ZATRAX.mht), built from the user guide in docs/guide
// by tools/make_help_file.py and carried inside the programs, so that a new program
// folder and a sample folder get the guide that goes with the program.
#include <string_view>

namespace zatrax::helpfile {

/// The bytes of ZATRAX.mht: a web archive with CR LF line ends, ASCII only.
std::string_view helpFile();

}  // namespace zatrax::helpfile
