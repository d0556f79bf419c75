// Test hooks of the edit boxes: text typed at once as keyboards of any layout and input methods
// deliver it. For tests only; the controls post single characters through vcl/EditTools.h.
#pragma once

#include "user/User.h"
#include "vcl/Classes.h"

namespace EditTesting {
// Types text into the window at once as a keyboard of any layout would: per character one key
// press and release that carry it (ä, é, ж, 中 included). FALSE for an unknown handle.
BOOL SendTypedText(HWND window, const AnsiString& text);
// One key press and release with no key code that carry all of text at once, as a key of a
// composing keyboard may. FALSE for an unknown handle.
BOOL SendKeyText(HWND window, const AnsiString& text);
// Delivers text to the window's edit box as an input method commits it (a dead-key composition, a
// word chosen in an input method), at once; the control's character filter sees each character.
// FALSE for an unknown handle.
BOOL SendInputMethodCommit(HWND window, const AnsiString& text);
// The same commit in place of length characters that start from characters away from the caret
// (negative: before it), as an input method replaces text around the caret; an empty text deletes
// them.
BOOL SendInputMethodCommit(HWND window, const AnsiString& text, int from, int length);
// One press and release of a key (a virtual key code) with the shift state's modifiers, sent to
// the window's edit box at once as the keyboard delivers it. FALSE for an unknown handle.
BOOL SendKey(HWND window, WORD virtualKey, TShiftState shift);
// The UTF-16 units the edit box's line edit holds, and lays out at every change and paint; -1 for
// a window that is no edit box.
int LaidOutLength(HWND window);
// Makes the edit box lay out at most span units of a longer text, room of them on each side of the
// caret (0: the defaults), so that a test crosses the edges of the part laid out often. FALSE for a
// window that is no edit box.
BOOL SetLaidOutSpan(HWND window, int span, int room);
} // namespace EditTesting
