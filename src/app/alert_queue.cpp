#include "app/alert_queue.h"

#include "app/app_model.h"
#include "library/library.h"

#include <algorithm>

AlertQueue::AlertQueue(AppModel& model, QObject* parent) : QObject(parent), model_(model)
{
    connect(&model, &AppModel::errorChanged, this, [this] { take(Source::model, model_.error()); });
    connect(&model.library(), &Library::problemChanged, this,
            [this] { take(Source::library, model_.library().problem().value_or(QString())); });
    take(Source::model, model.error());
    take(Source::library, model.library().problem().value_or(QString()));
}

void AlertQueue::take(Source source, const QString& text)
{
    if (text.isEmpty())
        return;
    // The text already waiting (e.g. set again while shown) is not shown twice in a row.
    if (!queue_.isEmpty() && queue_.back().source == source && queue_.back().text == text)
        return;
    queue_.append(Alert{source, text});
    if (queue_.size() == 1)
        emit currentChanged();
}

void AlertQueue::dismiss()
{
    if (queue_.isEmpty())
        return;
    const Source source = queue_.takeFirst().source;
    const bool more =
        std::any_of(queue_.cbegin(), queue_.cend(), [source](const Alert& a) { return a.source == source; });
    if (!more) {
        if (source == Source::model)
            model_.setError({});
        else
            model_.library().setProblem(std::nullopt);
    }
    emit currentChanged();
}
