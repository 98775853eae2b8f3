// Opening at login is an XDG autostart entry; its status is read back from the file.
#include "app/login_item.h"

#include "model/kelv_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(LoginItem, WritesAnEntryThatStartsTheProgramAndRemovesIt)
{
    QTemporaryDir home;
    const QString path = home.filePath("config/autostart/kelvoran.desktop");
    LoginItem item(path, "/opt/My Apps/kelvoran$1\"x");
    EXPECT_FALSE(item.enabled());

    item.setEnabled(true);
    EXPECT_TRUE(item.enabled());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    // Quoted, with the characters the quoting keeps special escaped.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/My Apps/kelvoran\\$1\\\"x\"\n")) << text.toStdString();

    item.setEnabled(false);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(item.enabled());
    item.setEnabled(false); // nothing to remove is no failure
}

TEST(LoginItem, ReadsTheDesktopsOwnSwitches)
{
    QTemporaryDir home;
    const QString path = home.filePath("kelvoran.desktop");
    LoginItem item(path, "/usr/bin/kelvoran");
    const struct {
        QByteArray text;
        bool enabled;
    } cases[] = {
        {LoginItem::entryText("/usr/bin/kelvoran"), true},
        {LoginItem::entryText("/usr/bin/kelvoran") + "Hidden=true\n", false},
        {"[Desktop Entry]\nType=Application\nExec=kelvoran\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nType=Application\n", false},        // nothing to start
        {"[Other]\nType=Application\nExec=kelvoran\n", false}, // not the entry group
        {"", false},
    };
    for (const auto& c : cases) {
        writeFile(path, c.text);
        EXPECT_EQ(item.enabled(), c.enabled) << c.text.toStdString();
    }
}

TEST(LoginItem, AFolderThatCannotBeMadeIsReportedAndNothingIsWritten)
{
    QTemporaryDir home;
    writeFile(home.filePath("autostart"), "a file where the folder belongs");
    LoginItem item(home.filePath("autostart/kelvoran.desktop"), "/usr/bin/kelvoran");
    try {
        item.setEnabled(true);
        FAIL() << "no error";
    } catch (const KelvError& e) {
        EXPECT_TRUE(e.message().startsWith("Kelvoran could not add its login entry")) << e.message().toStdString();
    }
    EXPECT_FALSE(item.enabled());
}

} // namespace
