// GDI+ fonts, font families, string formats and the text layout behind DrawString/MeasureString.
#include "gdiplus/GdiPlusPrivate.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace GdipImpl;

// ---------------------------------------------------------------------------------------------
// Families and fonts

Status GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family) {
    // The out pointer is cleared right after its own check, so every later failure leaves the
    // caller holding null instead of a stale value.
    if (!family) return InvalidParameter;
    *family = nullptr;
    // Only the system's fonts are searched: a non-null collection is refused, as is a null name.
    if (!name || collection) return InvalidParameter;
    QString face = QString::fromUtf16(name);
    QByteArray utf8 = face.toUtf8();
    // The font table maps known faces whatever the pitch; an unknown face falls to a pitch default,
    // so two pitches giving the same family mark a face the table knows.
    const char* roman = SubstituteFontFamily(utf8.constData(), FF_ROMAN);
    // The same face is looked up under two different pitch families; equal answers mean the table
    // knows the face itself and did not fall back to a default.
    const char* modern = SubstituteFontFamily(utf8.constData(), FF_MODERN);
    QString installed;
    // An empty name never matches, even if the two substitutions agree. Otherwise the Qt font
    // database decides, but only when a GUI application exists to ask.
    if (!face.isEmpty() && std::strcmp(roman, modern) == 0)
        installed = QString::fromLatin1(roman);
    else if (!face.isEmpty() && FontsAvailable() && QFontDatabase::hasFamily(face))
        installed = face;
    else
        return FontFamilyNotFound;
    *family = new GpFontFamily;
    (*family)->Family = installed;
    // The family owns only its resolved name; GdipDeleteFontFamily frees it with delete.
    return Ok;
}

Status GdipDeleteFontFamily(GpFontFamily* family) {
    if (!family) return InvalidParameter;
    delete family;
    return Ok;
}

Status GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, INT unit, GpFont** font) {
    if (!font) return InvalidParameter;
    *font = nullptr;
    // Written as !(emSize > 0) so that NaN, which fails every comparison, is rejected along with
    // zero and negative sizes.
    if (!family || !(emSize > 0) || !std::isfinite(emSize)) return InvalidParameter;
    double pixels = 0;
    // Sizes are converted to pixels at a fixed 96 per inch, whatever the device. For example, 12
    // points gives 12 * 96 / 72 = 16 pixels and 10 millimetres gives about 37.8, which rounds to
    // 38.
    switch (unit) {
    case UnitWorld:
    case UnitPixel:
        pixels = emSize;
        break;
    case UnitPoint:
        pixels = emSize * 96.0 / 72.0;
        break;
    case UnitInch:
        pixels = emSize * 96.0;
        break;
    case UnitDocument:
        pixels = emSize * 96.0 / 300.0;
        break;
    case UnitMillimeter:
        pixels = emSize * 96.0 / 25.4;
        break;
    // Any other unit value is rejected before a font object is allocated.
    default:
        return InvalidParameter;
    }
    QFont f;
    f.setFamilies({family->Family});
    // Hinting and kerning are turned off so that advances follow the outlines and stay the same
    // between measuring and drawing.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // Rounded to whole pixels with a floor of one, so 0.4 pixels becomes 1. Layout's padding is
    // later derived from this integer size, not from emSize.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    // Each style bit is tested on its own, so any combination of bold, italic, underline and
    // strikeout is kept, and unknown bits are ignored.
    f.setWeight((style & FontStyleBold) ? QFont::Bold : QFont::Normal);
    f.setItalic((style & FontStyleItalic) != 0);
    f.setUnderline((style & FontStyleUnderline) != 0);
    f.setStrikeOut((style & FontStyleStrikeout) != 0);
    *font = new GpFont;
    (*font)->Font = f;
    return Ok;
}

Status GdipDeleteFont(GpFont* font) {
    if (!font) return InvalidParameter;
    delete font;
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// String formats

Status GdipCreateStringFormat(INT formatFlags, LANGID, GpStringFormat** format) {
    // The language id is accepted but not stored; only the flags are kept, and the alignment,
    // trimming and prefix fields keep their defaults until their setters run.
    if (!format) return InvalidParameter;
    *format = new GpStringFormat;
    (*format)->Flags = formatFlags;
    return Ok;
}

Status GdipDeleteStringFormat(GpStringFormat* format) {
    if (!format) return InvalidParameter;
    delete format;
    return Ok;
}

Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
    // The enumeration is range-checked, so a value cast from an out-of-range integer is refused
    // and the format is left unchanged.
    if (!format || align < StringAlignmentNear || align > StringAlignmentFar) return InvalidParameter;
    format->Align = align;
    return Ok;
}

