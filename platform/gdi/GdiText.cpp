// GDI text: output, layout (DrawTextA), extents and metrics of the selected font.
#include "gdi/GdiPrivate.h"
#include "gdi/GdiQt.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cstring>

using namespace GdiImpl;

namespace {
// Null text gives an empty string; a negative length reads up to the terminator. The bytes are
// taken as UTF-8.
QString TextOf(LPCSTR text, int length) {
    if (!text) return QString();
    if (length < 0) return QString::fromUtf8(text);
    return QString::fromUtf8(text, length);
}

// Builds the Qt font on first use and keeps it in the font object, so every DC that selects the
// same font shares it. A font must be selected, since it is dereferenced unchecked.
QFont FontOf(TDc& d) {
    if (!d.S.Font->Cached) d.S.Font->Cached = MakeQtFont(d.S.Font->Log);
    return *d.S.Font->Cached;
}

int Width(const QFontMetrics& m, const QString& s) {
    return m.horizontalAdvance(s);
}

// Draws one run of text with its cell's top-left at (x, y) in logical pixels, rotated by the
// font's escapement around that point; fills the cell first when the background is opaque.
void DrawRun(TDc& d, QPainter* p, int x, int y, const QString& s, const QFont& font, bool opaque,
             int underlineAt = -1) {
    // The cell is ascent plus descent high. Translating before rotating makes (x, y) the pivot.
    // Escapement is in tenths of a degree and is negated for Qt's y-down rotation, so 900 gives
    // rotate(-90).
    QFontMetrics m(font);
    int w = Width(m, s), h = m.ascent() + m.descent();
    // The translate, rotation, font and pen stay inside this save/restore, so later drawing on the
    // DC's painter is unaffected.
    p->save();
    p->translate(x, y);
    if (int esc = d.S.Font->Log.lfEscapement; esc != 0) p->rotate(-static_cast<double>(esc) / 10.0);
    if (opaque && w > 0) p->fillRect(QRect(0, 0, w, h), ToQColor(d.S.BkColor));
    p->setFont(font);
    p->setPen(ToQColor(d.S.TextColor));
    p->drawText(QPoint(0, m.ascent()), s);
    // The underline spans the character's shaped cell, marks included. It sits at least one pixel
    // below the baseline and is at least one pixel wide and thick.
    if (underlineAt >= 0 && underlineAt < s.size()) {
        const auto [left, right] = CharacterSpan(s, underlineAt, font, p->layoutDirection());
        const int ux = qRound(left);
        p->fillRect(QRect(ux, m.ascent() + std::max(1, m.underlinePos()), std::max(1, qRound(right) - ux),
                          std::max(1, m.lineWidth())),
                    ToQColor(d.S.TextColor));
    }
    p->restore();
}
} // namespace

