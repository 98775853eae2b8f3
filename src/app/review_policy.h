#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// Decides when the user may be asked for a rating: after enough distinct successes, never
// after an error in this run or shortly after an earlier one, once per version at most, and
// then only after many more successes and a month. It stores nothing itself.
struct ReviewPolicy {
    int successes = 0;
    int lastRequestCount = 0;
    std::optional<QDateTime> lastRequestDate;
    std::optional<QString> lastRequestVersion;
    std::optional<QDateTime> lastErrorDate;
    QSet<QString> requestedVersions;
    bool sessionHadError = false; // this run only
    QSet<QUuid> completedActions; // this run only

    ReviewPolicy(int successes = 0, int lastRequestCount = 0, std::optional<QDateTime> lastRequestDate = std::nullopt,
                 std::optional<QString> lastRequestVersion = std::nullopt,
                 std::optional<QDateTime> lastErrorDate = std::nullopt, QSet<QString> requestedVersions = {});

    // True when the action was not counted before; the same action counts once.
    bool recordSuccess(const QUuid& action);
    void recordError(const QDateTime& at);
    bool shouldRequest(const QDateTime& now, const QString& version, bool ready, bool allowed) const;
    void markRequested(const QDateTime& date, const QString& version);

    static constexpr int minimumSuccesses = 3;
    static constexpr int successesBetweenRequests = 15;
    static constexpr qint64 quietSecondsAfterError = 600;
    static constexpr qint64 secondsBetweenRequests = 2'592'000; // 30 days
};
