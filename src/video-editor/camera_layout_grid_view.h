#pragma once

#include "model/camera_layout.h"

#include <QHash>
#include <QWidget>

class QAbstractButton;

// One button per camera layout in two equal columns; the layout in force is tinted with the
// accent colour and reads as selected.
class CameraLayoutGridView : public QWidget {
    Q_OBJECT
public:
    explicit CameraLayoutGridView(QWidget* parent = nullptr);

    void setCurrent(CameraLayout layout);
    QAbstractButton* button(CameraLayout layout) const { return buttons_.value(layout); }

signals:
    void picked(CameraLayout layout);

private:
    QHash<CameraLayout, QAbstractButton*> buttons_;
};
