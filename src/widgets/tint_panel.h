#pragma once

#include <QWidget>

// A quiet rounded ground for a group of controls: the palette's faintest text colour at 20 %.
class TintPanel : public QWidget {
public:
    explicit TintPanel(qreal radius, QWidget* parent = nullptr) : QWidget(parent), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
};
