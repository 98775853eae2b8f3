#include "library/capture_grid_model.h"

#include "library/capture_text_index.h"
#include "library/library.h"
#include "model/timeline.h"

#include <algorithm>
#include <iterator>

CaptureGridModel::CaptureGridModel(Library& library, const CaptureTextIndex* index, QObject* parent)
    : QAbstractListModel(parent), library_(library), index_(index)
{
    connect(&library, &Library::projectsChanged, this, &CaptureGridModel::refilter);
    if (index)
        connect(index, &CaptureTextIndex::entriesChanged, this, [this] {
            if (!search_.isEmpty())
                refilter();
        });
    refilter();
}

void CaptureGridModel::setPage(const QString& page)
{
    if (page == page_)
        return;
    const bool filterChanges = favoritesOnly() != (page == u"favorites");
    page_ = page;
    if (filterChanges)
        refilter();
}

void CaptureGridModel::setSearch(const QString& search)
{
    if (search == search_)
        return;
    search_ = search;
    refilter();
}

void CaptureGridModel::refilter()
{
    const bool favorites = favoritesOnly();
    const QList<CaptureProject>& all = library_.projects();
    // When everything shows, the library's list is shared, not copied: a large library's
    // records would otherwise be held twice.
    QList<CaptureProject> shown;
    if (!search_.isEmpty() && index_) {
        for (const qsizetype position : index_->matching(all, library_, search_)) {
            if (!favorites || all.at(position).favorite)
                shown.append(all.at(position));
        }
    } else if (favorites || !search_.isEmpty()) {
        std::copy_if(all.begin(), all.end(), std::back_inserter(shown), [&](const CaptureProject& project) {
            return (!favorites || project.favorite)
                   && (search_.isEmpty() || project.name.contains(search_, Qt::CaseInsensitive));
        });
    } else {
        shown = all;
    }
    beginResetModel();
    visible_ = std::move(shown);
    endResetModel();
}

int CaptureGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(visible_.size());
}

int CaptureGridModel::rowOf(const QUuid& id) const
{
    for (int row = 0; row < visible_.size(); ++row) {
        if (visible_.at(row).id == id)
            return row;
    }
    return -1;
}

QVariant CaptureGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= visible_.size())
        return {};
    const CaptureProject& project = visible_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return project.name;
    case KindRole:
        return project.isVideo() ? QStringLiteral("Recording") : QStringLiteral("Screenshot");
    case VideoRole:
        return project.isVideo();
    case DurationRole:
        return project.isVideo() ? Timeline::label(project.duration) : QString();
    case FavoriteRole:
        return project.favorite;
    case IdRole:
        return project.id;
    default:
        return {};
    }
}
