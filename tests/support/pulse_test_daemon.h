#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A private PulseAudio daemon for one test: a null output playing a 440 Hz tone (its
// monitor must never be offered as a microphone) and a source named "kelvoran_sine" that
// records the tone, the default source. While it runs, this process's sound clients reach it through PULSE_SERVER.
class PulseTestDaemon {
public:
    PulseTestDaemon();
    ~PulseTestDaemon(); // stops the daemon and restores the environment

    // Empty when the daemon runs; otherwise why it could not start.
    const QString& problem() const { return problem_; }

    // Runs pactl against this daemon; true when it succeeds. Its output goes to `output`.
    bool pactl(const QStringList& arguments, QString* output = nullptr) const;

    // Ends the daemon at once, as a crash would; restart() brings it back at the same address.
    void kill();
    bool restart();

    static constexpr const char* sineSource = "kelvoran_sine";

private:
    bool launch();

    QTemporaryDir dir_;
    QProcess daemon_;
    QString server_;
    QByteArray previousServer_;
    QString problem_;
};
