// The update checker: its idle rule, the feed, its configuration and checks against a local
// https server with a certificate made for the test.
#include "app/app_lifecycle.h"
#include "app/menu_bar_binding.h"
#include "app/quelno_updater.h"

#include "app_model_fixture.h"
#include "model/kelv_error.h"
#include "ui/settings_keys.h"
#include "ui/update_controls_view.h"
#include "ui/update_feed.h"
#include "ui/update_policy.h"

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

namespace {

TEST(UpdatePolicy, OnlyAnIdleApplicationMayProceed)
{
    EXPECT_TRUE(UpdatePolicy::canProceed(false, false, false, 0, 0));
    EXPECT_FALSE(UpdatePolicy::canProceed(true, false, false, 0, 0));
    EXPECT_FALSE(UpdatePolicy::canProceed(false, true, false, 0, 0));
    EXPECT_FALSE(UpdatePolicy::canProceed(false, false, true, 0, 0));
    EXPECT_FALSE(UpdatePolicy::canProceed(false, false, false, 3, 0)) << "a countdown runs";
    EXPECT_FALSE(UpdatePolicy::canProceed(false, false, false, 0, 1)) << "a scrolling screenshot runs";
}

QByteArray feed(const QByteArray& items)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:kelvoran="https://kelvoran.app/xml/appcast"><channel><title>Kelvoran</title>)"
           + items + "</channel></rss>";
}

QByteArray item(const QByteArray& version, const QByteArray& display, const QByteArray& link)
{
    QByteArray text = "<item><title>Kelvoran</title>";
    if (!link.isNull())
        text += "<link>" + link + "</link>";
    if (!version.isNull())
        text += "<kelvoran:version>" + version + "</kelvoran:version>";
    if (!display.isNull())
        text += "<kelvoran:displayVersion>" + display + "</kelvoran:displayVersion>";
    return text + "<enclosure url=\"https://kelvoran.app/a.tar\"/></item>";
}

TEST(UpdateFeed, ReadsTheUsableItemsOfAFeed)
{
    const QByteArray page = "https://kelvoran.app/releases/1.4";
    const struct {
        const char* what;
        QByteArray xml;
        QList<UpdateItem> items;
    } cases[] = {
        {"two releases",
         feed(item("1.3.0", "1.3", "https://kelvoran.app/releases/1.3") + item("1.4.0", "1.4", page)),
         {{"1.3.0", "1.3", QUrl("https://kelvoran.app/releases/1.3")}, {"1.4.0", "1.4", QUrl(page)}}},
        {"no display version", feed(item("2.0", {}, page)), {{"2.0", "2.0", QUrl(page)}}},
        {"no channel items", feed(""), {}},
        {"no version", feed(item({}, "1.4", page)), {}},
        {"a version that is no number", feed(item("soon", "1.4", page)), {}},
        {"a plain http page", feed(item("1.4", "1.4", "http://kelvoran.app/releases/1.4")), {}},
        {"a page of another scheme", feed(item("1.4", "1.4", "file:///etc/passwd")), {}},
        {"no page", feed(item("1.4", "1.4", QByteArray())), {}},
        {"a version of another namespace", feed("<item><link>" + page + "</link><version>9.0</version></item>"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateFeed::parse(c.xml), c.items) << c.what;
}

TEST(UpdateFeed, RefusesWhatIsNoFeed)
{
    const QByteArray broken[] = {
        "",
        "not xml at all",
        "<html><body>Sign in</body></html>",
        R"(<rss version="2.0"></rss>)",
        feed(item("1.4", "1.4", "https://kelvoran.app/r")).chopped(10),     // cut short
        R"(<rss><channel><item><link>https://a.b/</link></channel></rss>)", // mismatched tags
    };
    for (const QByteArray& xml : broken)
        EXPECT_THROW(UpdateFeed::parse(xml), KelvError) << xml.toStdString();
}

TEST(UpdateFeed, ComparesVersionsAsNumbers)
{
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"1.10", "1.9", 1}, {"1.2", "1.2.0", 0}, {"0.1.0", "0.1.1", -1}, {"2", "1.99.99", 1}, {"140", "139", 1},
        // Numbers beyond any machine integer still compare by value.
        {"1234567890123456789012345678901234567890", "1.2.0", 1},
        {"1.1234567890123456789012345678901234567891", "1.1234567890123456789012345678901234567890", 1},
        {"99999999999999999999", "100000000000000000000", -1}, {"1.007", "1.7", 0}, {"1.4.0-beta", "1.4", 0},
    };
    for (const auto& c : cases) {
        const int compared = UpdateFeed::compareVersions(c.a, c.b);
        EXPECT_EQ((compared > 0) - (compared < 0), c.sign) << c.a << " vs " << c.b;
    }
    const QList<UpdateItem> items = {{"1.3", "1.3", QUrl("https://a.b/3")}, {"1.10", "1.10", QUrl("https://a.b/10")}};
    EXPECT_EQ(UpdateFeed::newerThan(items, "1.9")->version, "1.10");
    EXPECT_FALSE(UpdateFeed::newerThan(items, "1.10"));
    EXPECT_FALSE(UpdateFeed::newerThan({}, "0.1"));
}

