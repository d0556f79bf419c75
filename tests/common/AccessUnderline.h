// Captions with an access letter in left-to-right, right-to-left and mixed text, and where the
// letter's underline stands in a picture of one: its columns are those the access mark adds to
// the picture; the letter's glyph stands in the columns that change when the letter is swapped
// for a twin of the same advance (so nothing else moves).
#pragma once

#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AccessUnderline {

struct TCase {
    const char* Name;
    std::string Caption; // UTF-8, one "&" before the access letter
    std::string Twin;    // a letter of the access letter's advance in DejaVu Sans
};

inline std::vector<TCase> Cases() {
    return {
        {"LeftToRight", "&Open", "Q"},
        {"Hebrew", "&\xD7\x94\xD7\x92\xD7\x93\xD7\xA8\xD7\x95\xD7\xAA", "\xD7\x97"},               // settings
        {"Arabic", "\xD8\xAD\xD9\x81\xD8\xB8 &\xD8\xA8\xD8\xA7\xD8\xB3\xD9\x85 2024", "\xD8\xAA"}, // save as
        {"HebrewInLatin", "Open &\xD7\x94\xD7\x92\xD7\x93\xD7\xA8\xD7\x95\xD7\xAA file", "\xD7\x97"},
        {"LatinAfterHebrew", "\xD7\x94\xD7\x92\xD7\x93\xD7\xA8\xD7\x95\xD7\xAA &Open", "Q"},
    };
}

// The caption without its access mark, and with the access letter swapped for its twin too.
inline std::string Unmarked(const std::string& caption) {
    std::string s = caption;
    s.erase(s.find('&'), 1);
    return s;
}

inline std::string Swapped(const TCase& c) {
    std::string s = Unmarked(c.Caption);
    const std::size_t at = c.Caption.find('&');
    std::size_t length = 1;
    while (at + length < s.size() && (static_cast<unsigned char>(s[at + length]) & 0xC0) == 0x80)
        ++length;
    return s.replace(at, length, c.Twin);
}

struct TColumns {
    int First = INT_MAX;
    int Last = INT_MIN;
    bool Empty() const { return Last < First; }
    bool Meets(const TColumns& o) const {
        return !Empty() && !o.Empty() && First <= o.Last && o.First <= Last;
    }
};

// The columns where two pictures of the same size and format differ.
inline TColumns Differing(TBitmap* a, TBitmap* b) {
    TColumns c;
    const int width = std::min(a->GetWidth(), b->GetWidth()),
              height = std::min(a->GetHeight(), b->GetHeight());
    const int bytes = a->GetPixelFormat() == pf32bit ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        const auto* p = static_cast<const unsigned char*>(a->ScanLine(y));
        const auto* q = static_cast<const unsigned char*>(b->ScanLine(y));
        for (int x = 0; x < width; ++x)
            if (!std::equal(p + x * bytes, p + x * bytes + 3, q + x * bytes)) {
                c.First = std::min(c.First, x);
                c.Last = std::max(c.Last, x);
            }
    }
    return c;
}

// Draws each caption three ways (draw gives a fresh picture of one caption each time, at the
// same place) and checks that the underline's columns meet the access glyph's. The marked
// pictures go to $SKARVEL_RENDER_DIR when that is set.
inline void Check(int fontHeight, const std::function<std::unique_ptr<TBitmap>(const std::string&)>& draw) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const auto marked = draw(c.Caption), plain = draw(Unmarked(c.Caption)), swapped = draw(Swapped(c));
        if (const char* dir = std::getenv("SKARVEL_RENDER_DIR"))
            marked->SaveToFile(AnsiString(dir) + "/" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                               c.Name + ".bmp");
        const TColumns underline = Differing(marked.get(), plain.get());
        const TColumns glyph = Differing(plain.get(), swapped.get());
        ASSERT_FALSE(underline.Empty()) << "no underline drawn";
        ASSERT_FALSE(glyph.Empty());
        // Only the swapped letter changed: nothing after it moved.
        ASSERT_LT(glyph.Last - glyph.First, fontHeight);
        EXPECT_TRUE(underline.Meets(glyph))
            << "underline at columns " << underline.First << ".." << underline.Last << ", access glyph at "
            << glyph.First << ".." << glyph.Last;
    }
}

} // namespace AccessUnderline
