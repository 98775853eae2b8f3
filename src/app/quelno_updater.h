#pragma once

#include "ui/update_checker.h"
#include "ui/update_feed.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class Defaults;
class QNetworkAccessManager;
class QNetworkReply;

// Looks for a newer Kelvoran in the update feed and tells the user, with a link to the
// release page. It never downloads or installs anything: running downloaded code unchecked
// is no safe way to update. Checks run only over https, never while a capture or an export
// runs, and a check asked for from Settings waits until the sheet has closed.
class QuelnoUpdater final : public UpdateChecker {
    Q_OBJECT

public:
    // What the build fixes: the update origins it accepts and the feed address it carries.
    struct Configuration {
        QStringList acceptedOrigins;
        QVariant feedAddressEntry;
        QString currentVersion;
        // Trusted beside the system's authorities (a test server's own certificate).
        QList<QSslCertificate> extraAuthorities;
        // How long a whole check may take, however slowly the answer trickles in.
        int checkDeadlineMs = 60 * 1000;
    };

    static QString feedPath() { return QStringLiteral("updater/appcast.xml"); }
    // The build's own configuration and the origin it is configured with at launch.
    static Configuration buildConfiguration();
    static QString buildOrigin();

    QuelnoUpdater(Defaults& defaults, Configuration configuration, QObject* parent = nullptr);
    ~QuelnoUpdater() override;

    bool canCheck() const override { return canCheck_; }
    bool automaticChecks() const override { return automaticChecks_; }
    const QString& status() const override { return status_; }
    const QUrl& releasePage() const override { return releasePage_; }
    bool configured() const { return started_; }
    std::optional<QUrl> feedAddress() const;

    // The model whose state decides whether a check may run; held weakly.
    void setModel(AppModel* model);

    void configure(const QUrl& origin);
    // Nothing before configuration.
    void setAutomaticChecks(bool enabled) override;
    void checkForUpdates() override;
    void settingsDismissed() override;

    static QString refusalMessage();

signals:
    // A check ended, found or not, failed or refused.
    void checkFinished();

private:
    bool idle() const;
    void checkNow(bool userInitiated);
    void finishCheck(QNetworkReply* reply, bool userInitiated);
    void setStatus(const QString& status, const QUrl& releasePage = {});
    void tellUser(bool failed);
    void setCanCheck(bool value);
    void scheduleAutomaticCheck();

    Defaults& defaults_;
    Configuration configuration_;
    QPointer<AppModel> model_;
    bool canCheck_ = false;
    bool automaticChecks_ = true;
    QString status_;
    QUrl releasePage_;
    std::optional<QUrl> origin_;
    bool started_ = false;
    std::unique_ptr<QNetworkAccessManager> network_;
    QPointer<QNetworkReply> running_;
    bool overDeadline_ = false;
    QTimer automaticTimer_;
    std::function<void()> afterSettingsDismissal_;
};