// An https server on the loopback interface with a certificate made for this run; it
// answers every request with `body` and remembers the paths asked for.
class FeedServer {
public:
    explicit FeedServer(const QString& folder)
    {
        const QString key = folder + "/key.pem", cert = folder + "/cert.pem";
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                  "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                  "subjectAltName=IP:127.0.0.1"});
        ready = openssl.waitForFinished(30000) && openssl.exitCode() == 0;
        if (!ready)
            return;
        certificate = QSslCertificate::fromPath(cert).value(0);
        QFile keyFile(key);
        keyFile.open(QIODevice::ReadOnly);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        server.setSslConfiguration(tls);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                serve(socket);
        });
        ready = server.listen(QHostAddress::LocalHost);
    }

    QString origin(const QString& scheme = "https") const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(server.serverPort());
    }

    bool ready = false;
    QSslCertificate certificate;
    QByteArray body;
    // Sends the answer one byte every few milliseconds instead of at once.
    bool trickle = false;
    QStringList paths;
    int handshakes = 0;

private:
    void serve(QTcpSocket* socket)
    {
        ++handshakes;
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            paths << QString::fromLatin1(request->split(' ').value(1));
            if (trickle) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n");
                auto* timer = new QTimer(socket);
                auto sent = std::make_shared<qsizetype>(0);
                QObject::connect(timer, &QTimer::timeout, socket, [this, socket, sent] {
                    if (*sent < body.size())
                        socket->write(body.mid((*sent)++, 1));
                });
                timer->start(20);
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QSslServer server;
};

class UpdateCheckerTest : public AppModelFixture {
protected:
    void SetUp() override
    {
        AppModelFixture::SetUp();
        server = std::make_unique<FeedServer>(temp.path());
        ASSERT_TRUE(server->ready) << "no test server";
        server->body = feed(item("0.9.0", "0.9", "https://kelvoran.app/releases/0.9")
                            + item("1.4.0", "1.4", "https://kelvoran.app/releases/1.4"));
    }

    // A checker that accepts the test server's origin, with automatic checks off.
    std::unique_ptr<QuelnoUpdater> checker(const QString& origin, const QVariant& entry, bool trusted = true,
                                           int deadlineMs = 0)
    {
        QuelnoUpdater::Configuration configuration;
        if (deadlineMs > 0)
            configuration.checkDeadlineMs = deadlineMs;
        configuration.acceptedOrigins = {origin};
        configuration.feedAddressEntry = entry;
        configuration.currentVersion = "1.2.0";
        if (trusted)
            configuration.extraAuthorities = {server->certificate};
        defaults.setBool(SettingsKeys::automaticUpdateChecks, false);
        auto updater = std::make_unique<QuelnoUpdater>(defaults, configuration);
        updater->setModel(model.get());
        return updater;
    }
    std::unique_ptr<QuelnoUpdater> configured(bool trusted = true, int deadlineMs = 0)
    {
        const QString origin = server->origin();
        auto updater = checker(origin, origin + "/updater/appcast.xml", trusted, deadlineMs);
        updater->configure(QUrl(origin));
        return updater;
    }
    bool checked(QuelnoUpdater& updater, int timeoutMs = 3000)
    {
        bool done = false;
        // Scoped: a later check must not write into this frame once it has returned.
        const QMetaObject::Connection connection =
            QObject::connect(&updater, &QuelnoUpdater::checkFinished, [&done] { done = true; });
        const bool finished = waitUntil([&done] { return done; }, timeoutMs);
        QObject::disconnect(connection);
        return finished;
    }

