// The typed edit's lookup popup, history, persistence of text and lists, and links.
#include "editing/AdvEdit.h"

#include "user/User.h"
#include "vcl/Forms.h"

#include <algorithm>

using AdvEditText::Length;

namespace {
// Pixel height of one popup row; it sets the list's item height, the least height a user resize
// can reach (RowHeight + 4) and the popup height of rows * RowHeight + 4.
constexpr int RowHeight = 12;
}

// ---------------------------------------------------------------------------------------------
// Settings objects

VCL_REGISTER_CLASS(TLookupSettings) {
    // Property table of the lookup settings with their defaults; the two lists are registered with
    // a getter only.
    b.Color("Color", &TLookupSettings::GetColor, &TLookupSettings::SetColor, clWindow)
        .Bool("CaseSensitive", &TLookupSettings::GetCaseSensitive, &TLookupSettings::SetCaseSensitive, false)
        .Int("DisplayCount", &TLookupSettings::GetDisplayCount, &TLookupSettings::SetDisplayCount, 4)
        .Strings("DisplayList", &TLookupSettings::GetDisplayList)
        .Bool("Enabled", &TLookupSettings::GetEnabled, &TLookupSettings::SetEnabled, false)
        .Bool("History", &TLookupSettings::GetHistory, &TLookupSettings::SetHistory, false)
        .Bool("Multi", &TLookupSettings::GetMulti, &TLookupSettings::SetMulti, false)
        .Int("NumChars", &TLookupSettings::GetNumChars, &TLookupSettings::SetNumChars, 2)
        .Char("Separator", &TLookupSettings::GetSeparator, &TLookupSettings::SetSeparator, ';')
        .Strings("ValueList", &TLookupSettings::GetValueList);
}

// Both lists are created here and owned for the object's life, so their getters never return null.
TLookupSettings::TLookupSettings()
    : displayList_(std::make_unique<TStringList>()), valueList_(std::make_unique<TStringList>()) {}

TLookupSettings::~TLookupSettings() = default;

// Copies every setting from another TLookupSettings. The lists are copied entry by entry, so the
// two objects keep separate lists. Any other source type goes to the base class.
void TLookupSettings::Assign(const TPersistent* source) {
    auto* s = dynamic_cast<const TLookupSettings*>(source);
    if (!s) return TPersistent::Assign(source);
    enabled_ = s->enabled_;
    displayList_->Assign(s->displayList_.get());
    valueList_->Assign(s->valueList_.get());
    numChars_ = s->numChars_;
    displayCount_ = s->displayCount_;
    color_ = s->color_;
    caseSensitive_ = s->caseSensitive_;
    history_ = s->history_;
    multi_ = s->multi_;
    separator_ = s->separator_;
}

// Property table of the persistence settings. An empty Key with the ini-file location makes
// OpenStore fall back to an ini file named after the program.
VCL_REGISTER_CLASS(TPersistence) {
    b.Bool("Enable", &TPersistence::GetEnable, &TPersistence::SetEnable, false)
        .String("Key", &TPersistence::GetKey, &TPersistence::SetKey, "")
        .Enum("Location", &TPersistence::GetLocation, &TPersistence::SetLocation, {"plInifile", "plRegistry"},
              plInifile)
        .String("Section", &TPersistence::GetSection, &TPersistence::SetSection, "");
}

// ---------------------------------------------------------------------------------------------
// Popup window

VCL_REGISTER_CLASS(TListHintWindow) {}

// Adds a one-pixel border and the class drop-shadow style to the hint window's usual parameters.
void TListHintWindow::CreateParams(TCreateParams& params) {
    THintWindow::CreateParams(params);
    params.Style |= WS_BORDER;
    params.WindowClass.style |= CS_DROPSHADOW;
}

