// TFrmI2S, the I2S window: "Go" runs the number draw over every registered
// site's data (i2s.h), showing the site being dealt and the draw in a large
// label; "Stop" ends it at the next row.  Six number boxes hold the
// player's own numbers.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "platform/registryfile.h"
#include "sites/i2s.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace faldmark {

class TFrmI2S : public QDialog, private TI2SView {
    Q_OBJECT
public:
    TFrmI2S(const QString& mainLogDir, const RegistryFile& registry = RegistryFile(), QWidget* parent = nullptr);
    ~TFrmI2S() override;

    // "Go" while idle, "Stop" while running.
    void ButtGoClick();
    bool IsRunning() const { return running_; }
    const TBallDraw& Draw() const { return draw_; }
    QLabel* SiteLabel() const { return lblSite_; }
    QLabel* NumbersLabel() const { return lblNums_; }
    QPushButton* GoButton() const { return buttGo_; }

    // Closing the window stops a draw first.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceNumberBoxes();
    // TI2SView
    void SiteStarted(const QString& name, int days) override;
    void DayPassed(const TBallDraw& draw) override;
    bool Running() const override { return running_; }

    QString mainLogDir_;
    RegistryFile registry_;
    TBallDraw draw_;
    bool running_ = false;
    QLabel* lblSite_ = nullptr;
    QLabel* lblNums_ = nullptr;
    QPushButton* buttGo_ = nullptr;
    QProgressBar* pbSite_ = nullptr;
    QWidget* panel_ = nullptr;
    std::array<QLineEdit*, 6> boxes_{};
};

}  // namespace faldmark
