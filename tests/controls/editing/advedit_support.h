// Test helpers shared by the typed edit tests.
#pragma once

#include "common/Separators.h"
#include "vcl/SysUtils.h"

// Sets the separators for one test and puts the previous ones back.
using TSeparators = TSeparatorScope;
