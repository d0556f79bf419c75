// Fuzzer of Format, FormatFloat, FormatDateTime and FloatToStr: fuzzed format strings and values
// give bounded text or a clear error, never undefined behaviour.
#include "vcl/SysUtils.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

template <class T> T Take(const std::uint8_t*& data, std::size_t& size) {
    T v{};
    const std::size_t n = size < sizeof v ? size : sizeof v;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto i = Take<std::int32_t>(data, size);
    const auto l = Take<std::int64_t>(data, size);
    const auto d = Take<double>(data, size);
    const auto e = Take<double>(data, size);
    const AnsiString format(reinterpret_cast<const char*>(data), size);

    // Each piece of the format makes at most MaxFormatWidth plus a number's own digits.
    const std::size_t bound = (format.size() + 1) * (MaxFormatWidth + 420);
    const AnsiString text = Format(format, {i, static_cast<long long>(l), d, "str", i, e, 'c'});
    Check(text.size() <= bound);
    Check(Format(format, {i, d, l}, 100).size() <= 100);
    Check(Format(format, std::vector<TVarRec>{}).size() <= bound);

    // A format of n characters makes a number of a few hundred digits plus about n characters.
    Check(FormatFloat(format, d).size() <= 2 * format.size() + 800);
    Check(!FloatToStr(d).empty());
    try {
        const AnsiString date = FormatDateTime(format, e);
        Check(date.size() <= 10 * format.size() + 10);
    } catch (const EConvertError&) {
    }
    WORD y, m, dd, h, n, s, ms;
    DecodeDate(e, y, m, dd);
    DecodeTime(e, h, n, s, ms);
    Check(m >= 1 && m <= 12 && dd >= 1 && dd <= 31 && h <= 23);
    return 0;
}
