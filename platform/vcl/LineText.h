// The text of a single-line edit, held partly outside the toolkit's line edit when it is long.
// Platform-internal; never included outside platform/.
#pragma once

#include <QLineEdit>
#include <QString>

#include <algorithm>
#include <string>

// The toolkit's line edit lays out all the text it holds at every change and paint, at dozens of
// bytes a character, so a text longer than Span() UTF-16 units is kept here in three parts: the
// line edit holds a part around the caret (Room() units on each side of it where the text has them)
// and the parts before and after it stay here. A text up to Span() units is the line edit's alone,
// and every step on it is the line edit's own.
//
// Positions count UTF-16 units of the whole text. A selection too wide for the part shown keeps
// its far end (the anchor) here; the line edit selects up to its own edge toward it. Changes made
// through this class block the line edit's signals: the caller tells of them. Owned by its edit;
// user-interface thread only.
class TLineText {
public:
    explicit TLineText(QLineEdit* edit) : edit_(edit) {}
    // The line edit's property that points to its text (for the test hooks).
    static constexpr const char* Property = "skarvelLineText";

    qsizetype Span() const { return span_; }
    qsizetype Room() const { return room_; }
    // Smaller parts, for tests that cross their edges often (0: the defaults); the text is placed
    // again. Defined by the test hooks (platform/testing).
    void SetSpan(qsizetype span, qsizetype room);

    QString Whole() const;
    // The whole text in UTF-8, written once into its string.
    std::string Utf8() const;
    qsizetype Size() const { return head_.size() + edit_->text().size() + tail_.size(); }
    // Whether part of the text is held here, outside the line edit.
    bool Split() const { return !head_.isEmpty() || !tail_.isEmpty(); }
    // Where the line edit's part starts in the whole text.
    qsizetype Base() const { return head_.size(); }
    qsizetype Caret() const { return head_.size() + edit_->cursorPosition(); }
    qsizetype Anchor() const;
    qsizetype SelStart() const { return std::min(Anchor(), Caret()); }
    qsizetype SelEnd() const { return std::max(Anchor(), Caret()); }
    bool HasSelection() const { return Anchor() != Caret(); }
    QString Selected() const;
    QChar At(qsizetype unit) const;
    // Characters (code points) before a unit, and the unit that many characters in.
    qsizetype Characters(qsizetype unit) const;
    qsizetype Unit(qsizetype characters) const;

    // The whole text replaced, with its selection.
    void Set(QString text, qsizetype anchor, qsizetype caret);
    // The selection replaced by text, the caret after it.
    void Replace(const QString& text);
    void Select(qsizetype anchor, qsizetype caret);
    // Before a step of the line edit's own: room around the caret, and the line edit's part no
    // longer than twice Span.
    void MakeRoom();
    // The text as it was before the last change made through this class (the line edit's own
    // history is cleared whenever its part is placed anew), kept until another change comes.
    bool CanUndo() const { return undoable_; }
    void Undo();
    // The text changed otherwise (by the line edit, or set anew): there is nothing to undo here.
    void Forget() {
        undoable_ = false;
        undo_ = QString();
    }
    // Whether the selection reaches out of the line edit's part.
    bool Outer() const { return outer_ >= 0; }
    // The line edit's selection changed by its own step: it is the selection now, unless the step
    // only moved the caret of an outer selection (ExtendOuter around it).
    void LineSelectionChanged() {
        if (!extending_) outer_ = -1;
    }
    template <class F> void ExtendOuter(F step) {
        extending_ = true;
        step();
        extending_ = false;
    }

private:
    void Place(QString whole, qsizetype anchor, qsizetype caret);
    void SelectInLine(qsizetype anchor, qsizetype caret);

    static constexpr qsizetype DefaultSpan = 8192;
    static constexpr qsizetype DefaultRoom = 2048;
    QLineEdit* edit_;
    qsizetype span_ = DefaultSpan;
    qsizetype room_ = DefaultRoom;
    QString head_, tail_;
    qsizetype outer_ = -1;   // the anchor, when outside the line edit's part
    bool headPairs_ = false; // whether head_ holds surrogate pairs
    bool tailPairs_ = false;
    bool extending_ = false;
    QString undo_;
    qsizetype undoAnchor_ = 0, undoCaret_ = 0;
    bool undoable_ = false;
};
