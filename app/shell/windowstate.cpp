/*
 * Saves and restores the main window's position and tool-bar layout through TIniReg sections. Save
 * writes Left, Top, Width, Height and WindowState under State\TForm1 and the saveState blob under
 * Bars. Restore reads them back and moves the rectangle onto a screen. When KeepDesignedBars is
 * called before Restore, it captures the built layout rather than the stored one, and ResetBars
 * returns to it.
 */
#include "shell/windowstate.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "platform/inireg.h"

namespace faldmark {
namespace {

const QString kStateKey = QStringLiteral("State\\TForm1");
const QString kBarsKey = QStringLiteral("Bars");
const QString kLayout = QStringLiteral("Layout");
constexpr int kMaximised = 2;

// The rectangle moved and shrunk as needed to lie on the screen nearest it.
QRect OnScreen(QRect r) {
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return r;
    QRect avail = screen->availableGeometry();
    r.setWidth(qMin(r.width(), avail.width()));
    r.setHeight(qMin(r.height(), avail.height()));
    if (r.right() > avail.right()) r.moveRight(avail.right());
    if (r.bottom() > avail.bottom()) r.moveBottom(avail.bottom());
    if (r.left() < avail.left()) r.moveLeft(avail.left());
    if (r.top() < avail.top()) r.moveTop(avail.top());
    return r;
}

}  // namespace

void TWindowState::KeepDesignedBars() { designedBars_ = window_->saveState(kBarsVersion); }

void TWindowState::Restore() {
    TIniReg state(kStateKey);
    if (state.ValueExists(QStringLiteral("Width"))) {
        QRect r(state.ReadInteger(QStringLiteral("Left"), 0), state.ReadInteger(QStringLiteral("Top"), 0),
                state.ReadInteger(QStringLiteral("Width"), window_->width()),
                state.ReadInteger(QStringLiteral("Height"), window_->height()));
        // A stored size of zero or less is ignored, and the designed geometry stays.
        if (r.width() > 0 && r.height() > 0) window_->setGeometry(OnScreen(r));
        if (state.ReadInteger(QStringLiteral("WindowState"), 0) == kMaximised)
            window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
    }
    QByteArray bars = TIniReg(kBarsKey).ReadBinary(kLayout, QByteArray());
    // restoreState refuses a blob saved with another kBarsVersion and keeps the current layout.
    if (!bars.isEmpty()) window_->restoreState(bars, kBarsVersion);
}

void TWindowState::Save() {
    const bool maximised = window_->isMaximized();
    // A maximised or minimised window keeps the place it returns to.
    QRect r = window_->isMaximized() || window_->isMinimized() ? window_->normalGeometry() : window_->geometry();
    if (!r.isValid()) r = window_->geometry();
    TIniReg state(kStateKey);
    state.WriteInteger(QStringLiteral("Left"), r.left());
    state.WriteInteger(QStringLiteral("Top"), r.top());
    state.WriteInteger(QStringLiteral("Width"), r.width());
    state.WriteInteger(QStringLiteral("Height"), r.height());
    state.WriteInteger(QStringLiteral("WindowState"), maximised ? kMaximised : 0);
    // The bars are stored with the same version number that Restore passes.
    TIniReg(kBarsKey).WriteBinary(kLayout, window_->saveState(kBarsVersion));
}

void TWindowState::ResetBars() {
    if (!designedBars_.isEmpty()) window_->restoreState(designedBars_, kBarsVersion);
}

}  // namespace faldmark
