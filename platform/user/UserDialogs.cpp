// Message boxes, modal waits and the folder, font and colour choosers, all through one hook.
#include "user/UserPrivate.h"

#include "gdi/Gdi.h"
#include "testing/Probes.h"

#include <QApplication>
#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QString Q(const AnsiString& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
AnsiString A(const QString& s) {
    QByteArray b = s.toUtf8();
    return AnsiString(b.constData(), static_cast<std::size_t>(b.size()));
}

// Puts the dialog over the window it belongs to (the named one, else the active one; never a menu's)
// as the toolkit places a child dialog, but leaves it no one's child: a child goes with its parent,
// and this dialog lives on its caller's stack while that window may be deleted under it.
void PlaceOver(QDialog& dialog, HWND window) {
    // Nor does a stay-on-top tool window of the program hide it (its flag first: a change of the
    // flags writes the window's type afresh).
    KeepAboveProgram(&dialog);
    QWidget* owner = OwnerWindow(WidgetFromHandle(window));
    dialog.winId(); // the dialog's window, to hold the owner's as its transient parent
    if (QWindow* handle = dialog.windowHandle())
        handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
    // A modal dialog minimised would leave the program waiting behind nothing on screen.
    AskNoMinimiseMaximise(&dialog);
}

// The face's own name of the font's weight and slant; the shortest (plain rather than condensed)
// when several match, empty when none does.
QString FaceStyleName(const QFont& font) {
    QString best;
    const QStringList families = font.families();
    if (families.isEmpty()) return best;
    const QString& family = families.constFirst();
    const int weight = font.bold() ? QFont::Bold : QFont::Normal;
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style) != font.italic()) continue;
        if (QFontDatabase::weight(family, style) != weight) continue;
        if (best.isEmpty() || style.size() < best.size()) best = style;
    }
    return best;
}

// Runs a dialog modally in an event loop that the program's orderly end (PostQuitMessage) also ends,
// so a signal or a quit never waits for the user to answer. The dialog's result; Rejected when the
// end closed it or it never showed because the end was already under way.
int ExecUntilQuit(QDialog& dialog) {
    if (UserPrivate::QuitPending()) return QDialog::Rejected;
    QEventLoop loop;
    auto finished = QObject::connect(&dialog, &QDialog::finished, &loop, [&loop] { loop.exit(0); });
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // The window's requests reach the display before the loop may block: a dialog opened from a
    // posted message never waits unmapped for the next event from the display.
    QGuiApplication::sync();
    UserPrivate::PushQuitableLoop(&loop);
    if (dialog.isVisible() && !UserPrivate::QuitPending()) loop.exec();
    UserPrivate::PopQuitableLoop(&loop);
    QObject::disconnect(finished);
    if (dialog.isVisible()) dialog.reject();
    return dialog.result();
}

int ShowMessageBox(const TDialogRequest& r) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (r.Flags & MB_ICONMASK) {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONWARNING:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    struct TButton {
        QMessageBox::StandardButton Button;
        int Id;
    };
    std::vector<TButton> buttons;
    switch (r.Flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        buttons = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox box(icon, Q(r.Caption), Q(r.Text), QMessageBox::NoButton);
    for (const auto& b : buttons)
        box.addButton(b.Button);
    const std::size_t defaultIndex = (r.Flags & MB_DEFBUTTON3) ? 2 : (r.Flags & MB_DEFBUTTON2) ? 1 : 0;
    if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex].Button);
    if (r.Flags & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    PlaceOver(box, r.Window);
    ExecUntilQuit(box);
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& b : buttons) {
        if (b.Button == clicked) return b.Id;
    }
    // Closed without a button: Cancel when offered, otherwise the only button (OK).
    for (const auto& b : buttons) {
        if (b.Id == IDCANCEL) return IDCANCEL;
    }
    return buttons.size() == 1 ? buttons[0].Id : IDCANCEL;
}

// Ends a modal wait when the window is hidden.
class THideWatcher : public QObject {
public:
    explicit THideWatcher(QEventLoop* loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) loop_->exit(0);
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* loop_;
};

int RunModalWait(const TDialogRequest& r) {
    QPointer<QWidget> widget = WidgetFromHandle(r.Window);
    if (!widget) return IDCANCEL;
    QEventLoop loop;
    THideWatcher watcher(&loop);
    widget->installEventFilter(&watcher);
    auto destroyed = QObject::connect(widget, &QObject::destroyed, &loop, [&loop] { loop.exit(0); });
    if (!widget->isVisible()) widget->show();
    UserPrivate::PushQuitableLoop(&loop);
    if (widget->isVisible() && !UserPrivate::QuitPending()) loop.exec();
    UserPrivate::PopQuitableLoop(&loop);
    QObject::disconnect(destroyed);
    if (widget) widget->removeEventFilter(&watcher);
    return IDOK;
}