    std::unique_ptr<FeedServer> server;
};

TEST_F(UpdateCheckerTest, AFeedAddressThatDoesNotMatchLeavesItUnconfigured)
{
    const QString origin = server->origin();
    const struct {
        const char* what;
        QString accepted;
        QVariant entry;
        QString configured;
    } cases[] = {
        {"trailing slash", origin, origin + "/updater/appcast.xml/", origin},
        {"no entry", origin, QVariant(), origin},
        {"not a string", origin, QVariant(42), origin},
        {"another origin", origin, origin + "/updater/appcast.xml", "https://127.0.0.1:1"},
        {"plain http", server->origin("http"), server->origin("http") + "/updater/appcast.xml", server->origin("http")},
    };
    for (const auto& c : cases) {
        auto updater = checker(c.accepted, c.entry);
        updater->configure(QUrl(c.configured));
        EXPECT_EQ(updater->status(), "Update configuration is unavailable. Contact support.") << c.what;
        EXPECT_FALSE(updater->configured()) << c.what;
        EXPECT_FALSE(updater->canCheck()) << c.what;
        updater->checkForUpdates();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(server->handshakes, 0) << "nothing connects before configuration";
}

TEST_F(UpdateCheckerTest, FindsANewerVersionOverHttpsAndLinksItsReleasePage)
{
    auto updater = configured();
    ASSERT_TRUE(updater->canCheck());
    EXPECT_EQ(updater->feedAddress(), QUrl(server->origin() + "/updater/appcast.xml"));
    const QString configuredStatus = updater->status();
    updater->configure(QUrl(server->origin()));
    EXPECT_EQ(updater->status(), configuredStatus) << "a second configuration changes nothing";

    updater->checkForUpdates();
    EXPECT_FALSE(updater->canCheck()) << "one check at a time";
    ASSERT_TRUE(checked(*updater));
    EXPECT_EQ(server->paths, QStringList({"/updater/appcast.xml"}));
    EXPECT_EQ(updater->status(), "Kelvoran 1.4 (1.4.0) is available.");
    EXPECT_EQ(updater->releasePage(), QUrl("https://kelvoran.app/releases/1.4"));
    EXPECT_TRUE(updater->canCheck());

    server->body = feed(item("1.2.0", "1.2", "https://kelvoran.app/releases/1.2"));
    updater->checkForUpdates();
    ASSERT_TRUE(checked(*updater));
    EXPECT_EQ(updater->status(), "You’re using the latest available quelno release.");
    EXPECT_FALSE(updater->releasePage().isValid());

    server->body = "<html>Sign in</html>";
    updater->checkForUpdates();
    ASSERT_TRUE(checked(*updater));
    EXPECT_TRUE(updater->status().startsWith("The update feed could not be read")) << updater->status().toStdString();
}

// A feed that trickles in byte by byte never finishes in time: the whole check has a
// deadline, and the button is usable again after it.
TEST_F(UpdateCheckerTest, ATricklingFeedEndsAtTheDeadline)
{
    server->trickle = true;
    auto updater = configured(true, 1000);
    updater->checkForUpdates();
    EXPECT_FALSE(updater->canCheck());
    ASSERT_TRUE(checked(*updater, 20000));
    EXPECT_EQ(updater->status(), "Kelvoran could not check for updates: the update server did not answer in time.");
    EXPECT_TRUE(updater->canCheck());
}

// Fields of any length reach the status only cut to a readable size.
TEST_F(UpdateCheckerTest, HugeVersionFieldsAreCutForDisplay)
{
    const QString huge = "2." + QString(1000000, u'7');
    server->body = feed(item(huge.toUtf8(), QByteArray(), "https://kelvoran.app/releases/huge"));
    auto updater = configured();
    updater->checkForUpdates();
    ASSERT_TRUE(checked(*updater, 20000));
    EXPECT_TRUE(updater->status().startsWith("Kelvoran 2.777")) << updater->status().left(80).toStdString();
    EXPECT_TRUE(updater->status().endsWith("…) is available.")) << updater->status().right(80).toStdString();
    EXPECT_LT(updater->status().size(), 200);
    EXPECT_EQ(updater->releasePage(), QUrl("https://kelvoran.app/releases/huge"));
}

TEST_F(UpdateCheckerTest, AServerWithoutATrustedCertificateIsRefused)
{
    auto updater = configured(false);
    updater->checkForUpdates();
    ASSERT_TRUE(checked(*updater));
    EXPECT_TRUE(updater->status().startsWith("Kelvoran could not check for updates")) << updater->status().toStdString();
    EXPECT_TRUE(server->paths.isEmpty()) << "nothing was asked over the untrusted connection";
}

TEST_F(UpdateCheckerTest, AChecksWaitsForTheSettingsSheetAndIsRefusedWhileBusy)
{
    auto updater = configured();
    model->setShowSettings(true);
    updater->checkForUpdates();
    EXPECT_FALSE(model->showSettings()) << "the sheet is closed first";
    QCoreApplication::processEvents();
    EXPECT_TRUE(updater->canCheck()) << "no check before the sheet has gone";
    updater->settingsDismissed();
    ASSERT_TRUE(checked(*updater));
    EXPECT_EQ(server->paths.size(), 1);
    updater->settingsDismissed(); // nothing is left to run
    QCoreApplication::processEvents();
    EXPECT_TRUE(updater->canCheck());

    model->setRecording(true);
    updater->checkForUpdates();
    EXPECT_EQ(model->error(), "Finish your capture or export before checking for updates.");
    QCoreApplication::processEvents();
    EXPECT_EQ(server->paths.size(), 1);
}

TEST_F(UpdateCheckerTest, TheHelpMenuChecksForUpdates)
{
    auto updater = configured();
    AppLifecycle lifecycle(model.get(), [] {});
    QMenuBar bar;
    bindMenuBar(bar, model.get(), lifecycle, updater.get());
    QAction* check = nullptr;
    for (QAction* action : bar.actions().last()->menu()->actions())
        if (action->text() == "Check for Updates…")
            check = action;
    ASSERT_NE(check, nullptr);
    check->trigger();
    ASSERT_TRUE(checked(*updater));
    EXPECT_EQ(server->paths.size(), 1);
}

// A check the user asks for closes Settings, so its answer is shown where the user is: a
// success as the window's notice, a failure as its alert.
TEST_F(UpdateCheckerTest, TheAnswerToAUsersCheckReachesTheWindow)
{
    auto updater = configured();
    const struct {
        const char* what;
        QByteArray body;
        QString notice;
        QString error;
    } cases[] = {
        {"newer", feed(item("1.4.0", "1.4", "https://kelvoran.app/releases/1.4")), "Kelvoran 1.4 (1.4.0) is available.", {}},
        {"latest", feed(item("1.2.0", "1.2", "https://kelvoran.app/releases/1.2")),
         "You’re using the latest available quelno release.", {}},
        {"broken", "<html>Sign in</html>", {}, "The update feed could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model->setNotice({});
        model->setError({});
        server->body = c.body;
        model->setShowSettings(true);
        updater->checkForUpdates();
        updater->settingsDismissed();
        ASSERT_TRUE(checked(*updater));
        EXPECT_EQ(model->notice(), c.notice);
        EXPECT_TRUE(c.error.isEmpty() ? model->error().isEmpty() : model->error().startsWith(c.error))
            << model->error().toStdString();
    }
}

TEST_F(UpdateCheckerTest, BeforeConfigurationTheControlsOfferNothing)
{
    auto updater = checker(server->origin(), QVariant());
    UpdateControlsView controls(*updater);
    auto* check = controls.findChild<QPushButton*>("check");
    auto* automatic = controls.findChild<QCheckBox*>("automatic");
    EXPECT_FALSE(check->isEnabled());
    EXPECT_TRUE(automatic->isChecked());
    automatic->click();
    EXPECT_TRUE(automatic->isChecked()) << "nothing to switch before configuration";
    EXPECT_TRUE(updater->automaticChecks());
    for (QPushButton* button : controls.findChildren<QPushButton*>())
        EXPECT_NE(button->text(), "Install and Relaunch");

    // Configured, the toggle switches the stored choice.
    auto working = configured();
    UpdateControlsView live(*working);
    EXPECT_TRUE(live.findChild<QPushButton*>("check")->isEnabled());
    EXPECT_FALSE(live.findChild<QCheckBox*>("automatic")->isChecked()) << "the test switched checks off";
    live.findChild<QCheckBox*>("automatic")->click();
    EXPECT_TRUE(working->automaticChecks());
    EXPECT_TRUE(defaults.boolean(SettingsKeys::automaticUpdateChecks));
    working->setAutomaticChecks(false);
}

} // namespace