std::pair<qreal, qreal> CharacterSpan(const QString& text, int index, const QFont& font,
                                      Qt::LayoutDirection direction) {
    // Lays the text out as one unwrapped line. The range ends at the next cursor position, but
    // never before index + 1, so a character with combining marks is taken whole.
    if (index < 0 || index >= text.size()) return {0, 0};
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const int end = std::max(index + 1, layout.nextCursorPosition(index));
    // The glyphs shaped from those characters, wherever the bidirectional order put them.
    qreal left = 0, right = 0;
    bool found = false;
    // Both ends of each glyph go through min and max, so a run laid out right to left still gives
    // left <= right. The found flag lets the first glyph set both ends. No glyphs gives {0, 0}.
    for (const QGlyphRun& run : layout.glyphRuns(index, end - index)) {
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype i = 0; i < positions.size() && i < advances.size(); ++i) {
            const qreal a = positions[i].x(), b = a + advances[i].x();
            left = found ? std::min(left, std::min(a, b)) : std::min(a, b);
            right = found ? std::max(right, std::max(a, b)) : std::max(a, b);
            found = true;
        }
    }
    return {left, right};
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                 const INT* dx) {
    TDc* d = DcOf(dc);
    // A per-character spacing array is refused. A DC without a surface reports success and draws
    // nothing.
    if (!d || dx || !FontsAvailable()) return FALSE;
    QPainter* p = d->Painter();
    if (!p) return TRUE;
    QString s = TextOf(text, static_cast<int>(length));
    QFont font = FontOf(*d);
    QFontMetrics m(font);
    // The opaque fill uses the rectangle in logical pixels, as the painter is set up, and happens
    // before any clipping to that rectangle.
    if (rect && (options & ETO_OPAQUE))
        p->fillRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                    ToQColor(d->S.BkColor));
    if (rect && (options & ETO_CLIPPED))
        p->setClipRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                       Qt::IntersectClip);
    UINT align = d->S.TextAlign;
    // With TA_UPDATECP the current position replaces x and y.
    if (align & TA_UPDATECP) {
        x = d->S.Pos.x;
        y = d->S.Pos.y;
    }
    int w = Width(m, s);
    int ox = 0, oy = 0;
    // TA_CENTER includes the TA_RIGHT bit, so it is tested for equality first. For w = 40, centre
    // gives ox = -20 and right gives -40. TA_BASELINE is tested the same way, ahead of TA_BOTTOM.
    if ((align & TA_CENTER) == TA_CENTER)
        ox = -w / 2;
    else if (align & TA_RIGHT)
        ox = -w;
    if ((align & TA_BASELINE) == TA_BASELINE)
        oy = -m.ascent();
    else if (align & TA_BOTTOM)
        oy = -(m.ascent() + m.descent());
    if (ox || oy) {
        // Offsets run along the rotated text direction.
        QTransform rot;
        // For escapement 900 and ox = -40, the offset maps to (0, 40).
        rot.rotate(-static_cast<double>(d->S.Font->Log.lfEscapement) / 10.0);
        QPointF off = rot.map(QPointF(ox, oy));
        x += qRound(off.x());
        y += qRound(off.y());
    }
    DrawRun(*d, p, x, y, s, font, d->S.BkMode == OPAQUE);
    // The current position moves by the text's width, backwards when the alignment carries the
    // TA_RIGHT bit.
    if (align & TA_UPDATECP) d->S.Pos.x += (align & TA_RIGHT) ? -w : w;
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    // A negative length becomes 0, so it draws nothing rather than reading to the terminator.
    return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(0, length)), nullptr);
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
    TDc* d = DcOf(dc);
    // The height is the same ascent-plus-descent cell that DrawRun fills.
    if (!d || !size || length < 0 || !FontsAvailable()) return FALSE;
    QFontMetrics m(FontOf(*d));
    size->cx = Width(m, TextOf(text, length));
    size->cy = m.ascent() + m.descent();
    return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm) {
    TDc* d = DcOf(dc);
    if (!d || !tm || !FontsAvailable()) return FALSE;
    QFont font = FontOf(*d);
    QFontMetrics m(font);
    const LOGFONTA& lf = d->S.Font->Log;
    *tm = TEXTMETRICA();
    tm->tmAscent = m.ascent();
    tm->tmDescent = m.descent();
    tm->tmHeight = m.ascent() + m.descent();
    // The pixel size may be negative for a font sized in points, which the max clamps. For
    // example, ascent 13, descent 3 and pixel size 14 give 2.
    tm->tmInternalLeading = std::max(0, tm->tmHeight - font.pixelSize());
    tm->tmExternalLeading = std::max(0, m.leading());
    // The average width is taken as the advance of "x".
    tm->tmAveCharWidth = Width(m, QStringLiteral("x"));
    tm->tmMaxCharWidth = m.maxWidth();
    tm->tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmItalic = lf.lfItalic ? 1 : 0;
    tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    bool fixed = QFontInfo(font).fixedPitch();
    // As GDI reports it, the low bit is set for a variable-pitch font.
    tm->tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : 1) | 0x06);
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

int GetTextFaceA(HDC dc, int count, LPSTR face) {
    TDc* d = DcOf(dc);
    if (!d) return 0;
    // A font must be selected into the DC.
    const char* name = d->S.Font->Log.lfFaceName;
    int n = static_cast<int>(std::strlen(name));
    // A null buffer gets the length including the terminator. Otherwise at most count - 1
    // characters are copied, always terminated, and the count copied is returned. For "Arial" with
    // count 4, the buffer gets "Ari" and 3 is returned.
    if (!face) return n + 1;
    if (count <= 0) return 0;
    int copy = std::min(n, count - 1);
    std::memcpy(face, name, static_cast<std::size_t>(copy));
    face[copy] = 0;
    return copy;
}

// ---------------------------------------------------------------------------------------------
// DrawTextA

namespace {
struct TLine {
    QString Text;
    // The index in Text of the character to underline after prefixes are removed, or -1.
    int Underline = -1;
};

// Removes '&' prefixes ("&&" is one '&'); returns the index of the underlined character.
QString StripPrefix(const QString& s, int& underline) {
    // Only the first single '&' sets the underline, and a lone trailing '&' is kept. "&File &&
    // &Edit" gives "File & Edit" with underline 0.
    QString out;
    underline = -1;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;
            if (s[i] != QLatin1Char('&') && underline < 0) underline = static_cast<int>(out.size());
        }
        out += s[i];
    }
    return out;
}