// Builds the popup. The handle is made at once and the bounds start empty until UpdateLookup sizes
// them. A fixed-height owner-drawn list fills the client area. Its mouse handlers let the user
// resize the popup from its sizing corner, while a plain click or Enter reports the choice through
// OnSelect.
TListHintWindow::TListHintWindow(TComponent* owner) : THintWindow(owner) {
    CreateWnd();
    SetBounds(0, 0, 0, 0);
    SetBorderWidth(1);
    listBox_ = new TListBox(this);
    listBox_->SetParent(this);
    listBox_->SetAlign(alClient);
    listBox_->SetStyle(lbOwnerDrawFixed);
    listBox_->SetItemHeight(RowHeight);
    listBox_->SetTabStop(true);
    listBox_->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
        // The click point is moved from list coordinates into the window's own by adding the
        // list's offset (the one-pixel border), the frame InSizingCorner tests against.
        const TPoint p(x + listBox_->GetLeft(), y + listBox_->GetTop());
        if (button != mbLeft || !InSizingCorner(p.x, p.y)) return;
        sizing_ = true;
        // Start point in screen coordinates and the size at that moment; each move adds the
        // pointer's total travel to this size.
        sizeStart_ = listBox_->ClientToScreen(TPoint(x, y));
        sizeOrigin_ = TPoint(GetWidth(), GetHeight());
    };
    listBox_->OnMouseMove = [this](TObject*, TShiftState, int x, int y) {
        if (!sizing_) return;
        const TPoint now = listBox_->ClientToScreen(TPoint(x, y));
        // New size is the start size plus the pointer travel, held to at least 20 wide and
        // RowHeight + 4 = 16 high. For example, a 150-wide popup dragged 200 pixels left stays 20
        // wide.
        SetBounds(GetLeft(), GetTop(), std::max(20, sizeOrigin_.x + now.x - sizeStart_.x),
                  std::max(RowHeight + 4, sizeOrigin_.y + now.y - sizeStart_.y));
    };
    listBox_->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int, int) {
        // The release that ends a resize is swallowed, so finishing a drag in the corner never
        // picks a row.
        if (sizing_) {
            sizing_ = false;
            return;
        }
        if (button == mbLeft && OnSelect) OnSelect(this);
    };
    listBox_->OnKeyPress = [this](TObject*, char& key) {
        // Enter picks the row; the key is cleared so the list box does not also act on it.
        if (key == '\r' && OnSelect) {
            key = 0;
            OnSelect(this);
        }
    };
}

// ---------------------------------------------------------------------------------------------
// Lookup

