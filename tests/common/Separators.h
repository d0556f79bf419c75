// Test helper: sets the class library's decimal and thousand separators for a scope.
#pragma once

#include "vcl/SysUtils.h"

// Sets the separators for one test and puts the previous settings back.
class TSeparatorScope {
public:
    TSeparatorScope(char decimal, char thousand) : saved_(FormatSettings) {
        FormatSettings.DecimalSeparator = decimal;
        FormatSettings.ThousandSeparator = thousand;
    }
    ~TSeparatorScope() { FormatSettings = saved_; }
    TSeparatorScope(const TSeparatorScope&) = delete;
    TSeparatorScope& operator=(const TSeparatorScope&) = delete;

private:
    TFormatSettings saved_;
};
