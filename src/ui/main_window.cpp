#include "ui/main_window.h"

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("library"));
    setWindowTitle(QStringLiteral("Kelvoran"));
    resize(1190, 780);

    auto* pages = new QStackedWidget(this);
    placeholder_ = new QLabel(QStringLiteral("Kelvoran"), pages);
    placeholder_->setAlignment(Qt::AlignCenter);
    pages->addWidget(placeholder_);

    auto* scroll = new QScrollArea(pages);
    preview_ = new QLabel(scroll);
    preview_->setObjectName(QStringLiteral("screenshotPreview"));
    preview_->setAlignment(Qt::AlignCenter);
    scroll->setWidget(preview_);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignCenter);
    pages->addWidget(scroll);
    setCentralWidget(pages);
}

void MainWindow::showAndRaise()
{
    show();
    raise();
    activateWindow();
}

void MainWindow::showEditor(QWidget* page)
{
    auto* pages = static_cast<QStackedWidget*>(centralWidget());
    if (editor_) {
        pages->removeWidget(editor_);
        editor_->deleteLater();
    }
    editor_ = page;
    if (editor_) {
        pages->addWidget(editor_);
        pages->setCurrentWidget(editor_);
    } else {
        pages->setCurrentIndex(preview_->pixmap().isNull() ? 0 : 1);
    }
}

void MainWindow::showPreview(const QImage& image, bool editing)
{
    auto* pages = static_cast<QStackedWidget*>(centralWidget());
    if (image.isNull()) {
        preview_->clear();
        if (!editor_)
            pages->setCurrentIndex(0);
        return;
    }
    preview_->setPixmap(QPixmap::fromImage(image));
    preview_->setToolTip(editing ? QStringLiteral("Unsaved screenshot") : QStringLiteral("Copied screenshot"));
    if (!editor_)
        pages->setCurrentIndex(1);
}

QImage MainWindow::preview() const
{
    return preview_->pixmap().toImage();
}

void MainWindow::showNotice(const QString& text)
{
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
}

void MainWindow::showError(const QString& text)
{
    if (text.isEmpty()) {
        if (alert_)
            alert_->close();
        return;
    }
    if (!alert_) {
        alert_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kelvoran"), QString(), QMessageBox::Ok, this);
        alert_->setWindowModality(Qt::WindowModal);
        connect(alert_, &QMessageBox::finished, this, &MainWindow::errorDismissed);
    }
    alert_->setText(text);
    alert_->open();
}

QString MainWindow::shownError() const
{
    return alert_ && alert_->isVisible() ? alert_->text() : QString();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    emit shown();
}