void TAdvEdit::UpdateLookup() {
    // Returns before touching the popup at all when lookup is off, so a popup already shown stays
    // as it is.
    if (!lookup_->GetEnabled()) return;
    AnsiString fragment = GetText();
    fragmentStart_ = 0;
    // With Multi, only the text after the last separator is matched. fragmentStart_ counts the
    // characters up to and including that separator, so the popup can sit under the fragment. For
    // example, "ab;cd" with ';' gives sep 2, fragmentStart_ 3 and fragment "cd".
    if (lookup_->GetMulti()) {
        const std::size_t sep = fragment.rfind(lookup_->GetSeparator());
        if (sep != AnsiString::npos) {
            fragmentStart_ = Length(fragment.substr(0, sep + 1));
            fragment = fragment.substr(sep + 1);
        }
    }
    // Too short a fragment hides any shown popup. With the default NumChars of 2, typing "a" shows
    // nothing and "ap" starts matching.
    if (Length(fragment) < lookup_->GetNumChars()) {
        if (lookupWindow_) lookupWindow_->Hide();
        return;
    }
    // The popup is made on first need and then kept; its draw and select handlers are bound only
    // here, once.
    if (!lookupWindow_) {
        lookupWindow_ = std::make_unique<TListHintWindow>(nullptr);
        TListBox* list = lookupWindow_->GetListBox();
        list->OnDrawItem = [this](TWinControl*, int index, const TRect& r, TOwnerDrawState state) {
            TListBox* lb = lookupWindow_->GetListBox();
            TCanvas* c = lb->GetCanvas();
            // The state is a bit set, so the selected flag is tested by its bit.
            const bool selected = state & (1u << odSelected);
            c->GetBrush()->SetColor(selected ? clHighlight : lb->GetColor());
            c->GetFont()->SetColor(selected ? clHighlightText : clWindowText);
            c->TextRect(r, r.Left + 2, r.Top, lb->GetItems()->Get(index));
        };
        lookupWindow_->OnSelect = [this](TObject*) { TakeLookupEntry(); };
    }
    TListHintWindow* window = lookupWindow_.get();
    TListBox* list = window->GetListBox();
    window->SetCaption("  ");
    window->SetColor(lookup_->GetColor());
    list->SetColor(lookup_->GetColor());
    list->GetFont()->SetName("Arial");
    list->GetFont()->SetSize(8);
    // The list is cleared and refilled on every call, inside BeginUpdate/EndUpdate so it redraws
    // once.
    list->GetItems()->BeginUpdate();
    list->GetItems()->Clear();
    // Matching is by prefix. Without CaseSensitive, both fragment and entry are upper-cased first,
    // so "ap" finds "Apple". An entry shorter than the fragment compares unequal and is left out.
    const bool exact = lookup_->GetCaseSensitive();
    const AnsiString key = exact ? fragment : AnsiUpperCase(fragment);
    const TStringList* display = lookup_->GetDisplayList();
    // Each row keeps its index in DisplayList as its object.
    for (int i = 0; i < display->Count(); ++i) {
        const AnsiString entry = display->Get(i);
        const AnsiString folded = exact ? entry : AnsiUpperCase(entry);
        // Each matching entry carries its DisplayList index as the row object. That index survives
        // the Sort below and lets TakeLookupEntry find the same position in ValueList.
        if (folded.compare(0, key.size(), key) == 0)
            list->GetItems()->AddObject(entry, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(i)));
    }
    list->GetItems()->Sort();
    list->GetItems()->EndUpdate();
    // No match hides the popup rather than showing an empty list.
    const int matches = list->Count();
    if (matches == 0) {
        window->Hide();
        return;
    }
    // The first row is preselected so Enter takes it at once.
    list->SetItemIndex(0);
    // Shown rows are the matches capped by DisplayCount. For example, 7 matches with DisplayCount
    // 4 give 4 rows and a height of 4 * 12 + 4 = 52.
    const int rows = std::min(matches, lookup_->GetDisplayCount());
    int width = window->GetWidth();
    // The width is worked out only while the popup is hidden, so a width the user dragged stays as
    // typing refines the list. It is the widest row text (at least 50), plus a scroll bar width
    // when there are more matches than shown rows, plus 10.
    if (!window->GetVisible()) {
        int widest = 50;
        for (int i = 0; i < matches; ++i)
            widest = std::max(widest, list->GetCanvas()->TextWidth(list->GetItems()->Get(i)));
        width = widest + (matches > lookup_->GetDisplayCount() ? GetSystemMetrics(SM_CXVSCROLL) : 0) + 10;
    }
    // The popup's top is 6 pixels above the edit's bottom. Its left is 8 pixels past the caret
    // position of the fragment's first character, counted after the prefix text.
    const TPoint bottom = ClientToScreen(TPoint(0, GetHeight() - 6));
    const TPoint first = ClientToScreen(PosFromChar(Length(prefix_) + fragmentStart_));
    window->SetBounds(first.x + 8, bottom.y, width, rows * RowHeight + 4);
    window->Show();
}

