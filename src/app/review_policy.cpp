#include "app/review_policy.h"

ReviewPolicy::ReviewPolicy(int successes_, int lastRequestCount_, std::optional<QDateTime> lastRequestDate_,
                           std::optional<QString> lastRequestVersion_, std::optional<QDateTime> lastErrorDate_,
                           QSet<QString> requestedVersions_)
    : successes(successes_), lastRequestCount(lastRequestCount_), lastRequestDate(std::move(lastRequestDate_)),
      lastRequestVersion(std::move(lastRequestVersion_)), lastErrorDate(std::move(lastErrorDate_)),
      requestedVersions(std::move(requestedVersions_))
{
    if (lastRequestVersion)
        requestedVersions.insert(*lastRequestVersion);
}

bool ReviewPolicy::recordSuccess(const QUuid& action)
{
    if (completedActions.contains(action))
        return false;
    completedActions.insert(action);
    ++successes;
    return true;
}

void ReviewPolicy::recordError(const QDateTime& at)
{
    sessionHadError = true;
    lastErrorDate = at;
}

bool ReviewPolicy::shouldRequest(const QDateTime& now, const QString& version, bool ready, bool allowed) const
{
    if (!ready || !allowed)
        return false;
    if (sessionHadError)
        return false;
    if (successes < minimumSuccesses)
        return false;
    if (lastErrorDate && lastErrorDate->msecsTo(now) < quietSecondsAfterError * 1000)
        return false;
    if (requestedVersions.contains(version))
        return false;
    if (!lastRequestDate)
        return true;
    return successes - lastRequestCount >= successesBetweenRequests
           && lastRequestDate->msecsTo(now) >= secondsBetweenRequests * 1000;
}

void ReviewPolicy::markRequested(const QDateTime& date, const QString& version)
{
    lastRequestCount = successes;
    lastRequestDate = date;
    lastRequestVersion = version;
    requestedVersions.insert(version);
}
