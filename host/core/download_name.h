// Names under which downloads are saved: a proposed name made safe for the
// file systems of Windows and Linux, and the numbered variants that keep an
// existing file from being overwritten ("report.xlsx", "report (1).xlsx", …).
#pragma once

#include <string>
#include <string_view>

namespace korvex::host {

// The last path component of a proposed name (UTF-8), made safe to create:
// control characters and / \ : * ? " < > | become "_", surrounding blanks and
// trailing dots are removed, a name reserved on Windows (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, with or without an extension) gets a leading "_", and a
// name longer than 200 bytes is shortened before its extension (never inside
// a UTF-8 sequence). An empty result becomes "download".
std::string safeFileName(std::string_view proposed);

// The name with " (n)" before its extension, as browsers number a second
// copy: ("report.xlsx", 2) gives "report (2).xlsx"; a name without an
// extension, or whose only dot leads (".profile"), gets it at the end.
std::string numberedFileName(std::string_view name, int n);

}  // namespace korvex::host