// Handles navigation keys while the popup shows and returns true for each key it used. Returns
// false when the popup is hidden or the key is not one of these.
bool TAdvEdit::LookupKeyDown(WORD key) {
    if (!LookupVisible()) return false;
    TListBox* list = lookupWindow_->GetListBox();
    const int last = list->Count() - 1;
    // A page is DisplayCount rows, the number the popup shows at once.
    const int page = lookup_->GetDisplayCount();
    switch (key) {
    case VK_RETURN:
        TakeLookupEntry();
        return true;
    case VK_HOME:
        list->SetItemIndex(0);
        return true;
    case VK_END:
        list->SetItemIndex(last);
        return true;
    case VK_NEXT:
        // Paging is held to the list ends. For example, at row 5 with last = 6 and a page of 4,
        // Page Down lands on 6.
        list->SetItemIndex(std::min(last, list->GetItemIndex() + page));
        return true;
    case VK_PRIOR:
        list->SetItemIndex(std::max(0, list->GetItemIndex() - page));
        return true;
    case VK_UP:
        list->SetItemIndex(std::max(0, list->GetItemIndex() - 1));
        return true;
    case VK_DOWN:
        list->SetItemIndex(std::min(last, list->GetItemIndex() + 1));
        return true;
    default:
        return false;
    }
}

// Takes the selected row. Focus returns to the edit first, the popup is hidden, the row's stored
// DisplayList index picks the value, both selection events fire, and then the text is replaced.
// The watch is checked after each step that can run outside handlers, since the edit may be gone.
void TAdvEdit::TakeLookupEntry() {
    // The focus, select and change handlers may free the edit.
    TDestroyWatch watch(this);
    if (CanFocus()) SetFocus();
    // Also stops when the popup was never made.
    if (watch.Destroyed() || !lookupWindow_) return;
    lookupWindow_->Hide();
    TListBox* list = lookupWindow_->GetListBox();
    const int row = list->GetItemIndex();
    // No selected row: the popup is already hidden and nothing is written.
    if (row < 0) return;
    const int index = static_cast<int>(reinterpret_cast<std::intptr_t>(list->GetItems()->GetObject(row)));
    const TStringList* values = lookup_->GetValueList();
    // The value is ValueList's entry at the same index when ValueList is long enough, otherwise
    // the display text. For example, with 2 values, picking display index 3 writes the display
    // text.
    AnsiString value = index < values->Count() ? values->Get(index) : list->GetItems()->Get(row);
    if (OnLookupSelect) OnLookupSelect(this, value);
    if (watch.Destroyed()) return;
    if (OnLookupIndexSelect) OnLookupIndexSelect(this, index, value);
    if (watch.Destroyed()) return;
    // With Multi, only the part after the last separator is replaced, so "red;gr" with "green"
    // chosen becomes "red;green". The caret goes to the end of the window text less the suffix,
    // right after the value.
    if (lookup_->GetMulti()) {
        const AnsiString text = GetText();
        const std::size_t sep = text.rfind(lookup_->GetSeparator());
        SetText((sep == AnsiString::npos ? AnsiString() : text.substr(0, sep + 1)) + value);
        if (!watch.Destroyed()) SetSelStart(Length(GetWindowText()) - Length(suffix_));
    } else {
        SetText(value);
        if (!watch.Destroyed()) SelectValue();
    }
}

// ---------------------------------------------------------------------------------------------
// Persistence

std::unique_ptr<TEditStore> TAdvEdit::OpenStore() const {
    // No store when persistence is off or no section is named; every caller then does nothing.
    if (!persistence_->GetEnable() || persistence_->GetSection().empty()) return nullptr;
    AnsiString key = persistence_->GetKey();
    const bool registry = persistence_->GetLocation() == plRegistry;
    // An ini file with no key uses the program's path with its extension changed to ".INI". A
    // registry key is taken as given, empty or not.
    if (!registry && key.empty()) key = ChangeFileExt(Application->GetExeName(), ".INI");
    return std::make_unique<TEditStore>(registry, key);
}