// The longest start of s that fits width with "..." after it: found by halving, so a long text
// costs a few measurements, not one per character.
QString Ellipsize(const QFontMetrics& m, const QString& s, int width) {
    // The search can end at fits = 0, giving "..." alone even when that is wider than the width.
    if (Width(m, s) <= width) return s;
    const QString dots = QStringLiteral("...");
    qsizetype fits = 0, over = s.size(); // s.left(fits) + dots fits; s.left(over) + dots does not
    while (over - fits > 1) {
        const qsizetype mid = fits + (over - fits) / 2;
        if (Width(m, s.left(mid) + dots) <= width)
            fits = mid;
        else
            over = mid;
    }
    return s.left(fits) + dots;
}

// Splits a paragraph into lines that fit width, breaking at spaces; a word longer than the
// width stands alone on its line.
std::vector<QString> WrapParagraph(const QFontMetrics& m, const QString& para, int width) {
    // Splitting on each single space keeps empty words between repeated spaces. The first word
    // always starts a line, and an empty paragraph yields one empty line.
    std::vector<QString> out;
    QString line;
    const QStringList words = para.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i) {
        QString candidate = line.isEmpty() && i == 0 ? words[i] : line + QLatin1Char(' ') + words[i];
        if (!line.isEmpty() && Width(m, candidate) > width) {
            out.push_back(line);
            line = words[i];
        } else {
            line = candidate;
        }
    }
    out.push_back(line);
    return out;
}
} // namespace

int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format) {
    TDc* d = DcOf(dc);
    if (!d || !rect || !FontsAvailable()) return 0;
    QFont font = FontOf(*d);
    QFontMetrics m(font);
    QString all = TextOf(text, length);
    // Each tab becomes exactly eight spaces, with no tab stops.
    if (format & DT_EXPANDTABS) all.replace(QLatin1Char('\t'), QStringLiteral("        "));
    int width = rect->right - rect->left;
    int lineHeight = m.ascent() + m.descent();

    std::vector<TLine> lines;
    QStringList paragraphs;
    // A single line keeps CR and LF as characters. Otherwise CRs are dropped and the text splits
    // at each LF.
    if (format & DT_SINGLELINE)
        paragraphs << all;
    else
        paragraphs = all.remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        std::vector<QString> parts{para};
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) parts = WrapParagraph(m, para, width);
        for (const QString& part : parts) {
            TLine line;
            if (format & DT_NOPREFIX)
                line.Text = part;
            else
                line.Text = StripPrefix(part, line.Underline);
            // The prefix is still stripped; only its underline is suppressed.
            if (format & DT_HIDEPREFIX) line.Underline = -1;
            if (format & DT_END_ELLIPSIS) line.Text = Ellipsize(m, line.Text, width);
            lines.push_back(line);
        }
    }
    int textHeight = static_cast<int>(lines.size()) * lineHeight;
    // Measures without drawing. Right and bottom are set from left and top, using the widest line
    // after any ellipsis.
    if (format & DT_CALCRECT) {
        int maxWidth = 0;
        for (const TLine& l : lines)
            maxWidth = std::max(maxWidth, Width(m, l.Text));
        rect->right = rect->left + maxWidth;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    int top = rect->top;
    bool single = format & DT_SINGLELINE;
    // Vertical placement applies only to single-line text. A rect 30 high with textHeight 16
    // starts 7 pixels down.
    if (single && (format & DT_VCENTER))
        top = rect->top + (rect->bottom - rect->top - textHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = rect->bottom - textHeight;
    QPainter* p = d->Painter();
    if (p) {
        // This clip intersects the painter's clip and is not restored within this call.
        if (!(format & DT_NOCLIP))
            p->setClipRect(QRect(rect->left, rect->top, width, rect->bottom - rect->top), Qt::IntersectClip);
        int y = top;
        for (const TLine& l : lines) {
            int w = Width(m, l.Text);
            int x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (width - w) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - w;
            DrawRun(*d, p, x, y, l.Text, font, d->S.BkMode == OPAQUE, l.Underline);
            y += lineHeight;
        }
    }
    // Returns the distance from the rect's top to the text's bottom, so the centred example gives
    // 7 + 16 = 23.
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect->top + textHeight;
    return textHeight;
}
