#include "recognition/screenshot_translation_view.h"

#include "recognition/screenshot_translation.h"
#include "widgets/sheet_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using SheetText::Style;

ScreenshotTranslationView::ScreenshotTranslationView(Translator& translator, const QString& source, QWidget* parent)
    : QWidget(parent), translation_(new ScreenshotTranslation(translator, source, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(SheetText::label(tr("Translate screenshot text"), Style::headline, false, this));

    auto* row = new QHBoxLayout;
    row->addWidget(SheetText::label(tr("Translate to"), Style::body, false, this));
    target_ = new QComboBox(this);
    target_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(target_, &QComboBox::activated, this,
            [this](int index) { translation_->setTarget(target_->itemData(index).toString()); });
    row->addWidget(target_);
    translate_ = new QPushButton(tr("Translate"), this);
    connect(translate_, &QPushButton::clicked, translation_, &ScreenshotTranslation::translate);
    row->addWidget(translate_);
    row->addStretch();
    column->addLayout(row);

    column->addWidget(
        SheetText::label(tr("Uses Apertium translation. Install language pairs with your package manager. Original text stays "
                            "unchanged."),
                         Style::caption, true, this));

    progressRow_ = new QWidget(this);
    auto* progress = new QHBoxLayout(progressRow_);
    progress->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(progressRow_);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(160);
    progress->addWidget(bar);
    progress->addWidget(SheetText::label(tr("Translating…"), Style::body, false, progressRow_));
    auto* cancel = new QPushButton(tr("Cancel"), progressRow_);
    connect(cancel, &QPushButton::clicked, translation_, &ScreenshotTranslation::cancel);
    progress->addWidget(cancel);
    progress->addStretch();
    column->addWidget(progressRow_);

    problem_ = SheetText::label(QString(), Style::caption, true, this);
    column->addWidget(problem_);

    result_ = new QPlainTextEdit(this);
    result_->setFixedHeight(150);
    connect(result_, &QPlainTextEdit::textChanged, this, [this] { translation_->setResult(result_->toPlainText()); });
    column->addWidget(result_);
    copy_ = new QPushButton(tr("Copy translation"), this);
    connect(copy_, &QPushButton::clicked, translation_, &ScreenshotTranslation::copyResult);
    column->addWidget(copy_, 0, Qt::AlignLeft);

    connect(translation_, &ScreenshotTranslation::changed, this, &ScreenshotTranslationView::refresh);
    refresh();
}

ScreenshotTranslationView::~ScreenshotTranslationView() = default;

void ScreenshotTranslationView::setSource(const QString& source)
{
    translation_->setSource(source);
}

void ScreenshotTranslationView::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        translation_->loadLanguages();
    QWidget::showEvent(event);
}

void ScreenshotTranslationView::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        translation_->cancel();
    QWidget::hideEvent(event);
}

void ScreenshotTranslationView::refresh()
{
    const ScreenshotTranslation& t = *translation_;
    {
        const QSignalBlocker quiet(target_);
        QStringList shown;
        for (int i = 0; i < target_->count(); ++i)
            shown.append(target_->itemData(i).toString());
        QStringList wanted;
        for (const TranslationLanguage& language : t.languages())
            wanted.append(language.identifier);
        if (shown != wanted) {
            target_->clear();
            for (const TranslationLanguage& language : t.languages())
                target_->addItem(language.name, language.identifier);
        }
        target_->setCurrentIndex(target_->findData(t.target()));
    }
    target_->setEnabled(t.canChooseTarget());
    translate_->setEnabled(t.canTranslate());
    progressRow_->setVisible(t.request().has_value());
    problem_->setVisible(t.problem().has_value());
    problem_->setText(t.problem().value_or(QString()));
    const bool hasResult = !t.result().isEmpty();
    result_->setVisible(hasResult);
    copy_->setVisible(hasResult);
    if (result_->toPlainText() != t.result()) {
        const QSignalBlocker quiet(result_);
        result_->setPlainText(t.result());
    }
}
