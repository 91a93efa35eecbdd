#pragma once
// The resource files of a sample program folder (its help file is the program's own,
// helpfile/help_file.h).
#include <string>

#include "platform/cp866.h"

namespace zatrax::sample {

/// RESOURCE/README.TXT: what the program folder holds, in UTF-8 with LF line ends, as
/// a Linux text editor opens it (the tables' CP866 would show there as garbage).
std::string resourceReadme();

/// RESOURCE/KLASSIF.TXT: the articles and sub-articles of the sample (CP866, CRLF).
platform::Text resourceClassification();

/// The standard base64 encoding (RFC 4648), in one piece.
std::string base64(const std::string& bytes);
/// The same in lines of 76 characters ending with CRLF.
std::string base64Lines(const std::string& bytes);

}  // namespace zatrax::sample
