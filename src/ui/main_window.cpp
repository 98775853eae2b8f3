#include "ui/main_window.h"

#include "ui/sidebar_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("library"));
    setWindowTitle(QStringLiteral("Kelvoran"));
    setMinimumSize(1000, 720);
    resize(1190, 780);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    sidebar_ = new SidebarView(split);

    auto* detail = new QWidget(split);
    detail->setObjectName(QStringLiteral("detail"));
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    content_ = new QStackedWidget(detail);
    column->addWidget(content_, 1);

    banner_ = new QWidget(detail);
    banner_->setObjectName(QStringLiteral("notice"));
    banner_->setAutoFillBackground(true);
    banner_->setBackgroundRole(QPalette::AlternateBase);
    auto* row = new QHBoxLayout(banner_);
    row->setContentsMargins(12, 12, 12, 12);
    auto* mark = new QLabel(QStringLiteral("✔"), banner_);
    mark->setStyleSheet(QStringLiteral("color: #2e9d46;"));
    noticeText_ = new QLabel(banner_);
    noticeText_->setTextFormat(Qt::PlainText);
    auto* close = new QToolButton(banner_);
    close->setObjectName(QStringLiteral("closeNotice"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("✕"));
    close->setAccessibleName(QStringLiteral("Close"));
    row->addWidget(mark);
    row->addWidget(noticeText_, 1);
    row->addWidget(close);
    connect(close, &QToolButton::clicked, this, &MainWindow::noticeClosed);
    banner_->hide();
    column->addWidget(banner_);

    split->addWidget(sidebar_);
    split->addWidget(detail);
    split->setStretchFactor(1, 1);
    split->setSizes({205, 985});
    setCentralWidget(split);
}

void MainWindow::showAndRaise()
{
    show();
    raise();
    activateWindow();
}

void MainWindow::setPage(const QString& key, QWidget* page)
{
    if (QWidget* old = pages_.take(key)) {
        content_->removeWidget(old);
        old->deleteLater();
    }
    pages_.insert(key, page);
    content_->addWidget(page);
    showCurrent();
}

void MainWindow::showPage(const QString& key)
{
    page_ = key;
    showCurrent();
}

QWidget* MainWindow::shownContent() const
{
    return content_->currentWidget();
}

void MainWindow::showCurrent()
{
    if (editor_)
        content_->setCurrentWidget(editor_);
    else if (QWidget* page = pages_.value(page_))
        content_->setCurrentWidget(page);
    QSizePolicy policy = banner_->sizePolicy();
    const QWidget* shown = content_->currentWidget();
    policy.setRetainSizeWhenHidden(shown && shown->property(keepsNoticeRoom).toBool());
    banner_->setSizePolicy(policy);
}

void MainWindow::showEditor(QWidget* page)
{
    if (editor_) {
        content_->removeWidget(editor_);
        editor_->deleteLater();
    }
    editor_ = page;
    if (editor_)
        content_->addWidget(editor_);
    showCurrent();
}

void MainWindow::showNotice(const QString& text)
{
    noticeText_->setText(text);
    banner_->setVisible(!text.isEmpty());
}

QString MainWindow::shownNotice() const
{
    return banner_->isVisibleTo(this) ? noticeText_->text() : QString();
}

void MainWindow::showError(const QString& text)
{
    if (text.isEmpty()) {
        if (alert_)
            alert_->hide();
        return;
    }
    if (!alert_) {
        alert_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kelvoran"), QString(), QMessageBox::Ok, this);
        alert_->setTextFormat(Qt::PlainText);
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