Status GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align) {
    if (!format || align < StringAlignmentNear || align > StringAlignmentFar) return InvalidParameter;
    format->LineAlign = align;
    return Ok;
}

Status GdipSetStringFormatTrimming(GpStringFormat* format, StringTrimming trimming) {
    if (!format || trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisPath)
        return InvalidParameter;
    format->Trimming = trimming;
    return Ok;
}

Status GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, INT hotkeyPrefix) {
    // The prefix arrives as a plain INT; the cast below runs only after this range check.
    if (!format || hotkeyPrefix < HotkeyPrefixNone || hotkeyPrefix > HotkeyPrefixHide)
        return InvalidParameter;
    format->Prefix = static_cast<HotkeyPrefix>(hotkeyPrefix);
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// Text layout

namespace {

// One laid-out line. Layout's line loop fills it, and the placement pass then gives it its Box.
struct TTextLine {
    QString Text;
    int Source = 0;     // index of the line's first character in the prepared text
    int Underline = -1; // index in Text of the hot-key character, or -1
    double Width = 0;   // without padding
    QRectF Box;         // padded line box in world coordinates
};

// Result of Layout, shared by drawing and measuring. Bounds is the union of the line boxes,
// clipped to the layout rectangle when clipping applies.
struct TTextLayout {
    std::vector<TTextLine> Lines;
    double LineHeight = 0;
    double Ascent = 0;
    QRectF Bounds;
    int Fitted = 0; // source characters shown
};

// The single-character ellipsis that Trim appends.
const QChar ellipsis(0x2026);

bool IsBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

// The prepared text (hot-key prefixes processed) with each character's source index.
QString Prepare(const QString& text, HotkeyPrefix prefix, std::vector<int>& source, int& hotkey) {
    QString out;
    hotkey = -1;
    // A lone '&' at the very end is kept as written, because the test needs a following character.
    // For example, "a&&b&c" with Show gives "a&bc", hotkey 3 and source {0,2,3,5,6}; with Hide it
    // gives the same text but no hotkey.
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (prefix != HotkeyPrefixNone && c == u'&' && i + 1 < text.size()) {
            ++i; // "&&" gives one '&'; "&x" marks x
            if (text[i] != u'&' && hotkey < 0 && prefix == HotkeyPrefixShow)
                hotkey = static_cast<int>(out.size());
            c = text[i];
        }
        out.append(c);
        source.push_back(i);
    }
    // The extra entry maps the end of the prepared text to the input's length, so an index one
    // past the last character can be looked up as well.
    source.push_back(static_cast<int>(text.size()));
    return out;
}

double Advance(const QFontMetricsF& m, const QString& s, bool trailingSpaces) {
    // Trailing spaces count only when the format asks for it; otherwise a line ending in spaces
    // measures as its visible part.
    if (trailingSpaces) return m.horizontalAdvance(s);
    int n = static_cast<int>(s.size());
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return m.horizontalAdvance(s.left(n));
}

// Breaks one paragraph [from, to) into lines no wider than avail (0: no limit).
void WrapParagraph(const QString& text, int from, int to, double avail, const QFontMetricsF& m,
                   std::vector<std::pair<int, int>>& lines) {
    // An empty paragraph still yields one empty range, so blank lines take up height. An avail of
    // zero means no width limit.
    if (from == to || avail <= 0) {
        lines.emplace_back(from, to);
        return;
    }
    int start = from;
    while (start < to) {
        int lastBreak = -1, end = start;
        while (end < to) {
            // The next character is added only while the prefix through it still fits; the 1e-6
            // slack absorbs rounding in the font metrics.
            if (Advance(m, text.mid(start, end + 1 - start), false) > avail + 1e-6) break;
            ++end;
            // lastBreak marks the start of a word that follows a space, the preferred place to
            // cut.
            if (end < to && text[end - 1].isSpace() && !text[end].isSpace()) lastBreak = end;
        }
        if (end >= to) {
            lines.emplace_back(start, to);
            return;
        }
        // With no usable word start the line is cut where the text stopped fitting, and it keeps
        // at least one character so the loop always moves forward.
        int cut = lastBreak > start ? lastBreak : std::max(end, start + 1);
        lines.emplace_back(start, cut);
        start = cut;
        // Only plain spaces are skipped at the start of the next line; other whitespace stays.
        while (start < to && text[start] == u' ')
            ++start;
    }
}

// The longest prefix of s that fits avail, cut per the trimming mode; kept receives the number
// of characters of s still shown. 'more' says text follows s, so an ellipsis is due.
QString Trim(const QString& s, bool more, StringTrimming trimming, double avail, const QFontMetricsF& m,
             int& kept) {
    kept = static_cast<int>(s.size());
    bool ellipsize = trimming == StringTrimmingEllipsisCharacter || trimming == StringTrimmingEllipsisWord ||
                     trimming == StringTrimmingEllipsisPath;
    // Text that fits and has nothing after it is returned whole, with kept equal to its length.
    if (!more && Advance(m, s, false) <= avail + 1e-6) return s;
    if (trimming == StringTrimmingEllipsisPath) {
        QString full = more ? s + ellipsis : s;
        // The path mode is left to Qt's middle elision. kept is the elided length less one, the
        // ellipsis character.
        QString elided = m.elidedText(full, Qt::ElideMiddle, avail);
        kept = std::max(0, static_cast<int>(elided.size()) - 1);
        return elided;
    }
    bool words = trimming == StringTrimmingWord || trimming == StringTrimmingEllipsisWord;
    QString tail = ellipsize ? QString(ellipsis) : QString();
    double tailWidth = ellipsize ? m.horizontalAdvance(tail) : 0;
    // The longest start that fits, found by halving: a long text costs a few measurements.
    int best = 0, over = static_cast<int>(s.size()) + 1;
    // Invariant: a prefix of length best fits with the tail and one of length over does not. For
    // 10 characters the search starts at best 0, over 11 and ends within about four measurements.
    while (over - best > 1) {
        const int mid = best + (over - best) / 2;
        if (Advance(m, s.left(mid), false) + tailWidth > avail + 1e-6)
            over = mid;
        else
            best = mid;
    }
    int bestWord = -1;
    // Walks back from the fitted length to the end of the last whole word, meaning a space that
    // follows a non-space.
    for (int n = best; n >= 1 && bestWord < 0; --n)
        if (n < s.size() && s[n].isSpace() && !s[n - 1].isSpace()) bestWord = n;
    // Word modes cut at that word end when one exists; otherwise, as in the character modes, they
    // cut at the fitted length.
    kept = words && bestWord > 0 ? bestWord : best;
    if (kept == s.size() && !more) return s;
    return s.left(kept) + tail;
}

TTextLayout Layout(const QString& input, const QFont& font, const GpRectF& rect,
                   const GpStringFormat& format) {
    TTextLayout out;
    QFontMetricsF m(font);
    out.LineHeight = m.lineSpacing();
    out.Ascent = m.ascent();
    const double pad = font.pixelSize() / 6.0; // GDI+ pads each line by 1/6 em on both sides
    const bool noWrap = (format.Flags & StringFormatFlagsNoWrap) != 0;
    const bool trailing = (format.Flags & StringFormatFlagsMeasureTrailingSpaces) != 0;
    // With width 18-pixel font padding of 3 on each side, a 100-wide rectangle leaves 94 for text;
    // a width of zero or less means no wrapping limit.
    const double avail = rect.Width > 0 ? std::max(0.0, rect.Width - 2 * pad) : 0;

    std::vector<int> source;
    int hotkey = -1;
    QString text = Prepare(input, format.Prefix, source, hotkey);

    // Paragraphs end at CR LF, LF CR, LF or CR; each pair is one break.
    std::vector<std::pair<int, int>> ranges, paragraphs;
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsBreak(text[i])) continue;
        paragraphs.emplace_back(start, i);
        // A CR LF or LF CR pair is skipped as one break, but two equal breaks make an empty
        // paragraph. For example, "a\r\n\nb" gives paragraphs [0,1), [3,3) and [4,5).
        if (i + 1 < text.size() && IsBreak(text[i + 1]) && text[i + 1] != text[i]) ++i;
        start = i + 1;
    }
    std::vector<int> paragraphEnd;
    for (auto [from, to] : paragraphs) {
        WrapParagraph(text, from, to, noWrap ? 0 : avail, m, ranges);
        // Every range produced for this paragraph records the paragraph's end, so that the trimmed
        // last line can see the rest of its paragraph.
        paragraphEnd.resize(ranges.size(), to);
    }
    // Empty input would otherwise leave one empty line, which would give it height and a box.
    if (text.isEmpty()) ranges.clear();

    // Lines that fit the height; the last shown one is trimmed when text is cut off.
    std::size_t shown = ranges.size();
    bool trimLast = false;
    if (rect.Height > 0 && out.LineHeight > 0) {
        // The small bias keeps exact fits from rounding down. Height 50 with 16-pixel lines gives
        // floor(3.125) = 3 whole lines.
        auto full = static_cast<std::size_t>(std::floor(rect.Height / out.LineHeight + 1e-4));
        if (ranges.size() > full) {
            if (format.Trimming != StringTrimmingNone) {
                bool lineLimit = (format.Flags & StringFormatFlagsLineLimit) != 0;
                // When not even one line fits, the line-limit flag shows nothing; without it, one
                // line is shown and trimmed.
                shown = full > 0 ? full : (lineLimit ? 0 : 1);
                trimLast = shown > 0;
            } else {
                // Without trimming, one partly visible line is added below the whole ones, unless
                // the line-limit flag forbids partial lines.
                shown = (format.Flags & StringFormatFlagsLineLimit) ? full : full + 1;
            }
        }
    }
    bool cut = shown < ranges.size();
    for (std::size_t k = 0; k < shown; ++k) {
        auto [from, to] = ranges[k];
        TTextLine line;
        line.Source = from;
        int kept = to - from;
        bool last = trimLast && k + 1 == shown;
        if (last) {
            int paraEnd = paragraphEnd[k];
            // The last shown line is trimmed from its start to the end of its paragraph, so the
            // wrapped rest is dropped. The ellipsis is due when later paragraphs follow. Without a
            // width the limit is effectively unbounded.
            line.Text = Trim(text.mid(from, paraEnd - from),
                             paraEnd<text.size(), format.Trimming, rect.Width> 0 ? avail : 1e9, m, kept);
            cut = true;
        } else {
            line.Text = text.mid(from, to - from);
            // A line that is not wrapped can be wider than the rectangle, so it is trimmed on its
            // own, and any loss counts as cut.
            if (noWrap && rect.Width > 0 && format.Trimming != StringTrimmingNone) {
                line.Text = Trim(line.Text, false, format.Trimming, avail, m, kept);
                cut = cut || kept < to - from;
            }
        }
        // The hot-key underline is kept only when its character survived the trimming.
        if (hotkey >= from && hotkey < from + kept) line.Underline = hotkey - from;
        line.Width = Advance(m, line.Text, trailing);
        // Maps the end of the kept characters back to an input index through source, so prefix
        // characters count. The last shown line's value is the one that remains.
        out.Fitted = source[static_cast<std::size_t>(std::min(from + kept, static_cast<int>(text.size())))];
        out.Lines.push_back(line);
    }
    // When nothing was cut, every input character counts as fitted, including those of an empty
    // input.
    if (!cut) out.Fitted = static_cast<int>(input.size());

    // Placement.
    double blockHeight = static_cast<double>(out.Lines.size()) * out.LineHeight;
    double top = rect.Y;
    // Vertical placement moves the whole block. For example, height 50 with two 16-pixel lines
    // moves the top down by (50 - 32) / 2 = 9 when centred.
    if (format.LineAlign == StringAlignmentCenter) top += (rect.Height - blockHeight) / 2;
    if (format.LineAlign == StringAlignmentFar) top += rect.Height - blockHeight;
    QRectF bounds;
    for (std::size_t k = 0; k < out.Lines.size(); ++k) {
        TTextLine& line = out.Lines[k];
        double boxWidth = line.Width + 2 * pad;
        double x = rect.X;
        // Each line is aligned on its own padded width, so centred lines of different lengths have
        // different left edges.
        if (format.Align == StringAlignmentCenter) x += (rect.Width - boxWidth) / 2;
        if (format.Align == StringAlignmentFar) x += rect.Width - boxWidth;
        line.Box = QRectF(x, top + static_cast<double>(k) * out.LineHeight, boxWidth, out.LineHeight);
        bounds = k == 0 ? line.Box : bounds.united(line.Box);
    }
    // Bounds are clipped only when the rectangle has area and clipping is on, matching the clip
    // that drawing applies.
    if (rect.Width > 0 && rect.Height > 0 && !(format.Flags & StringFormatFlagsNoClip))
        bounds = bounds.intersected(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    out.Bounds = bounds;
    return out;
}