// Reads the stored history, appending to whatever the lookup lists already hold, and then the
// stored text.
void TAdvEdit::LoadLookupHistory() {
    const auto store = OpenStore();
    if (!store) return;
    const AnsiString section = persistence_->GetSection();
    if (lookup_->GetEnabled() && lookup_->GetHistory()) {
        // Entries are numbered from 1 under LOOKUPDISPLn and LOOKUPVALn, as SaveLookupHistory
        // writes them.
        const int n = store->ReadInteger(section, "LOOKUPCOUNT", 0);
        // Both lists stay aligned: every stored entry is taken, empty ones included; loading
        // stops at the first missing display entry.
        for (int i = 1; i <= n; ++i) {
            const AnsiString display = "LOOKUPDISPL" + IntToStr(i);
            if (!store->ValueExists(section, display)) break;
            lookup_->GetDisplayList()->Add(store->ReadString(section, display, ""));
            const AnsiString value = "LOOKUPVAL" + IntToStr(i);
            // A value is added only while ValueList holds exactly i - 1 entries, so each value
            // stays at its display entry's index. Once one is missing, say LOOKUPVAL2, the list
            // stays one short and every later value is skipped too.
            if (lookup_->GetValueList()->Count() == i - 1 && store->ValueExists(section, value))
                lookup_->GetValueList()->Add(store->ReadString(section, value, ""));
        }
    }
    // "@" is the not-stored mark: a missing entry leaves the text as it is.
    const AnsiString text = store->ReadString(section, GetName(), "@");
    if (text != "@") SetWindowText(text);
}

void TAdvEdit::SaveLookupHistory() {
    const auto store = OpenStore();
    if (!store) return;
    const AnsiString section = persistence_->GetSection();
    // The text is written with prefix and suffix under the edit's name, the form LoadLookupHistory
    // puts back with SetWindowText.
    store->WriteString(section, GetName(), prefix_ + GetText() + suffix_);
    if (lookup_->GetEnabled() && lookup_->GetHistory()) {
        const TStringList* display = lookup_->GetDisplayList();
        const TStringList* values = lookup_->GetValueList();
        // The count follows DisplayList. A value is written only for indices ValueList covers, so
        // a shorter ValueList leaves the later LOOKUPVALn unwritten.
        store->WriteInteger(section, "LOOKUPCOUNT", display->Count());
        for (int i = 1; i <= display->Count(); ++i) {
            store->WriteString(section, "LOOKUPDISPL" + IntToStr(i), display->Get(i - 1));
            if (i - 1 < values->Count())
                store->WriteString(section, "LOOKUPVAL" + IntToStr(i), values->Get(i - 1));
        }
    }
    store->UpdateFile(); // the text and the whole history in one write
}

// ---------------------------------------------------------------------------------------------
// Links

bool TAdvEdit::CheckURL() const {
    const AnsiString t = LowerCase(GetText());
    return t.find("://") != AnsiString::npos || (t.find('@') != AnsiString::npos && t.find('@') >= 1) ||
           t.compare(0, 4, "www.") == 0;
}

// Turning the option off removes the link look first, and UpdateURLLook then returns at once.
// Turning it on applies the look if the current text is a link.
void TAdvEdit::SetShowURL(bool v) {
    if (v == showURL_) return;
    showURL_ = v;
    if (!v) SetURLLook(false);
    UpdateURLLook();
}

// Changes the look only when the link state differs from what is shown, so unchanged text causes
// no repaint.
void TAdvEdit::UpdateURLLook() {
    if (!showURL_) return;
    const bool link = CheckURL();
    if (link != urlShown_) SetURLLook(link);
}

// Switches underline, link colour and hand cursor together; turning off sets normalFontColor_ and
// the default cursor.
void TAdvEdit::SetURLLook(bool on) {
    if (on == urlShown_) return;
    urlShown_ = on;
    if (on) {
        GetFont()->SetStyle(GetFont()->GetStyle() << fsUnderline);
        GetFont()->SetColor(urlColor_);
        SetCursor(crHandPoint);
    } else {
        GetFont()->SetStyle(GetFont()->GetStyle() >> fsUnderline);
        GetFont()->SetColor(normalFontColor_);
        SetCursor(crDefault);
    }
    Invalidate();
}

