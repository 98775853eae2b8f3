#include "app/quelno_updater.h"

#include "app/app_model.h"
#include "model/kelv_error.h"
#include "platform/defaults.h"
#include "ui/settings_keys.h"
#include "ui/update_policy.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

const QString unavailable = QStringLiteral("Update configuration is unavailable. Contact support.");
// A feed is a few kilobytes; anything far larger is not one.
constexpr qint64 maximumFeedBytes = 1 << 20;
constexpr int firstAutomaticCheckMs = 60 * 1000;
constexpr int automaticIntervalMs = 24 * 60 * 60 * 1000;
// Versions are short; a feed's longer text is cut before it reaches a label.
constexpr qsizetype longestShownVersion = 64;

QString shown(const QString& text)
{
    return text.size() > longestShownVersion ? text.left(longestShownVersion - 1) + u'…' : text;
}

} // namespace

QuelnoUpdater::Configuration QuelnoUpdater::buildConfiguration()
{
    Configuration configuration;
    configuration.acceptedOrigins = {buildOrigin(), QStringLiteral("https://staging.kelvoran.app")};
    configuration.feedAddressEntry = QStringLiteral("https://kelvoran.app/updater/appcast.xml");
    configuration.currentVersion = QCoreApplication::applicationVersion();
    return configuration;
}

QString QuelnoUpdater::buildOrigin()
{
    return QStringLiteral("https://kelvoran.app");
}

QString QuelnoUpdater::refusalMessage()
{
    return QStringLiteral("Finish your capture or export before checking for updates.");
}

QuelnoUpdater::QuelnoUpdater(Defaults& defaults, Configuration configuration, QObject* parent)
    : UpdateChecker(parent), defaults_(defaults), configuration_(std::move(configuration)),
      status_(QStringLiteral("Update checks are not set up yet."))
{
    automaticTimer_.setSingleShot(true);
    automaticTimer_.setInterval(firstAutomaticCheckMs);
    connect(&automaticTimer_, &QTimer::timeout, this, [this] {
        // The first look comes a minute after launch, then once a day.
        automaticTimer_.setInterval(automaticIntervalMs);
        scheduleAutomaticCheck();
        checkNow(false);
    });
}

QuelnoUpdater::~QuelnoUpdater()
{
    if (running_)
        running_->abort();
}

std::optional<QUrl> QuelnoUpdater::feedAddress() const
{
    if (!origin_)
        return std::nullopt;
    QUrl address = *origin_;
    QString path = address.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    address.setPath(path + feedPath());
    return address;
}

void QuelnoUpdater::setModel(AppModel* model)
{
    model_ = model;
}

void QuelnoUpdater::configure(const QUrl& origin)
{
    const QString address = origin.toString();
    // Only https origins are accepted: the feed decides what the user is sent to.
    const QVariant& entry = configuration_.feedAddressEntry;
    if (origin.scheme() != u"https" || !configuration_.acceptedOrigins.contains(address)
        || entry.typeId() != QMetaType::QString || entry.toString() != address + u'/' + feedPath()) {
        setStatus(unavailable);
        return;
    }
    origin_ = origin;
    if (started_)
        return;
    network_ = std::make_unique<QNetworkAccessManager>();
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    network_->setStrictTransportSecurityEnabled(true);
    started_ = true;
    automaticChecks_ = defaults_.contains(SettingsKeys::automaticUpdateChecks)
                           ? defaults_.boolean(SettingsKeys::automaticUpdateChecks)
                           : true;
    emit automaticChecksChanged();
    setCanCheck(true);
    scheduleAutomaticCheck();
    setStatus(QStringLiteral("Kelvoran checks here for new versions and links to their release page. It never downloads "
                             "or installs anything itself."));
}

void QuelnoUpdater::setAutomaticChecks(bool enabled)
{
    if (!started_ || enabled == automaticChecks_)
        return;
    automaticChecks_ = enabled;
    defaults_.setBool(SettingsKeys::automaticUpdateChecks, enabled);
    scheduleAutomaticCheck();
    emit automaticChecksChanged();
}

