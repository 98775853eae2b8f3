#pragma once

#include "model/capture_project.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

class CaptureTextIndex;
class Library;

// The captures the library page shows, in the library's order: on the favourites page only
// the favourites, and with a search text only those whose name, indexed text or captions
// contain it (the text as typed: spaces count). Follows the library and the index.
class CaptureGridModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, KindRole, VideoRole, DurationRole, FavoriteRole, IdRole };

    // `index` may be null: then only names are searched.
    CaptureGridModel(Library& library, const CaptureTextIndex* index, QObject* parent = nullptr);

    void setPage(const QString& page);
    void setSearch(const QString& search);
    const QString& page() const { return page_; }
    const QString& search() const { return search_; }
    bool favoritesOnly() const { return page_ == u"favorites"; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const CaptureProject& project(int row) const { return visible_.at(row); }
    // The row of the capture, or -1 when it is not shown.
    int rowOf(const QUuid& id) const;

private:
    void refilter();

    Library& library_;
    const CaptureTextIndex* index_;
    QString page_ = QStringLiteral("library");
    QString search_;
    QList<CaptureProject> visible_;
};