int RunRealDialog(TDialogRequest& r) {
    switch (r.Kind) {
    case TDialogRequest::dkMessageBox:
        return ShowMessageBox(r);
    case TDialogRequest::dkModalWait:
        return RunModalWait(r);
    case TDialogRequest::dkSelectFolder: {
        QFileDialog dialog(nullptr, Q(r.Caption.empty() ? r.Text : r.Caption), Q(r.Folder));
        PlaceOver(dialog, r.Window);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (ExecUntilQuit(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
        const QString folder = dialog.selectedFiles().constFirst();
        if (folder.isEmpty()) return IDCANCEL;
        r.Folder = A(folder);
        return IDOK;
    }
    case TDialogRequest::dkFont: {
        // Start on the face the name is drawn in: the chooser lists installed families only and
        // would fall back to the default face for a name such as "Courier New".
        QFont initial(QString::fromLatin1(SubstituteFontFamily(r.FontName.c_str(), DEFAULT_PITCH)));
        if (r.FontSize > 0) initial.setPointSize(r.FontSize);
        initial.setBold(r.FontStyle & 1);
        initial.setItalic(r.FontStyle & 2);
        initial.setUnderline(r.FontStyle & 4);
        initial.setStrikeOut(r.FontStyle & 8);
        // The chooser finds the style by its name, and faces name their regular style differently
        // ("Regular", "Book"); without the face's own name it starts on its first style.
        const QString style = FaceStyleName(initial);
        if (!style.isEmpty()) initial.setStyleName(style);
        QFontDialog dialog(initial);
        PlaceOver(dialog, r.Window);
        if (!r.Caption.empty()) dialog.setWindowTitle(Q(r.Caption));
        if (ExecUntilQuit(dialog) != QDialog::Accepted) return IDCANCEL;
        const QFont font = dialog.selectedFont();
        r.FontName = A(font.family());
        r.FontSize = font.pointSize();
        r.FontStyle = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                      (font.strikeOut() ? 8 : 0);
        return IDOK;
    }
    case TDialogRequest::dkColor: {
        QColorDialog dialog(QColor(GetRValue(r.Color), GetGValue(r.Color), GetBValue(r.Color)));
        PlaceOver(dialog, r.Window);
        if (!r.Caption.empty()) dialog.setWindowTitle(Q(r.Caption));
        if (ExecUntilQuit(dialog) != QDialog::Accepted) return IDCANCEL;
        const QColor color = dialog.selectedColor();
        if (!color.isValid()) return IDCANCEL;
        r.Color = RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()),
                      static_cast<BYTE>(color.blue()));
        return IDOK;
    }
    }
    return IDCANCEL;
}

const char* KindName(TDialogRequest::TKind kind) {
    switch (kind) {
    case TDialogRequest::dkMessageBox:
        return "MessageBox";
    case TDialogRequest::dkModalWait:
        return "ModalWait";
    case TDialogRequest::dkSelectFolder:
        return "SelectFolder";
    case TDialogRequest::dkFont:
        return "Font";
    case TDialogRequest::dkColor:
        return "Color";
    }
    return "Dialog";
}

} // namespace

AnsiString AutoAnswerText(const TDialogRequest& request) {
    return AnsiString(KindName(request.Kind)) + ": " + request.Caption + ": " + request.Text;
}

int AutoAnswer(const TDialogRequest& request) {
    switch (request.Kind) {
    case TDialogRequest::dkMessageBox:
        switch (request.Flags & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDCANCEL;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        default:
            return IDOK;
        }
    case TDialogRequest::dkModalWait:
        return IDOK;
    default:
        return IDCANCEL;
    }
}

int RunDialog(TDialogRequest& request) {
    int answer = 0;
    if (TestProbes::DialogRequested && TestProbes::DialogRequested(request, answer)) return answer;
    const char* autoAnswer = std::getenv("SKARVEL_AUTO_ANSWER");
    if (autoAnswer && *autoAnswer) {
        std::fprintf(stderr, "%s\n", AutoAnswerText(request).c_str());
        std::fflush(stderr);
        return AutoAnswer(request);
    }
    int result = 0;
    CallOnUserInterfaceThread([&] { result = RunRealDialog(request); }, true);
    return result;
}

int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
    TDialogRequest request;
    request.Kind = TDialogRequest::dkMessageBox;
    request.Text = text ? text : "";
    request.Caption = caption ? caption : "Error";
    request.Flags = type;
    request.Window = window;
    return RunDialog(request);
}

void MessageBeep(UINT) {
    QApplication::beep();
}