// Opens the text as a link on a left click, but only while it shows as a link, the edit has focus
// and ShowURL is on. The base handler runs first and may free the edit.
void TAdvEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TCustomEdit::MouseDown(button, shift, x, y);
    if (watch.Destroyed() || button != mbLeft || !urlShown_ || !focused_ || !showURL_) return;
    AnsiString url = GetText();
    bool show = true;
    // The handler may rewrite url, or set show to false to stop the opening.
    if (OnURLClick) OnURLClick(this, url, show);
    if (!show || watch.Destroyed()) return;
    // Bare addresses get their scheme so the desktop opener knows them.
    if (LowerCase(url).compare(0, 4, "www.") == 0)
        url = "http://" + url;
    else if (url.find('@') != AnsiString::npos && url.find("://") == AnsiString::npos &&
             LowerCase(url).compare(0, 7, "mailto:") != 0)
        url = "mailto:" + url;
    ShellExecute(GetHandle(), "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// ---------------------------------------------------------------------------------------------
// Drag-and-drop

void TEditDropTarget::DragMouseMove(TPoint pt, bool& allow) {
    // Drops are always allowed. The drop caret follows the character nearest the pointer and is
    // set only when it moves, since each set repaints the edit.
    allow = true;
    if (!edit_) return;
    const TPoint client = edit_->ScreenToClient(pt);
    const int index = edit_->CharFromPos(client.x, client.y);
    const TPoint caret = edit_->PosFromChar(index);
    if (caret.x != edit_->GetDropCaret().x || caret.y != edit_->GetDropCaret().y) edit_->SetDropCaret(caret);
}

HRESULT TEditDropTarget::DragLeave() {
    // (-1, -1) is the no-caret mark used throughout.
    if (edit_) edit_->SetDropCaret(TPoint(-1, -1));
    return S_OK;
}

// Keeps the key state of the drop for DropText, which reads its Ctrl bit to tell copy from move.
HRESULT TEditDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    keyState_ = keyState;
    return TAEDropTarget::Drop(data, keyState, pt, effect);
}

void TEditDropTarget::DropText(TPoint pt, const AnsiString& text) {
    if (!edit_) return;
    // Only the first line is dropped: the text is cut at its first CR and at its first LF, so
    // "ab\r\ncd" becomes "ab".
    AnsiString line = text;
    const std::size_t cr = line.find('\r');
    if (cr != AnsiString::npos) line.erase(cr);
    const std::size_t lf = line.find('\n');
    if (lf != AnsiString::npos) line.erase(lf);
    const TPoint client = edit_->ScreenToClient(pt);
    const int at = edit_->CharFromPos(client.x, client.y);
    const int selStart = edit_->GetSelStart(), selLength = edit_->GetSelLength();
    // A drop inside the edit's own selection, both ends included, is refused.
    if (edit_->DragInProgress() && at >= selStart && at <= selStart + selLength) {
        // Onto its own selection: nothing moves, so the source must not delete it either.
        dropRefused_ = true;
        edit_->SetDropCaret(TPoint(-1, -1));
        return;
    }
    int insertAt = at;
    // The change handler may free the edit.
    TAdvEdit* edit = edit_;
    TDestroyWatch watch(edit);
    // Moving inside the same edit without Ctrl deletes the selection first, and a drop point after
    // the selection shifts left by its length. Copy is 1-based, so Copy(window, 1, selStart) is
    // the first selStart characters. For example, "abcdef" with "bc" selected, dropped at 5,
    // leaves "adef" and inserts at 3, giving "ade" + text + "f".
    if (edit->DragInProgress() && !(keyState_ & MK_CONTROL)) {
        const AnsiString window = edit->GetWindowText();
        edit->SetWindowText(AdvEditText::Copy(window, 1, selStart) +
                            AdvEditText::Copy(window, selStart + selLength + 1, Length(window)));
        if (watch.Destroyed()) return;
        if (at > selStart) insertAt -= selLength;
    }
    edit->SetDropCaret(TPoint(-1, -1));
    const AnsiString window = edit->GetWindowText();
    edit->SetWindowText(AdvEditText::Copy(window, 1, insertAt) + line +
                        AdvEditText::Copy(window, insertAt + 1, Length(window)));
    if (watch.Destroyed()) return;
    // The caret ends after the inserted text with nothing selected. MouseMessage sees that empty
    // selection after the drag, so it does not delete the moved text a second time.
    edit->SetSelStart(insertAt + Length(line));
    edit->SetSelLength(0);
    edit->Invalidate();
}

