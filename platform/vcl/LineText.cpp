// The text of a single-line edit, held partly outside the toolkit's line edit when it is long.
#include "vcl/LineText.h"

#include <QSignalBlocker>
#include <QStringEncoder>

#include <utility>

namespace {
// Looks for low surrogates only, so a lone high unit does not count as a pair.
bool HasPairs(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLowSurrogate(); });
}

// The count of low surrogates among the first units is what Characters subtracts to turn units
// into characters.
qsizetype LowSurrogates(const QString& s, qsizetype units) {
    units = std::clamp<qsizetype>(units, 0, s.size());
    return std::count_if(s.begin(), s.begin() + units, [](QChar c) { return c.isLowSurrogate(); });
}
} // namespace

// Unsplit text is returned straight from the edit, with no concatenation.
QString TLineText::Whole() const {
    if (head_.isEmpty() && tail_.isEmpty()) return edit_->text();
    QString s;
    s.reserve(Size());
    s += head_;
    s += edit_->text();
    s += tail_;
    return s;
}

std::string TLineText::Utf8() const {
    const QString line = edit_->text();
    const QStringView parts[] = {head_, line, tail_};
    // The length first (a pair takes four bytes, anything else of three or more units three at
    // most), so that the text is written once, with no copy of it.
    std::size_t bytes = 0;
    // high carries across parts, so a pair split between two parts still counts four bytes. A lone
    // surrogate counts three.
    bool high = false;
    for (const QStringView part : parts)
        for (const QChar c : part) {
            if (high && c.isLowSurrogate()) {
                bytes += 1; // the pair's four, its high unit counted three
                high = false;
                continue;
            }
            high = c.isHighSurrogate();
            bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        }
    // The count is an upper bound. The encoder writes straight into the buffer, and the resize
    // trims it to the bytes written.
    std::string out(bytes, '\0');
    QStringEncoder encoder(QStringConverter::Utf8);
    char* end = out.data();
    for (const QStringView part : parts)
        end = encoder.appendToBuffer(end, part);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

// With a selection, the anchor is the end that is not the cursor: start 2, end 5, cursor 2 gives
// head_.size() + 5.
qsizetype TLineText::Anchor() const {
    if (outer_ >= 0) return outer_;
    if (!edit_->hasSelectedText()) return Caret();
    const int start = edit_->selectionStart();
    return head_.size() + (edit_->cursorPosition() == start ? edit_->selectionEnd() : start);
}

QString TLineText::Selected() const {
    // A hidden anchor means the selection reaches outside the edit, so it is cut from the whole
    // text.
    if (outer_ < 0) return edit_->selectedText();
    return Whole().mid(SelStart(), SelEnd() - SelStart());
}

QChar TLineText::At(qsizetype unit) const {
    // Units count from the start of head_, then the edit's text, then tail_.
    if (unit < head_.size()) return head_.at(unit);
    unit -= head_.size();
    const QString line = edit_->text();
    if (unit < line.size()) return line.at(unit);
    return tail_.at(unit - line.size());
}

// Units minus the low surrogates before them: an "a" followed by one pair, at unit 3, gives 2
// characters. head_ and tail_ are scanned only when they hold pairs.
qsizetype TLineText::Characters(qsizetype unit) const {
    const QString line = edit_->text();
    unit = std::clamp<qsizetype>(unit, 0, head_.size() + line.size() + tail_.size());
    qsizetype lows = headPairs_ ? LowSurrogates(head_, unit) : 0;
    if (unit > head_.size()) lows += LowSurrogates(line, unit - head_.size());
    if (unit > head_.size() + line.size() && tailPairs_)
        lows += LowSurrogates(tail_, unit - head_.size() - line.size());
    return unit - lows;
}

qsizetype TLineText::Unit(qsizetype characters) const {
    const qsizetype size = Size();
    // Without pairs, units and characters are the same.
    if (!headPairs_ && !tailPairs_ && !HasPairs(edit_->text()))
        return std::clamp<qsizetype>(characters, 0, size);
    // A character is counted at its last unit.
    const QString t = Whole();
    qsizetype n = 0, i = 0;
    for (; i < t.size() && n < characters; ++i)
        if (!(i + 1 < t.size() && t.at(i).isHighSurrogate())) ++n;
    return i;
}

void TLineText::Set(QString text, qsizetype anchor, qsizetype caret) {
    // Unlike Replace, this leaves the saved undo state as it was.
    Place(std::move(text), anchor, caret);
}

void TLineText::Replace(const QString& text) {
    const qsizetype start = SelStart(), end = SelEnd();
    const QString line = edit_->text();
    // The whole text built once, around the replaced span.
    const auto piece = [&](qsizetype from, qsizetype to) {
        // Slices from the part that holds from, clipped at that part's end, so the loops below
        // step across part boundaries.
        if (from < head_.size()) return QStringView(head_).sliced(from, std::min(to, head_.size()) - from);
        from -= head_.size();
        to -= head_.size();
        if (from < line.size()) return QStringView(line).sliced(from, std::min(to, line.size()) - from);
        return QStringView(tail_).sliced(from - line.size(), to - from);
    };
    // Only one step is kept: each Replace overwrites the previous undo state.
    undoAnchor_ = Anchor();
    undoCaret_ = Caret();
    undo_ = Whole();
    undoable_ = true;
    QString whole;
    whole.reserve(Size() - (end - start) + text.size());
    const qsizetype size = Size();
    for (qsizetype at = 0; at < start;) {
        const QStringView p = piece(at, start);
        whole += p;
        at += p.size();
    }
    whole += text;
    for (qsizetype at = end; at < size;) {
        const QStringView p = piece(at, size);
        whole += p;
        at += p.size();
    }
    // The caret goes after the inserted text with nothing selected, and the text is split again
    // around it.
    Place(std::move(whole), start + text.size(), start + text.size());
}

void TLineText::Undo() {
    if (!undoable_) return;
    undoable_ = false;
    // exchange frees the saved copy. A second Undo does nothing, and an Undo cannot itself be
    // undone.
    Place(std::exchange(undo_, QString()), undoAnchor_, undoCaret_);
}

void TLineText::Select(qsizetype anchor, qsizetype caret) {
    const qsizetype size = Size();
    anchor = std::clamp<qsizetype>(anchor, 0, size);
    caret = std::clamp<qsizetype>(caret, 0, size);
    const qsizetype from = head_.size(), to = from + edit_->text().size();
    // When both ends are already shown, only the edit's selection moves and the text is not split
    // again.
    if (std::min(anchor, caret) >= from && std::max(anchor, caret) <= to) {
        outer_ = -1;
        SelectInLine(anchor - from, caret - from);
        return;
    }
    Place(Whole(), anchor, caret);
}

void TLineText::MakeRoom() {
    const qsizetype line = edit_->text().size(), caret = edit_->cursorPosition();
    const bool split = !head_.isEmpty() || !tail_.isEmpty();
    // Unsplit text not longer than span_ needs nothing.
    if (!split && line <= span_) return;
    // Split text stays as it is while the line is within 2 * span_ and the caret is at least room_
    // / 2 from each end that borders hidden text.
    if (split && line <= 2 * span_ && (head_.isEmpty() || caret >= room_ / 2) &&
        (tail_.isEmpty() || line - caret >= room_ / 2))
        return;
    Place(Whole(), Anchor(), Caret());
}

void TLineText::Place(QString whole, qsizetype anchor, qsizetype caret) {
    const qsizetype n = whole.size();
    anchor = std::clamp<qsizetype>(anchor, 0, n);
    caret = std::clamp<qsizetype>(caret, 0, n);
    qsizetype from = 0, to = n;
    outer_ = -1;
    // Text up to span_ is shown whole. Otherwise the selection is shown with room_ on each side
    // when it fits, or else the caret is shown and the anchor is kept in outer_.
    if (n > span_) {
        const qsizetype low = std::min(anchor, caret), high = std::max(anchor, caret);
        if (high - low + 2 * room_ <= span_) {
            from = std::max<qsizetype>(0, low - room_);
            to = std::min(n, high + room_);
        } else {
            from = std::max<qsizetype>(0, caret - room_);
            to = std::min(n, caret + room_);
            outer_ = anchor;
        }
        // Never half of a pair at either end.
        if (from > 0 && whole.at(from).isLowSurrogate()) --from;
        if (to < n && whole.at(to).isLowSurrogate()) ++to;
        // The widening can bring the anchor back inside the window, in which case it needs no
        // outer_.
        if (anchor >= from && anchor <= to) outer_ = -1;
    }
    // A window over all the text shares whole instead of copying it.
    const QString line = from == 0 && to == n ? whole : whole.mid(from, to - from);
    tail_ = whole.mid(to);
    // A head of most of the text keeps the whole text's memory rather than a copy.
    if (from >= n / 2) {
        whole.truncate(from);
        head_ = std::move(whole);
    } else {
        head_ = whole.left(from);
    }
    headPairs_ = HasPairs(head_);
    tailPairs_ = HasPairs(tail_);
    // Signals from the edit are blocked during setText, so the edit does not report these changes.
    const QSignalBlocker block(edit_);
    edit_->setText(line);
    // A hidden anchor before the window maps to 0 and one after it maps to the line's end, so the
    // edit's selection reaches toward it.
    const qsizetype lineAnchor = outer_ < 0 ? anchor - from : outer_ < from ? 0 : to - from;
    SelectInLine(lineAnchor, caret - from);
}

void TLineText::SelectInLine(qsizetype anchor, qsizetype caret) {
    const QSignalBlocker block(edit_);
    // Equal ends place the cursor only. Otherwise the length caret - anchor is negative when the
    // caret is before the anchor, which selects backwards.
    if (anchor == caret)
        edit_->setCursorPosition(static_cast<int>(caret));
    else
        edit_->setSelection(static_cast<int>(anchor), static_cast<int>(caret - anchor));
}
