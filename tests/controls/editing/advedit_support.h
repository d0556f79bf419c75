// Test helpers shared by the typed edit tests.
#pragma once

#include "vcl/SysUtils.h"

// Sets the separators for one test and puts the previous ones back.
class TSeparators {
public:
    TSeparators(char decimal, char thousand) : saved_(FormatSettings) {
        FormatSettings.DecimalSeparator = decimal;
        FormatSettings.ThousandSeparator = thousand;
    }
    ~TSeparators() { FormatSettings = saved_; }
    TSeparators(const TSeparators&) = delete;
    TSeparators& operator=(const TSeparators&) = delete;

private:
    TFormatSettings saved_;
};
