#include "shell/aboutdlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "logmgr/logmgr.h"
#include "platform/folders.h"
#include "platform/helpers.h"
#include "shell/appicon.h"

namespace faldmark {

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAboutDlg"));
    setWindowTitle(QStringLiteral("About Faldmark"));
    resize(640, 560);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIconPixmap(72));
    icon->setAlignment(Qt::AlignTop);
    auto* title = new QLabel(
        QStringLiteral("<b style=\"font-size:16pt\">Faldmark</b><br>Climate reports for livestock houses"), this);
    // The version text is escaped before its line breaks become <br>, so characters in version
    // strings show literally instead of being taken as markup.
    auto* versions = new QLabel(VersionText().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")), this);
    versions->setObjectName(QStringLiteral("VersionLabel"));
    // This lets the version lines be selected and copied.
    versions->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* heading = new QVBoxLayout;
    heading->addWidget(title);
    heading->addWidget(versions);
    heading->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(heading, 1);

    auto* licences = new QTextBrowser(this);
    licences->setObjectName(QStringLiteral("LicenceText"));
    licences->setOpenExternalLinks(true);
    licences->setHtml(LicenceText());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(licences, 1);
    layout->addWidget(buttons);
}

QString TAboutDlg::VersionText() {
    // qVersion is the Qt library running now and QT_VERSION_STR is the one the program was
    // compiled against; they differ when the program runs on another Qt build.
    return QStringLiteral("Program version %1\nData-source library: %2\nQt %3 (built with %4)")
        .arg(VersionInfo(QStringLiteral("FileVersion")), TLogMgr::VersionStr(), QString::fromLatin1(qVersion()),
             QStringLiteral(QT_VERSION_STR));
}

QString TAboutDlg::LicenceText() {
    return QStringLiteral(
        "<p><b>Faldmark</b> and its data-source library librillog are distributed together with the libraries "
        "below. Because Faldmark's charts are drawn with QCustomPlot, which is licensed under the GNU General "
        "Public License, Faldmark as distributed may be copied and changed under the terms of the GNU General "
        "Public License, version 3 or (at your option) any later version. It comes with NO WARRANTY.</p>"
        "<table cellspacing=\"0\" cellpadding=\"4\" border=\"1\">"
        "<tr><th align=\"left\">Library</th><th align=\"left\">Used for</th><th align=\"left\">Licence</th></tr>"
        "<tr><td>Qt 6 (Core, Gui, Widgets, Network, PrintSupport, D-Bus)</td><td>windows, printing, network, "
        "dial-up connections</td><td>GNU Lesser General Public License version 3</td></tr>"
        "<tr><td>QCustomPlot</td><td>charts</td><td>GNU General Public License version 3 or later</td></tr>"
        "<tr><td>libxml2</td><td>reading the servers' folder listings</td><td>MIT licence</td></tr>"
        "<tr><td>Nettle</td><td>MD5 and RC2 for protected files</td><td>GNU Lesser General Public License "
        "version 3 or later, or GNU General Public License version 2 or later</td></tr>"
        "<tr><td>GNU C++ library (libstdc++) and GCC runtime</td><td>the C++ language</td><td>GNU General "
        "Public License version 3 with the GCC Runtime Library Exception</td></tr>"
        "<tr><td>GNU C library</td><td>the system</td><td>GNU Lesser General Public License version 2.1 or "
        "later</td></tr>"
        "</table>"
        "<p>%1 The full texts of the licences are in <tt>/usr/share/common-licenses/</tt> on Debian systems, "
        "and each library's copyright file is in <tt>/usr/share/doc/</tt> with its package.</p>")
        .arg(CopyrightPointer());
}

QString TAboutDlg::CopyrightFile() {
    // cleanPath folds the "..": with a program folder ending in bin/, the result is in the
    // share/doc folder beside it.
    return QDir::cleanPath(ProgramFolder() + QStringLiteral("../share/doc/faldmark/copyright"));
}

QString TAboutDlg::CopyrightPointer() {
    const QString file = CopyrightFile();
    // isFile is also false for a folder of that name, which then gets the web link too.
    if (!QFileInfo(file).isFile())  // a program moved out of its installation
        return QStringLiteral("The licence: <a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">"
                              "https://www.gnu.org/licenses/gpl-3.0.html</a>.");
    // The href is the fully encoded file URL, so spaces and similar characters are
    // percent-encoded, while the shown text is the HTML-escaped path.
    return QStringLiteral("Faldmark's copyright and licence: <a href=\"%1\">%2</a>.")
        .arg(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded), file.toHtmlEscaped());
}

}  // namespace faldmark