QString TextOf(const WCHAR* text, INT length) {
    // A negative length means the text runs to its terminating null.
    if (length < 0) return QString::fromUtf16(text);
    return QString::fromUtf16(text, length);
}

} // namespace

Status GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                      const GpRectF* layoutRect, const GpStringFormat* format, const GpBrush* brush) {
    if (!graphics || !text || !font || !layoutRect || !brush) return InvalidParameter;
    if (!FontsAvailable()) return GenericError;
    GpStringFormat defaults;
    const GpStringFormat& f = format ? *format : defaults;
    TTextLayout layout = Layout(TextOf(text, length), font->Font, *layoutRect, f);

    QColor color;
    // Text is drawn in one solid colour taken from the brush: the solid colour, the gradient's
    // first colour or the path gradient's centre colour. Any other brush is refused.
    if (auto* solid = dynamic_cast<const TSolidFillImpl*>(brush))
        color = solid->Color;
    else if (auto* line = dynamic_cast<const TLineGradientImpl*>(brush))
        color = line->Color1;
    else if (auto* grad = dynamic_cast<const TPathGradientImpl*>(brush))
        color = ToQColor(grad->CenterColor);
    else
        return InvalidParameter;

    // Text is laid out without the half-pixel shift that anti-aliased geometry gets.
    TPaintScope scope(graphics, false);
    QPainter* p = scope.Painter();
    // A context without a surface reports success and draws nothing.
    if (!p) return Ok;
    QFont qf = font->Font;
    // Both single-bit hints turn off anti-aliasing in the font and in the painter; all other hints
    // keep it.
    bool aliased = graphics->TextHint == TextRenderingHintSingleBitPerPixel ||
                   graphics->TextHint == TextRenderingHintSingleBitPerPixelGridFit;
    qf.setStyleStrategy(aliased ? QFont::NoAntialias : QFont::PreferAntialias);
    p->setRenderHint(QPainter::TextAntialiasing, !aliased);
    const GpRectF& r = *layoutRect;
    if (r.Width > 0 && r.Height > 0 && !(f.Flags & StringFormatFlagsNoClip))
        p->setClipRect(QRectF(r.X, r.Y, r.Width, r.Height), Qt::IntersectClip);
    p->setFont(qf);
    p->setPen(color);
    QFontMetricsF m(qf);
    const double pad = qf.pixelSize() / 6.0;
    for (const TTextLine& line : layout.Lines) {
        // Text starts inside the left padding, and the baseline sits one ascent below the top of
        // the line box.
        QPointF origin(line.Box.left() + pad, line.Box.top() + layout.Ascent);
        p->drawText(origin, line.Text);
        if (line.Underline >= 0) {
            const auto [left, right] = CharacterSpan(line.Text, line.Underline, qf, p->layoutDirection());
            double thick = std::max(1.0, m.lineWidth());
            // The underline is filled beneath the hot-key character's span at the font's underline
            // position, at least one pixel thick.
            p->fillRect(QRectF(origin.x() + left, origin.y() + m.underlinePos(), right - left, thick), color);
        }
    }
    return Ok;
}

Status GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                         const GpRectF* layoutRect, const GpStringFormat* format, GpRectF* boundingBox,
                         INT* codepointsFitted, INT* linesFilled) {
    // Graphics is only checked for null; the measure depends on the font, the rectangle and the
    // format alone.
    if (!graphics || !text || !font || !layoutRect || !boundingBox) return InvalidParameter;
    if (!FontsAvailable()) return GenericError;
    GpStringFormat defaults;
    TTextLayout layout = Layout(TextOf(text, length), font->Font, *layoutRect, format ? *format : defaults);
    QRectF b = layout.Bounds;
    *boundingBox = GpRectF{static_cast<REAL>(b.x()), static_cast<REAL>(b.y()), static_cast<REAL>(b.width()),
                           static_cast<REAL>(b.height())};
    // Both counts are optional outputs. Fitted counts input characters, including prefix
    // characters.
    if (codepointsFitted) *codepointsFitted = layout.Fitted;
    if (linesFilled) *linesFilled = static_cast<INT>(layout.Lines.size());
    return Ok;
}