// Repaints so the new drop caret shows.
void TAdvEdit::SetDropCaret(TPoint p) {
    dropCaret_ = p;
    Invalidate();
}

// Turning on creates a drop target, keeps one reference to it and registers it with OLE. Turning
// off revokes only a registration that succeeded, detaches the target from the edit and drops the
// edit's reference.
void TAdvEdit::SetOleDropTarget(bool v) {
    if (v == oleDropTarget_) return;
    oleDropTarget_ = v;
    if (v) {
        dropTarget_ = new TEditDropTarget(this);
        dropTarget_->AddRef();
        // A failed registration leaves the property set but nothing to revoke.
        dropRegistered_ = RegisterDragDrop(GetHandle(), dropTarget_) == S_OK;
    } else if (dropTarget_) {
        if (dropRegistered_) RevokeDragDrop(GetHandle());
        dropRegistered_ = false;
        dropTarget_->Detach();
        dropTarget_->Release();
        dropTarget_ = nullptr;
    }
}

// Filters mouse messages to let selected text be dragged out; true means the message was handled
// here.
bool TAdvEdit::MouseMessage(TMessage& msg) {
    const int x = GET_X_LPARAM(msg.LParam), y = GET_Y_LPARAM(msg.LParam);
    switch (msg.Msg) {
    case WM_LBUTTONDOWN: {
        const int at = CharFromPos(x, y);
        const int start = GetSelStart(), length = GetSelLength();
        // A left press on a focused edit inside its selection only marks a pending drag and is
        // swallowed, so the selection survives for the drag.
        if (Focused() && length >= 1 && at >= start && at < start + length) {
            dragPending_ = true;
            return true;
        }
        return false;
    }
    case WM_MOUSEMOVE: {
        // The drag starts on the first move after such a press and offers copy and move of the
        // selected text.
        if (!dragPending_ || GetSelLength() == 0 || !oleDropSource_) return false;
        const AnsiString text = GetSelText();
        dragInProgress_ = true;
        DWORD effect = DROPEFFECT_NONE;
        HRESULT r;
        // Handlers run during the drag and the change may free the edit.
        TDestroyWatch watch(this);
        try {
            // The call returns only when the drag ends. If it throws, the flags are cleared when
            // the edit still exists and the exception goes on.
            r = StartTextDoDragDrop(text, AnsiString(), DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
        } catch (...) {
            if (!watch.Destroyed()) dragInProgress_ = dragPending_ = false;
            throw;
        }
        if (watch.Destroyed()) return true;
        dragInProgress_ = false;
        dragPending_ = false;
        // A move that ended in a drop deletes the selected text here, at the source. The caret
        // stays where the text was and the edit is marked modified.
        if (r == DRAGDROP_S_DROP && effect == DROPEFFECT_MOVE && GetSelLength() > 0) {
            const AnsiString window = GetWindowText();
            const int start = GetSelStart(), length = GetSelLength();
            SetWindowText(AdvEditText::Copy(window, 1, start) +
                          AdvEditText::Copy(window, start + length + 1, Length(window)));
            if (watch.Destroyed()) return true;
            SetSelStart(start);
            SetModified(true);
        }
        SetDropCaret(TPoint(-1, -1));
        return true;
    }
    // A press and release without movement places the caret at the release point, as a normal
    // click would.
    case WM_LBUTTONUP:
        if (!dragPending_) return false;
        dragPending_ = false;
        SetSelStart(CharFromPos(x, y));
        SetSelLength(0);
        return true;
    default:
        return false;
    }
}
