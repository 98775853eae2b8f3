#pragma once

#include "ui/help_article.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QStackedWidget;
class QVBoxLayout;

// The Help sheet: the bundled articles, searchable, on the left; the chosen one on the right.
class HelpView final : public QDialog {
    Q_OBJECT
public:
    explicit HelpView(QWidget* parent = nullptr);
    // With given articles instead of the bundled ones.
    explicit HelpView(QList<HelpArticle> articles, QWidget* parent = nullptr);

    const QString& selection() const { return selection_; }
    void setQuery(const QString& query);
    void select(const QString& id);
    // The titles listed now, in order.
    QStringList listedTitles() const;
    // The texts of the article pane, top to bottom, and whether each is a heading; empty
    // while the unavailable notice is shown.
    struct Block {
        QString text;
        bool heading;
        bool operator==(const Block&) const = default;
    };
    QList<Block> shownBlocks() const;

private:
    void showList();
    void showArticle();

    QList<HelpArticle> articles_;
    QString selection_ = QStringLiteral("getting-started");
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QStackedWidget* pane_ = nullptr;
    QWidget* article_ = nullptr;
    QVBoxLayout* articleLayout_ = nullptr;
    QList<Block> blocks_;
};
