#pragma once

#include <QWidget>

// The hairline between the rows of an inspector list, drawn in the text colour at a low
// opacity so that it shows on a light and a dark palette alike.
class RowSeparatorView : public QWidget {
    Q_OBJECT
public:
    explicit RowSeparatorView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
