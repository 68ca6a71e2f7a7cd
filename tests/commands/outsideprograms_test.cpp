// The programs the settings name: on the PATH by name, or by path.
#include <gtest/gtest.h>

#include <QFile>

#include "commands/outsideprograms.h"
#include "tempdir.h"

using namespace faldmark;

TEST(OutsidePrograms, ANameIsLookedForOnThePathAPathMustBeAnExecutableFile) {
    TempDir dir;
    const QString bin = QString::fromStdString(dir.path()) + QStringLiteral("bin");
    const QString calc = QString::fromStdString(dir.Write("bin/localc", "#!/bin/sh\n"));
    QFile::setPermissions(calc, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString text = QString::fromStdString(dir.Write("bin/readme", "text\n"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8());

    struct Case {
        QString setting;
        QString found;
    } cases[] = {
        {QStringLiteral("localc"), calc},
        {QStringLiteral(" localc "), calc},
        {QStringLiteral("readme"), QString()},  // not executable
        {QStringLiteral("csved"), QString()},   // not on the PATH
        {calc, calc},
        {QString(calc).replace(u'/', u'\\'), calc},  // a path written on Windows
        {text, QString()},
        {bin, QString()},  // a folder
        {bin + QStringLiteral("/nothing"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(FindProgram(c.setting), c.found) << c.setting.toStdString();
    qputenv("PATH", path);
}
