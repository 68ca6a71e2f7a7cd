// Where the main window was and how its tool bars were laid out, kept in
// the settings store: position and size under "State\TForm1" (Left, Top,
// Width, Height, and WindowState: 0 normal, 2 maximised), the tool-bar
// layout under "Bars" (Layout).
#pragma once

#include <QByteArray>

class QMainWindow;

namespace faldmark {

class TWindowState {
public:
    static constexpr int kBarsVersion = 1;

    explicit TWindowState(QMainWindow* window) : window_(window) {}

    // Takes the designed tool-bar layout, for ResetBars.
    void KeepDesignedBars();
    // Puts the window where it was (kept on a screen) and its bars as they
    // were; without a stored state the window keeps its designed size.
    void Restore();
    void Save();
    // The designed tool-bar layout again.
    void ResetBars();

private:
    QMainWindow* window_;
    QByteArray designedBars_;
};

}  // namespace faldmark
