#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// The update checker as the Settings sheet shows and drives it.
class UpdateChecker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(bool automaticChecks READ automaticChecks NOTIFY automaticChecksChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QUrl releasePage READ releasePage NOTIFY statusChanged)

public:
    using QObject::QObject;

    virtual bool canCheck() const = 0;
    virtual bool automaticChecks() const = 0;
    virtual const QString& status() const = 0;
    // The release page of the newer version found; empty otherwise.
    virtual const QUrl& releasePage() const = 0;

    virtual void setAutomaticChecks(bool enabled) = 0;
    // A check the user asked for.
    virtual void checkForUpdates() = 0;
    // The Settings sheet has closed.
    virtual void settingsDismissed() = 0;

signals:
    void canCheckChanged();
    void automaticChecksChanged();
    void statusChanged();
};
