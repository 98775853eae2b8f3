#pragma once

#include <QMainWindow>

class QImage;
class QLabel;
class QMessageBox;

// The main window: the library and everything reached from it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    void showAndRaise();

    // The unsaved screenshot; a null image shows the library again.
    void showPreview(const QImage& image, bool editing);
    QImage preview() const;
    // The editor page for a screenshot, shown in place of everything else until it is
    // replaced or removed (null). The window takes it over and deletes it when it goes.
    void showEditor(QWidget* page);
    QWidget* editorPage() const { return editor_; }
    // A transient status sentence; empty clears it.
    void showNotice(const QString& text);
    // An alert with "OK"; errorDismissed() follows when the user closes it.
    void showError(const QString& text);
    QString shownError() const;

signals:
    void shown();
    void errorDismissed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* placeholder_ = nullptr;
    QLabel* preview_ = nullptr;
    QWidget* editor_ = nullptr;
    QMessageBox* alert_ = nullptr;
};
