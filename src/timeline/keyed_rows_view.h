#pragma once

#include <QHash>
#include <QList>
#include <QUuid>
#include <QVBoxLayout>

#include <utility>

// Brings a panel's rows, one per item and keyed by its id, in line with `items`: a row that
// stays is updated in place, so an edit or a drag under way in it goes on; new items get a row
// from `make`; rows of items gone are removed once their own events are over. `Row` has
// `display(item)` and `setSeparated(bool)`.
template <typename Row, typename Item, typename Make>
void syncKeyedRows(QVBoxLayout* layout, QHash<QUuid, Row*>& rows, const QList<Item>& items, Make make)
{
    QHash<QUuid, Row*> old;
    old.swap(rows);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        Row* row = old.take(item.id);
        if (row)
            row->display(item);
        else
            row = make(item);
        rows.insert(item.id, row);
        if (layout->indexOf(row) != int(i)) {
            layout->removeWidget(row);
            layout->insertWidget(int(i), row);
        }
        row->setSeparated(i > 0);
    }
    // A row may be gone while its own button's click is being handled.
    for (Row* row : std::as_const(old)) {
        layout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
}
