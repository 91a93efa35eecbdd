#pragma once
// libxlsxwriter, loaded when a spreadsheet is first written. Linked in, it and libcrypto
// behind it took some 2 ms of every start of the program, of every report's too.
#include <xlsxwriter.h>

#include "platform/shared_library.h"

#include <string>

namespace zatrax::sheet {

#define ZATRAX_XLSX_CALLS(X)                                                                                  \
  X(format_set_align) X(format_set_bold) X(format_set_border) X(format_set_font_size) X(format_set_num_format) \
  X(format_set_text_wrap) X(workbook_add_format) X(workbook_add_worksheet) X(workbook_close)                  \
  X(workbook_new_opt) X(workbook_set_properties) X(worksheet_fit_to_pages) X(worksheet_freeze_panes)          \
  X(worksheet_outline_settings) X(worksheet_repeat_rows) X(worksheet_set_column) X(worksheet_set_landscape)   \
  X(worksheet_set_margins) X(worksheet_set_paper) X(worksheet_set_portrait) X(worksheet_set_row_opt)          \
  X(worksheet_write_blank) X(worksheet_write_number) X(worksheet_write_string)

/// The calls the program makes, by their libxlsxwriter names.
struct Libxlsx {
  ZATRAX_XLSX_CALLS(ZATRAX_CALL_MEMBER)
};

/// libxlsxwriter's calls, the library loaded on the first; null when it cannot be
/// loaded or lacks one of them, `why` then says what is wrong.
const Libxlsx* loadXlsx(std::string& why);
/// The calls once loadXlsx gave them.
const Libxlsx& xlsx();

}  // namespace zatrax::sheet
