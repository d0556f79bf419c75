// Escapes of the settings files' quoted values, shared by the registry files and the INI files.
#pragma once

#include "vcl/SysUtils.h"

namespace Vcl {

// Backslash, double quote, line breaks, tabs and other control characters as backslash escapes
// (\\ \" \n \r \t \xHH); every other byte as it is.
AnsiString EscapeText(const AnsiString& s);

} // namespace Vcl
