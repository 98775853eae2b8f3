#pragma once

#include <QMainWindow>

// The main window: the library and everything reached from it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    void showAndRaise();
};