void QuelnoUpdater::scheduleAutomaticCheck()
{
    if (!started_ || !automaticChecks_) {
        automaticTimer_.stop();
        return;
    }
    automaticTimer_.start();
}

void QuelnoUpdater::checkForUpdates()
{
    if (model_ && model_->showSettings()) {
        // The check starts once the sheet has gone.
        afterSettingsDismissal_ = [self = QPointer(this)] {
            if (self)
                self->checkNow(true);
        };
        model_->setShowSettings(false);
        return;
    }
    checkNow(true);
}

void QuelnoUpdater::settingsDismissed()
{
    std::function<void()> action = std::exchange(afterSettingsDismissal_, nullptr);
    if (action)
        QTimer::singleShot(0, this, action);
}

bool QuelnoUpdater::idle() const
{
    return model_
           && UpdatePolicy::canProceed(model_->recording(), model_->busy(), model_->exporting(), model_->countdown(),
                                       model_->scrollCount());
}

void QuelnoUpdater::checkNow(bool userInitiated)
{
    if (!started_ || running_)
        return;
    if (!idle()) {
        // An automatic check simply waits for the next turn.
        if (userInitiated && model_)
            model_->setError(refusalMessage());
        emit checkFinished();
        return;
    }
    QNetworkRequest request(*feedAddress());
    request.setTransferTimeout(30 * 1000);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kelvoran/") + configuration_.currentVersion);
    if (!configuration_.extraAuthorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(configuration_.extraAuthorities);
        request.setSslConfiguration(tls);
    }
    running_ = network_->get(request);
    setCanCheck(false);
    overDeadline_ = false;
    QNetworkReply* reply = running_;
    // The transfer timeout restarts with every byte; this one holds for the whole check.
    QTimer::singleShot(configuration_.checkDeadlineMs, reply, [this, reply] {
        overDeadline_ = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumFeedBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] { finishCheck(reply, userInitiated); });
}

void QuelnoUpdater::finishCheck(QNetworkReply* reply, bool userInitiated)
{
    reply->deleteLater();
    running_ = nullptr;
    setCanCheck(true);
    const QByteArray body = reply->read(maximumFeedBytes + 1);
    // A redirect may only stay on https.
    const bool secure = reply->url().scheme() == u"https";
    if (reply->error() != QNetworkReply::NoError || !secure || body.size() > maximumFeedBytes) {
        const QString why = overDeadline_ ? QStringLiteral("the update server did not answer in time.")
                            : reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                       : QStringLiteral("the answer was refused.");
        if (userInitiated) {
            setStatus(QStringLiteral("Kelvoran could not check for updates: %1").arg(why));
            tellUser(true);
        }
        emit checkFinished();
        return;
    }
    try {
        const QList<UpdateItem> items = UpdateFeed::parse(body);
        if (const std::optional<UpdateItem> newer = UpdateFeed::newerThan(items, configuration_.currentVersion))
            setStatus(QStringLiteral("Kelvoran %1 (%2) is available.").arg(shown(newer->displayVersion), shown(newer->version)),
                      newer->releasePage);
        else
            setStatus(QStringLiteral("You’re using the latest available quelno release."));
        if (userInitiated)
            tellUser(false);
    } catch (const KelvError& e) {
        if (userInitiated) {
            setStatus(e.message());
            tellUser(true);
        }
    }
    emit checkFinished();
}

void QuelnoUpdater::tellUser(bool failed)
{
    // A check the user asked for closed Settings first: its answer goes where the user is.
    if (!model_)
        return;
    if (failed)
        model_->setError(status_);
    else
        model_->setNotice(status_);
}

void QuelnoUpdater::setStatus(const QString& status, const QUrl& releasePage)
{
    if (status == status_ && releasePage == releasePage_)
        return;
    status_ = status;
    releasePage_ = releasePage;
    emit statusChanged();
}

void QuelnoUpdater::setCanCheck(bool value)
{
    if (value == canCheck_)
        return;
    canCheck_ = value;
    emit canCheckChanged();
}
