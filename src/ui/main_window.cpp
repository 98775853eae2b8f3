#include "ui/main_window.h"

#include <QLabel>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("library"));
    setWindowTitle(QStringLiteral("Kelvoran"));
    resize(1190, 780);
    auto* placeholder = new QLabel(QStringLiteral("Kelvoran"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

void MainWindow::showAndRaise()
{
    show();
    raise();
    activateWindow();
}
