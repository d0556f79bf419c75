// Escapes of the settings files' quoted values.
#include "vcl/TextEscapes.h"

#include <cstdio>

namespace Vcl {

AnsiString EscapeText(const AnsiString& s) {
    AnsiString out;
    out.reserve(s.size());
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        // The switch tests the signed char, but the control-character range is tested on the
        // unsigned byte u. That way bytes 0x80 and above, such as UTF-8 sequences, are copied as
        // they are instead of counting as negative values below 0x20.
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                char buf[8];
                // Any other control byte or DEL becomes a hex escape: 0x01 gives \x01 and 0x7F
                // gives \x7F, five bytes plus the terminator, which fits in buf.
                std::snprintf(buf, sizeof buf, "\\x%02X", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace Vcl
