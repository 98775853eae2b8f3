#pragma once

#include <QString>

// Opening Kelvoran at login: an autostart entry in the user's XDG autostart folder
// (~/.config/autostart/kelvoran.desktop). The status is read back from that file each time,
// so a change made by the desktop's own settings shows too.
class LoginItem {
public:
    LoginItem(); // the user's autostart entry, starting this program
    LoginItem(QString desktopFilePath, QString program);

    const QString& path() const { return path_; }

    // True when the entry exists and the desktop would start it.
    bool enabled() const;
    // Writes or removes the entry; throws KelvError with a sentence for the user.
    void setEnabled(bool enabled);

    // The entry's text for a given program path.
    static QByteArray entryText(const QString& program);

private:
    QString path_;
    QString program_;
};
