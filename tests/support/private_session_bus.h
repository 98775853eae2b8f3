#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own. With the machine's session configuration, services such
// as the desktop's accessibility bus are started on demand, their settings kept in memory so
// nothing of the machine's changes; `bare` leaves every service out, as a desktop without
// them has.
class PrivateSessionBus {
public:
    enum class Services { installed, bare };

    explicit PrivateSessionBus(Services services = Services::installed)
    {
        QString config = QStringLiteral("/usr/share/dbus-1/session.conf");
        if (services == Services::bare) {
            config = dir_.filePath(QStringLiteral("bare.conf"));
            QFile file(config);
            if (!file.open(QIODevice::WriteOnly))
                return;
            // The machine's session policy, without its service folders.
            file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                      "<auth>EXTERNAL</auth><policy context=\"default\">"
                                      "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                      "<allow own=\"*\"/></policy></busconfig>")
                           .arg(dir_.path())
                           .toUtf8());
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        daemon_.setProcessEnvironment(environment);
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted())
            return;
        const QDeadlineTimer deadline(10000);
        while (!daemon_.canReadLine() && !deadline.hasExpired())
            daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000))
            daemon_.kill();
    }

    // Empty when the bus did not start.
    const QString& address() const { return address_; }

    static bool accessibilityInstalled()
    {
        return QFile::exists(QStringLiteral("/usr/share/dbus-1/services/org.a11y.Bus.service"));
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};
