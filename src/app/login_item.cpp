#include "app/login_item.h"

#include "model/kelv_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A value of an Exec line: quoted, with the characters the quoting keeps special escaped,
// and "%" doubled so it is not read as a field code.
QString execArgument(const QString& program)
{
    QString escaped;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    escaped.replace(u'%', QStringLiteral("%%"));
    return u'"' + escaped + u'"';
}

// The value of `key` in the [Desktop Entry] group, or a null string.
QString entryValue(const QByteArray& text, const QString& key)
{
    bool inEntry = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

} // namespace

LoginItem::LoginItem()
    : LoginItem(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                    + QStringLiteral("/autostart/kelvoran.desktop"),
                QCoreApplication::applicationFilePath())
{
}

LoginItem::LoginItem(QString desktopFilePath, QString program)
    : path_(std::move(desktopFilePath)), program_(std::move(program))
{
}

QByteArray LoginItem::entryText(const QString& program)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kelvoran\n"
                          "Comment=Screenshots, recordings and step guides\n"
                          "Exec=%1\n"
                          "Icon=kelvoran\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program))
        .toUtf8();
}

bool LoginItem::enabled() const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(64 * 1024);
    if (entryValue(text, QStringLiteral("Type")) != u"Application" || entryValue(text, QStringLiteral("Exec")).isEmpty())
        return false;
    // Desktops switch an entry off with either key rather than deleting it.
    return entryValue(text, QStringLiteral("Hidden")) != u"true"
           && entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) != u"false";
}

void LoginItem::setEnabled(bool enabled)
{
    if (!enabled) {
        if (QFileInfo::exists(path_) && !QFile::remove(path_))
            throw KelvError(
                QStringLiteral("Kelvoran could not remove its login entry at %1. Check that the folder is writable.")
                    .arg(QDir::toNativeSeparators(path_)));
        return;
    }
    const QString folder = QFileInfo(path_).absolutePath();
    QSaveFile file(path_);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(entryText(program_)) < 0
        || !file.commit())
        throw KelvError(QStringLiteral("Kelvoran could not add its login entry at %1. Check that the folder is writable.")
                            .arg(QDir::toNativeSeparators(path_)));
}
