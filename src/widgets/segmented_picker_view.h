#pragma once

#include <QList>
#include <QWidget>

class EditorActionStyle;
class QToolButton;

// A row of segments of which one is chosen; a value that matches none leaves all unchosen.
class SegmentedPickerView : public QWidget {
    Q_OBJECT
public:
    // `label` names the picker for screen readers; it is not shown.
    explicit SegmentedPickerView(const QString& label, QWidget* parent = nullptr);

    void addSegment(const QString& title, const QString& value, const QIcon& icon = {});
    QString value() const { return value_; }
    void setValue(const QString& value);
    QToolButton* segment(const QString& value) const;

signals:
    // The user chose a segment.
    void picked(const QString& value);

private:
    QList<QToolButton*> segments_;
    QString value_;
    EditorActionStyle* chosen_ = nullptr;
    EditorActionStyle* other_ = nullptr;
};
