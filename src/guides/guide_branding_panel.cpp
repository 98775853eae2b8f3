#include "guides/guide_branding_panel.h"

#include "guides/guide_dates.h"
#include "guides/guide_edits.h"
#include "guides/step_guide_recorder.h"
#include "widgets/editor_action_style.h"
#include "widgets/sheet_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* field(const QString& placeholder, const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    edit->setClearButtonEnabled(false);
    return edit;
}

// Shows `text` unless the field already does, keeping the cursor where it can stay.
void showText(QLineEdit* edit, const QString& text)
{
    if (edit->text() == text)
        return;
    const int cursor = edit->cursorPosition();
    edit->setText(text);
    edit->setCursorPosition(std::min<int>(cursor, int(text.size())));
}

} // namespace

GuideBrandingPanel::GuideBrandingPanel(StepGuideRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder)
{
    setObjectName(QStringLiteral("brandingPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* names = new QHBoxLayout;
    names->setSpacing(8);
    brand_ = field(QStringLiteral("Brand / company"), "brandName", this);
    author_ = field(QStringLiteral("Author"), "author", this);
    names->addWidget(brand_, 1);
    names->addWidget(author_, 1);
    column->addLayout(names);
    introduction_ = field(QStringLiteral("Introduction"), "introduction", this);
    column->addWidget(introduction_);

    auto bind = [this](QLineEdit* edit, GuideEdits::Detail detail) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit, detail](const QString& text) {
            StepGuide guide = recorder_.guide();
            if (GuideEdits::setDetail(guide, detail, text))
                recorder_.setGuide(std::move(guide));
            // Longer input is cut at once, pasted or typed.
            showText(edit, GuideEdits::detail(recorder_.guide(), detail));
        });
    };
    bind(brand_, GuideEdits::Detail::brandName);
    bind(author_, GuideEdits::Detail::author);
    bind(introduction_, GuideEdits::Detail::introduction);

    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(8);
    chooseLogo_ = new QPushButton(QStringLiteral("Choose logo…"), this);
    chooseLogo_->setObjectName(QStringLiteral("chooseLogo"));
    EditorActionStyle::attach(chooseLogo_, false);
    connect(chooseLogo_, &QPushButton::clicked, &recorder_, &StepGuideRecorder::chooseLogo);
    removeLogo_ = new QPushButton(QStringLiteral("Remove logo"), this);
    removeLogo_->setObjectName(QStringLiteral("removeLogo"));
    EditorActionStyle::attach(removeLogo_, false);
    connect(removeLogo_, &QPushButton::clicked, this, [this] {
        StepGuide guide = recorder_.guide();
        if (GuideEdits::removeLogo(guide))
            recorder_.setGuide(std::move(guide));
    });
    showDate_ = new QCheckBox(QStringLiteral("Show creation date"), this);
    showDate_->setObjectName(QStringLiteral("showDate"));
    connect(showDate_, &QCheckBox::clicked, this, [this](bool on) {
        StepGuide guide = recorder_.guide();
        if (GuideEdits::setShowDate(guide, on))
            recorder_.setGuide(std::move(guide));
    });
    created_ = SheetText::label(QString(), SheetText::Style::caption, false, this);
    created_->setObjectName(QStringLiteral("createdDate"));
    created_->setWordWrap(false);
    logoRow->addWidget(chooseLogo_);
    logoRow->addWidget(removeLogo_);
    logoRow->addWidget(showDate_);
    logoRow->addWidget(created_);
    logoRow->addStretch(1);
    column->addLayout(logoRow);

    connect(&recorder_, &StepGuideRecorder::guideChanged, this, &GuideBrandingPanel::refresh);
    refresh();
}

void GuideBrandingPanel::refresh()
{
    const StepGuide& guide = recorder_.guide();
    showText(brand_, GuideEdits::detail(guide, GuideEdits::Detail::brandName));
    showText(author_, GuideEdits::detail(guide, GuideEdits::Detail::author));
    showText(introduction_, GuideEdits::detail(guide, GuideEdits::Detail::introduction));
    removeLogo_->setVisible(guide.logoPNG.has_value());
    showDate_->setChecked(guide.showsDate());
    // The date shows whether or not the toggle is on.
    created_->setVisible(guide.createdAt.has_value());
    if (guide.createdAt)
        created_->setText(GuideDates::abbreviated(guide.createdAt->toDateTime().toLocalTime().date(), QLocale::system()));
}
